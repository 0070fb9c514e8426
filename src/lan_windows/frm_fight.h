// SPDX-License-Identifier: MIT
// The challenge letter "挑戦状" as the challenged player sees it: sealed until "開封", then the
// challenger's message, accept or decline, the board pattern and side, and the reply.
#pragma once

#include "board_patterns.h"
#include "lan_window.h"

#include <array>
#include <cstdint>
#include <string>

class CommaFilterTextEdit;
class PeerSender;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmFight : public LanWindow
{
    Q_OBJECT

public:
    explicit frmFight(PeerSender &sender, QWidget *parent = nullptr);

    // The challenger, to whom the reply goes.
    std::string mstrConnectCompName;

    // Sets the sender line; the label fits itself to the text.
    void setRecvInfo(const QString &text);
    // Not opened with "開封" yet.
    bool isSealed() const { return !mOpened; }

    // The option groups, indexed from 1 like their captions' order in the window.
    QRadioButton *optFightSelect(int index) const;
    QRadioButton *optBoardPattern(int index) const;
    QRadioButton *optSenteGote(int index) const;

    QLabel *lblRecvInfo;
    QLabel *lblRecvMessage;
    QPlainTextEdit *txtRecvMessage;
    QPushButton *cmdReadMe;
    QFrame *lneSeparate;
    QGroupBox *fraFightSetting;
    QGroupBox *fraMasume;
    QGroupBox *fraSenteGote;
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
    std::array<QRadioButton *, kPatternCount> mOptBoardPattern {};
    std::array<QRadioButton *, 2> mOptSenteGote {};
    bool mOpened = false;
};
