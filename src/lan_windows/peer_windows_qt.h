// SPDX-License-Identifier: MIT
// The windows received peer messages open, and the one challenge window.
#pragma once

#include "frm_challenge.h"
#include "peer_windows.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class FoundComputers;
class PeerSender;
class frmFight;
class frmResponse;

class PeerWindowsQt final : public PeerWindows
{
public:
    // Letters and replies open beyond these are dropped until one of them closes.
    static constexpr int kMaxLetterWindows = 16;
    static constexpr int kMaxReplyWindows = 16;

    // `sender` is only kept, not used before a window sends, so it may be constructed after
    // this object. `showBanner` shows frmMsgBoard with its default text. Compname.DAT is
    // looked for in `compnameFolders`, in order.
    PeerWindowsQt(PeerSender &sender, std::function<void()> showBanner,
        std::vector<std::string> compnameFolders = DefaultCompnameFolders());
    ~PeerWindowsQt() override;

    PeerWindowsQt(const PeerWindowsQt &) = delete;
    PeerWindowsQt &operator=(const PeerWindowsQt &) = delete;

    void addRunningComputer(const std::string &name) override;
    bool openLetter(const std::string &from, const std::string &message) override;
    bool openReply(const std::string &from, std::int16_t answer, std::int16_t pattern,
        std::int16_t side, const std::string &message) override;
    void showMatchBanner() override;

    // The computers found on the network, asked besides Compname.DAT's; may be nullptr.
    void setFoundComputers(const FoundComputers *found) { mFound = found; }

    // The window the others are owned by: they stack above it, even when it is kept on top
    // of every other program's window. Set before the first window opens.
    void setOwner(QWidget *owner) { mOwner = owner; }

    // The File menu's "挑戦状": shows the challenge window, or brings the open one to the front.
    void showChallengeWindow();

    // The challenge window while it is loaded (shown or not), else nullptr.
    frmChallenge *challengeWindow() const { return mChallenge; }
    int openLetterCount() const { return int(mLetters.size()); }
    int openReplyCount() const { return int(mReplies.size()); }

private:
    frmChallenge *loadChallengeWindow();

    PeerSender &mSender;
    QPointer<QWidget> mOwner;
    std::function<void()> mShowBanner;
    std::vector<std::string> mCompnameFolders;
    const FoundComputers *mFound = nullptr;
    QPointer<frmChallenge> mChallenge;
    std::vector<QPointer<frmFight>> mLetters;
    std::vector<QPointer<frmResponse>> mReplies;
};
