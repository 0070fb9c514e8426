// SPDX-License-Identifier: MIT
// The windows received peer messages open, and the one challenge window.
#pragma once

#include "frm_challenge.h"
#include "peer_windows.h"

#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class FoundComputers;
class PeerSender;
class frmFight;
class frmResponse;

class PeerWindowsQt final : public PeerWindows
{
public:
    // Anyone on the LAN can write a letter, so a new one always gets a window: when
    // kMaxSealedLetters letters are still sealed, or kMaxLetterWindows are open, the oldest
    // sealed one gives way; of the sender's own (the address it came from), when it has one,
    // so that a stranger's trickle of letters never closes another computer's. A letter the player
    // opened is theirs: it is never taken away, and only when all kMaxLetterWindows are opened is a
    // new letter dropped. Replies come only from computers challenged from here; beyond
    // kMaxReplyWindows they are dropped. Windows are costly to make, so beyond kMaxSealedLetters at
    // once one more letter window opens every kLetterIntervalMs; the letters that wait meanwhile
    // are the newest kMaxSealedLetters, older ones giving way as well.
    static constexpr int kMaxLetterWindows = 16;
    static constexpr int kMaxSealedLetters = 4;
    static constexpr int kLetterIntervalMs = 250;
    static constexpr int kMaxReplyWindows = 16;

    // The windows send through `sender`. `showBanner` shows frmMsgBoard with its default text.
    // Compname.DAT is looked for in `compnameFolders`, in order.
    PeerWindowsQt(PeerSender &sender, std::function<void()> showBanner,
        std::vector<std::string> compnameFolders = DefaultCompnameFolders());
    // For a sender made after this object, as the session that opens these windows is:
    // setSender before the first window opens.
    explicit PeerWindowsQt(std::function<void()> showBanner,
        std::vector<std::string> compnameFolders = DefaultCompnameFolders());
    ~PeerWindowsQt() override;

    PeerWindowsQt(const PeerWindowsQt &) = delete;
    PeerWindowsQt &operator=(const PeerWindowsQt &) = delete;

    void addRunningComputer(const std::string &name) override;
    bool openLetter(const std::string &from, const std::string &message,
        const std::string &source = {}) override;
    bool openReply(const std::string &from, std::int16_t answer, std::int16_t pattern,
        std::int16_t side, const std::string &message) override;
    void showMatchBanner() override;
    // A box that does not wait: "相手のコンピュータでゲームが動いていません．[name]".
    void tellUndelivered(const std::string &name) override;

    void setSender(PeerSender &sender) { mSender = &sender; }

    // The computers found on the network, asked besides Compname.DAT's; may be nullptr.
    void setFoundComputers(const FoundComputers *found) { mFound = found; }

    // The window the others are owned by: they stack above it, even when it is kept on top
    // of every other program's window. Set before the first window opens.
    void setOwner(QWidget *owner) { mOwner = owner; }

    // The File menu's "挑戦状": shows the challenge window, or brings the open one to the front.
    void showChallengeWindow();

    // The challenge window while it is loaded (shown or not), else nullptr: a seam for tests
    // that look at a hidden one.
    frmChallenge *challengeWindow() const { return mChallenge; }

private:
    frmChallenge *loadChallengeWindow();
    struct WaitingLetter
    {
        std::string from;
        std::string message;
        std::string sender;
    };

    // Makes room for one more letter of `sender`; false when every letter window is opened.
    bool makeRoomForLetter(const std::string &sender);
    bool showLetter(const WaitingLetter &letter);
    void onLetterPace();
    // What the closed letter and reply windows took goes back to the system once they are gone.
    void releaseLater();

    PeerSender *mSender = nullptr;
    QPointer<QWidget> mOwner;
    std::function<void()> mShowBanner;
    std::vector<std::string> mCompnameFolders;
    const FoundComputers *mFound = nullptr;
    QPointer<frmChallenge> mChallenge;
    std::vector<QPointer<frmFight>> mLetters; // oldest first
    std::map<const frmFight *, std::string> mSenders; // of the open letters
    std::vector<QPointer<frmResponse>> mReplies; // oldest first
    std::deque<WaitingLetter> mWaitingLetters; // oldest first
    int mLetterTokens = kMaxSealedLetters; // windows that may open before the next interval
    QTimer *mLetterPace;
    QTimer *mRelease;
};
