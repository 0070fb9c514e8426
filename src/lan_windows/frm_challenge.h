// SPDX-License-Identifier: MIT
// The challenge window "挑戦状": asks the computers of Compname.DAT and those found on the network
// whether the game runs there, lists those that answer and sends the challenge letter to the
// chosen one.
#pragma once

#include "lan_window.h"

#include <set>
#include <string>
#include <vector>

class CommaFilterTextEdit;
class DatagramLimit;
class FoundComputers;
class PeerSender;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

// Where Compname.DAT is looked for, in order: the program's folder, the user's configuration
// folder ($XDG_CONFIG_HOME/tekkoro, ~/.config/tekkoro), then the system's ($XDG_CONFIG_DIRS,
// by default /etc/xdg/tekkoro).
std::vector<std::string> DefaultCompnameFolders();

class frmChallenge : public LanWindow
{
    Q_OBJECT

public:
    // Loading the window: the first activation afterwards runs discovery. The computers of
    // `found` (nullptr: none) are asked after the file's, and while the window is open each
    // one found later is asked once in the run.
    frmChallenge(PeerSender &sender, std::vector<std::string> compnameFolders,
        const FoundComputers *found = nullptr, QWidget *parent = nullptr);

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
    void askFoundComputer(const std::string &name);
    void onListUpdateClicked();
    void onConnectClicked();
    std::string selectedName() const;

    PeerSender &mSender;
    std::vector<std::string> mCompnameFolders;
    const FoundComputers *mFound;
    bool mblnFirstActivate = true;
    bool mRunStarted = false;
    std::set<std::string> mAskedInRun; // so that a computer both listed and found is asked once
    DatagramLimit *mLimit;
};
