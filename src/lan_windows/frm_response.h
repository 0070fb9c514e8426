// SPDX-License-Identifier: MIT
// The reply to a challenge "挑戦状" as the challenger sees it: sealed until "開封", then the
// reply message and, when accepted, the agreed pattern and the reader's own side.
#pragma once

#include "board_patterns.h"
#include "lan_window.h"

#include <array>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmResponse : public LanWindow
{
    Q_OBJECT

public:
    explicit frmResponse(QWidget *parent = nullptr);

    void setRecvInfo(const QString &text);

    // Display-only option groups, indexed from 1; optSenteGote is the replying player's side.
    QRadioButton *optBoardPattern(int index) const;
    QRadioButton *optSenteGote(int index) const;
    QLabel *lblBoardPattern(int index) const;
    QLabel *lblSenteGote(int index) const;

    QLabel *lblRecvInfo;
    QCheckBox *chkFightCheck;
    QLabel *lblRecvMessage;
    QPlainTextEdit *txtRecvMessage;
    QPushButton *cmdReadMe;
    QFrame *lneSeparate;
    QGroupBox *fraFightSetting;
    QGroupBox *fraMasume;
    QGroupBox *fraSenteGote;
    QPushButton *cmdOk;

private:
    void onReadMeClicked();

    std::array<QRadioButton *, kPatternCount> mOptBoardPattern {};
    std::array<QRadioButton *, 2> mOptSenteGote {};
    std::array<QLabel *, kPatternCount> mLblBoardPattern {};
    std::array<QLabel *, 2> mLblSenteGote {};
};
