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
class QTimer;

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

    // A RUNNING answer: the entry goes to the end of the list, duplicates included. A name
    // that looks like another is shown so that it differs (NameForPicking).
    void addRunningComputer(const QString &name);
    // A found computer that went away (its game quit): its entries leave the list.
    void removeComputer(const QString &name);

    QListWidget *lstRunCompList;
    QLabel *lblUserNum;
    QPushButton *cmdListUpdate;
    QFrame *Line1;
    QLabel *lblSendMessage;
    CommaFilterTextEdit *txtSendMessage;
    QLabel *lblTooLong; // why the challenge takes no more
    QPushButton *cmdConnect;

    // Computers that have not answered a run are asked again this many times, this far apart
    // (a datagram lost, a port the other computer's firewall opens late); when none has
    // answered after that, the count says so ("ユーザ数：0").
    static constexpr int kRunCheckRetries = 2;
    static constexpr int kRetryIntervalMs = 1000;

protected:
    bool event(QEvent *event) override;

private:
    void runDiscovery(const QString &absentFileText);
    // An entry's text: the name for picking, with the count of computers that carry it.
    QString shownName(const QString &name) const;
    void onRetry();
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
    QTimer *mRetry;
    int mRetriesLeft = 0;
    bool mAskedAgain = false; // in this run
};
