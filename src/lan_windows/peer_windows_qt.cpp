// SPDX-License-Identifier: MIT
#include "peer_windows_qt.h"

#include "board_patterns.h"
#include "frm_challenge.h"
#include "frm_fight.h"
#include "frm_response.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

template<typename T>
void Forget(std::vector<QPointer<T>> &windows, T *window)
{
    std::erase_if(windows, [window](const QPointer<T> &w) { return w.isNull() || w == window; });
}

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
    : mSender(sender), mShowBanner(std::move(showBanner)),
      mCompnameFolders(std::move(compnameFolders))
{
}

PeerWindowsQt::~PeerWindowsQt()
{
    // The windows hold the sender; none may outlive this object.
    CloseAll(mLetters);
    CloseAll(mReplies);
    delete mChallenge.data();
}

frmChallenge *PeerWindowsQt::loadChallengeWindow()
{
    if (!mChallenge) {
        mChallenge = new frmChallenge(mSender, mCompnameFolders, mFound, mOwner);
        QObject::connect(
            mChallenge, &frmChallenge::closed, mChallenge, [this, window = mChallenge.data()] {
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

bool PeerWindowsQt::openLetter(const std::string &from, const std::string &message)
{
    Forget<frmFight>(mLetters, nullptr);
    if (int(mLetters.size()) >= kMaxLetterWindows)
        return false;
    auto *window = new frmFight(mSender, mOwner);
    mLetters.emplace_back(window);
    QObject::connect(
        window, &frmFight::closed, window, [this, window] { Forget(mLetters, window); });
    window->mstrConnectCompName = from;
    window->setRecvInfo(QString::fromStdString(from) + QStringLiteral(u" から挑戦状が届きました"));
    window->txtRecvMessage->setPlainText(QString::fromStdString(message));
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
    if (int(mReplies.size()) >= kMaxReplyWindows)
        return false;
    auto *window = new frmResponse(mOwner);
    mReplies.emplace_back(window);
    QObject::connect(
        window, &frmResponse::closed, window, [this, window] { Forget(mReplies, window); });
    window->setRecvInfo(QString::fromStdString(from) + QStringLiteral(u" から返事が届きました"));
    window->chkFightCheck->setChecked(answer == 1);
    window->optBoardPattern(pattern)->setChecked(true);
    window->optSenteGote(side)->setChecked(true);
    window->txtRecvMessage->setPlainText(QString::fromStdString(message));
    window->show();
    return true;
}

void PeerWindowsQt::showMatchBanner()
{
    if (mShowBanner)
        mShowBanner();
}
