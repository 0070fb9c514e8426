// SPDX-License-Identifier: MIT
// The challenge window "挑戦状": asks the computers of Compname.DAT whether the game runs there,
// lists those that answer and sends the challenge letter to the chosen one.
#pragma once

#include "lan_window.h"

#include <string>
#include <vector>

class CommaFilterTextEdit;
class DatagramLimit;
class PeerSender;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

// Where Compname.DAT is looked for, in order: the program's folder, then ~/.config/tekkoro.
std::vector<std::string> DefaultCompnameFolders();

class frmChallenge : public LanWindow
{
    Q_OBJECT

public:
    // Loading the window: the first activation afterwards runs discovery.
    frmChallenge(
        PeerSender &sender, std::vector<std::string> compnameFolders, QWidget *parent = nullptr);

    // A RUNNING answer: the entry goes to the end of the list, duplicates included.
    void addRunningComputer(const QString &name);

    QListWidget *lstRunCompList;
    QLabel *lblUserNum;
    QPushButton *cmdListUpdate;
    QFrame *Line1;
    QLabel *lblSendMessage;
    CommaFilterTextEdit *txtSendMessage;
    QLabel *lblTooLong; // why the challenge takes no more
    QPushButton *cmdConnect;

protected:
    bool event(QEvent *event) override;

private:
    void runDiscovery(const QString &absentFileText);
    void onListUpdateClicked();
    void onConnectClicked();
    std::string selectedName() const;

    PeerSender &mSender;
    std::vector<std::string> mCompnameFolders;
    bool mblnFirstActivate = true;
    DatagramLimit *mLimit;
};
