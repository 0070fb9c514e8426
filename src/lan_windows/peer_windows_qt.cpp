// SPDX-License-Identifier: MIT
#include "peer_windows_qt.h"

#include "board_patterns.h"
#include "frm_challenge.h"
#include "frm_fight.h"
#include "frm_response.h"
#include "message_box.h"
#include "name_scripts.h"
#include "received_letter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Drops the entry for `window` together with entries whose window has been destroyed, since a
// QPointer turns null by itself. Called with nullptr it only prunes, which leaves the later loops
// free to dereference what remains.
template<typename T>
void Forget(std::vector<QPointer<T>> &windows, T *window)
{
    std::erase_if(windows, [window](const QPointer<T> &w) { return w.isNull() || w == window; });
}

// Letters closed while others still arrive are given back together, once it is calm.
constexpr int kReleaseDelayMs = 200;

// Deleting a window sends it no close event, so `closed` is not emitted and no handler alters the
// vector during the loop. Entries already null are harmless to delete.
template<typename T>
void CloseAll(std::vector<QPointer<T>> &windows)
{
    for (const QPointer<T> &w : windows)
        delete w.data();
    windows.clear();
}

} // namespace

PeerWindowsQt::PeerWindowsQt(
    PeerSender &sender, std::function<void()> showBanner, std::vector<std::string> compnameFolders)
    : PeerWindowsQt(std::move(showBanner), std::move(compnameFolders))
{
    mSender = &sender;
}

// Leaves mSender null: setSender must come before a letter or the challenge window is made, as
// both dereference it. The pace timer stays stopped because the letter tokens start full.
PeerWindowsQt::PeerWindowsQt(
    std::function<void()> showBanner, std::vector<std::string> compnameFolders)
    : mShowBanner(std::move(showBanner)), mCompnameFolders(std::move(compnameFolders)),
      mLetterPace(new QTimer), mRelease(new QTimer)
{
    mLetterPace->setInterval(kLetterIntervalMs);
    QObject::connect(mLetterPace, &QTimer::timeout, [this] { onLetterPace(); });
    mRelease->setSingleShot(true);
    // Restarted by each close, so closes at 0, 100 and 150 ms lead to one trim at 350 ms.
    mRelease->setInterval(kReleaseDelayMs);
    QObject::connect(mRelease, &QTimer::timeout, [] {
#ifdef __GLIBC__
        // The allocator keeps freed memory for later; a flood of letters leaves a lot of it.
        malloc_trim(0);
#endif
    });
}

PeerWindowsQt::~PeerWindowsQt()
{
    // The windows hold the sender; none may outlive this object.
    CloseAll(mLetters);
    CloseAll(mReplies);
    delete mChallenge.data();
    // The timers have no parent, and their handlers use this object or its settings, so they are
    // deleted here by hand.
    delete mLetterPace;
    delete mRelease;
}

// Creates the window on first need, without showing it. QPointer also notices a window destroyed
// with its owner, and the next call then makes a new one.
frmChallenge *PeerWindowsQt::loadChallengeWindow()
{
    if (!mChallenge) {
        mChallenge = new frmChallenge(*mSender, mCompnameFolders, mFound, mOwner);
        QObject::connect(
            mChallenge, &frmChallenge::closed, mChallenge, [this, window = mChallenge.data()] {
                // Forgotten at close, so a later call makes a fresh window; the comparison keeps a
                // late signal from an old window from clearing its successor.
                if (mChallenge == window)
                    mChallenge = nullptr;
            });
    }
    return mChallenge;
}

void PeerWindowsQt::showChallengeWindow()
{
    frmChallenge *window = loadChallengeWindow();
    window->show();
    window->raise();
    window->activateWindow();
}

void PeerWindowsQt::addRunningComputer(const std::string &name)
{
    loadChallengeWindow()->addRunningComputer(QString::fromStdString(name));
}

void PeerWindowsQt::releaseLater()
{
    mRelease->start();
}

bool PeerWindowsQt::makeRoomForLetter(const std::string &sender)
{
    Forget<frmFight>(mLetters, nullptr);
    const auto sealed = std::count_if(mLetters.begin(), mLetters.end(),
        [](const QPointer<frmFight> &w) { return w->isSealed(); });
    // With 2 opened and 4 sealed letters the total of 6 is fine, but the sealed limit is reached,
    // so one must go.
    if (int(mLetters.size()) < kMaxLetterWindows && sealed < kMaxSealedLetters)
        return true;
    // The sender's own oldest sealed letter gives way first, else the oldest sealed one.
    auto oldest = std::find_if(mLetters.begin(), mLetters.end(),
        [&](const QPointer<frmFight> &w) { return w->isSealed() && mSenders[w.data()] == sender; });
    if (oldest == mLetters.end())
        oldest = std::find_if(mLetters.begin(), mLetters.end(),
            [](const QPointer<frmFight> &w) { return w->isSealed(); });
    if (oldest == mLetters.end())
        return false;
    // As its close box would: nothing is sent.
    QPointer<frmFight> giving = *oldest;
    // Taken out before closing: close() emits `closed` synchronously, and its handler edits
    // mLetters, which would invalidate the iterator. That handler also clears the mSenders entry.
    mLetters.erase(oldest);
    giving->close();
    return true;
}

// True means shown or queued; a queued letter can still give way to newer ones before its turn.
bool PeerWindowsQt::openLetter(
    const std::string &from, const std::string &message, const std::string &source)
{
    WaitingLetter letter {from, message, source.empty() ? "name " + from : source};
    if (mLetterTokens > 0)
        return showLetter(letter);
    // Refused now if it would be refused when its turn came.
    Forget<frmFight>(mLetters, nullptr);
    if (int(mLetters.size()) >= kMaxLetterWindows
        && std::none_of(mLetters.begin(), mLetters.end(),
            [](const QPointer<frmFight> &w) { return w->isSealed(); }))
        return false;
    // Copied because the letter is moved into the queue on the next line.
    const std::string sender = letter.sender;
    mWaitingLetters.push_back(std::move(letter));
    if (int(mWaitingLetters.size()) > kMaxSealedLetters) {
        // As with the windows: the sender's own oldest gives way first.
        const auto own = std::find_if(mWaitingLetters.begin(), mWaitingLetters.end(),
            [&](const WaitingLetter &w) { return w.sender == sender; });
        // The new letter is already at the back, so the search always finds one. If it finds only
        // that, the front goes instead: with A, B, C, D waiting, E pushes out A, but a second B
        // pushes out the first B.
        mWaitingLetters.erase(
            own == std::prev(mWaitingLetters.end()) ? mWaitingLetters.begin() : own);
    }
    return true;
}

void PeerWindowsQt::onLetterPace()
{
    // After a burst of four with nothing waiting, four ticks (one second) refill the tokens and
    // the timer stops. While letters wait, the token gained is spent at once by showLetter.
    mLetterTokens = std::min(mLetterTokens + 1, kMaxSealedLetters);
    if (!mWaitingLetters.empty()) {
        const WaitingLetter next = std::move(mWaitingLetters.front());
        mWaitingLetters.pop_front();
        showLetter(next);
        return;
    }
    if (mLetterTokens >= kMaxSealedLetters)
        mLetterPace->stop();
}

bool PeerWindowsQt::showLetter(const WaitingLetter &letter)
{
    const std::string &from = letter.from;
    const std::string &message = letter.message;
    if (!makeRoomForLetter(letter.sender))
        return false;
    // Spent only once there is room, so a refused letter costs no token.
    --mLetterTokens;
    // Starting a running timer would restart its interval and put off the next tick.
    if (!mLetterPace->isActive())
        mLetterPace->start();
    auto *window = new frmFight(*mSender, mOwner);
    mLetters.emplace_back(window);
    mSenders[window] = letter.sender;
    QObject::connect(window, &frmFight::closed, window, [this, window] {
        Forget(mLetters, window);
        mSenders.erase(window);
        releaseLater();
    });
    window->mstrConnectCompName = from;
    window->setRecvInfo(SenderLine(window->lblRecvInfo, QString::fromStdString(from),
        QStringLiteral(u" から挑戦状が届きました")));
    SetReceivedMessage(window->txtRecvMessage, QString::fromStdString(message));
    window->show();
    return true;
}

bool PeerWindowsQt::openReply(const std::string &from, std::int16_t answer, std::int16_t pattern,
    std::int16_t side, const std::string &message)
{
    // The window has no option for other values.
    if (!IsPattern(pattern) || side < 1 || side > 2)
        return false;
    Forget<frmResponse>(mReplies, nullptr);
    // Unlike letters, a new reply never displaces an older one, sealed or not.
    if (int(mReplies.size()) >= kMaxReplyWindows)
        return false;
    auto *window = new frmResponse(mOwner);
    mReplies.emplace_back(window);
    QObject::connect(window, &frmResponse::closed, window, [this, window] {
        Forget(mReplies, window);
        releaseLater();
    });
    window->setRecvInfo(SenderLine(window->lblRecvInfo, QString::fromStdString(from),
        QStringLiteral(u" から返事が届きました")));
    // Must be set before the reader opens the reply, as the window picks its layout from this box
    // then. An answer other than 1 counts as declined.
    window->chkFightCheck->setChecked(answer == 1);
    window->optBoardPattern(pattern)->setChecked(true);
    // The range check above matters here: optSenteGote returns nullptr for an index outside 1 to
    // 2. Side 1, the replying player moving first, selects the option labelled "後手" for the
    // reader.
    window->optSenteGote(side)->setChecked(true);
    SetReceivedMessage(window->txtRecvMessage, QString::fromStdString(message));
    window->show();
    return true;
}

void PeerWindowsQt::tellUndelivered(const std::string &name)
{
    const QString text = QStringLiteral(u"相手のコンピュータでゲームが動いていません．[")
        + VisibleName(NameForPicking(QString::fromStdString(name))) + u']';
    // Told from the dispatcher: the box must not hold it in a loop of its own.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [owner = mOwner, text] {
            // Runs later from the event loop, so it captures no `this`; the owner travels as a
            // QPointer, which reads as null if that window has gone by then.
            ShowMessageBox(owner, text, QMessageBox::Information, BoxBlocks::Nothing);
        },
        Qt::QueuedConnection);
}

void PeerWindowsQt::showMatchBanner()
{
    // Calling an empty std::function would throw.
    if (mShowBanner)
        mShowBanner();
}
