// SPDX-License-Identifier: MIT
// The reply to a challenge "挑戦状" as the challenger sees it: sealed until "開封", then the
// reply message and, when accepted, the agreed pattern and the reader's own side.
#pragma once

#include "board_patterns.h"
#include "received_letter.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

class frmResponse : public ReceivedLetterWindow
{
    Q_OBJECT

public:
    explicit frmResponse(QWidget *parent = nullptr);

    // The options are display-only, and optSenteGote is the replying player's side; their
    // labels, indexed alike.
    QLabel *lblBoardPattern(int index) const;
    QLabel *lblSenteGote(int index) const;

    QCheckBox *chkFightCheck;
    QPushButton *cmdOk;

private:
    void onReadMeClicked();
    // What the opened reply tells a screen reader beside its message: the answer and, when
    // accepted, the settings, which are only shown, never focused.
    QString settingsSaid() const;

    std::array<QLabel *, kPatternCount> mLblBoardPattern {};
    std::array<QLabel *, 2> mLblSenteGote {};
};
