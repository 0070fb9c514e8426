// SPDX-License-Identifier: MIT
// The challenge letter "挑戦状" as the challenged player sees it: sealed until "開封", then the
// challenger's message, accept or decline, the board pattern and side, and the reply.
#pragma once

#include "board_patterns.h"
#include "received_letter.h"

#include <array>
#include <cstdint>
#include <string>

class CommaFilterTextEdit;
class PeerSender;
class QLabel;
class QPushButton;
class QRadioButton;

class frmFight : public ReceivedLetterWindow
{
    Q_OBJECT

public:
    explicit frmFight(PeerSender &sender, QWidget *parent = nullptr);

    // The challenger, to whom the reply goes.
    std::string mstrConnectCompName;

    // Not opened with "開封" yet.
    bool isSealed() const { return !mOpened; }

    // Accept (1) or decline (2), indexed like optBoardPattern and optSenteGote.
    QRadioButton *optFightSelect(int index) const;

    QLabel *lblSendMessage;
    CommaFilterTextEdit *txtSendMessage;
    QLabel *lblTooLong; // why the reply takes no more
    QPushButton *cmdConnect;

private:
    void onReadMeClicked();
    void onFightSelectToggled();
    void onConnectClicked();
    void setChoicesEnabled(bool enabled);
    void setSettingsEnabled(bool enabled);

    PeerSender &mSender;
    std::array<QRadioButton *, 2> mOptFightSelect {};
    bool mOpened = false;
};
