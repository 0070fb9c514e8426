// SPDX-License-Identifier: MIT
// A sender that records what the LAN windows send, the message box watcher, finding the
// open windows, and text that arrives whole (pasted, committed by an input method).
#pragma once

#include "message_box_watcher.h"
#include "peer_sender.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RecordingPeerSender final : public PeerSender
{
public:
    struct Challenge
    {
        std::string name;
        std::string message;
    };
    struct Response
    {
        std::string challenger;
        std::int16_t answer;
        std::int16_t pattern;
        std::int16_t side;
        std::string message;
    };

    void beginDiscovery() override { ++discoveries; }
    bool askUnansweredAgain() override
    {
        ++askedAgain;
        return unanswered;
    }
    void sendRunCheck(const std::string &name) override
    {
        runChecks.push_back(name);
        if (onSend)
            onSend();
    }
    void sendChallenger(const std::string &name, const std::string &message) override
    {
        challenges.push_back({name, message});
        if (onSend)
            onSend();
    }
    void sendResponse(const std::string &challenger, std::int16_t answer, std::int16_t pattern,
        std::int16_t side, const std::string &message) override
    {
        responses.push_back({challenger, answer, pattern, side, message});
        if (onSend)
            onSend();
    }

    int discoveries = 0;
    int askedAgain = 0;
    bool unanswered = false; // what askUnansweredAgain says
    std::vector<std::string> runChecks;
    std::vector<Challenge> challenges;
    std::vector<Response> responses;
    std::function<void()> onSend;
};

// Waits until `window` is active, then runs what its activation queued.
inline bool WaitActive(QWidget *window)
{
    const bool active = QTest::qWaitForWindowActive(window);
    QCoreApplication::sendPostedEvents();
    return active;
}

// The visible top-level windows of a kind.
template<typename T>
std::vector<T *> OpenWindows()
{
    std::vector<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
            found.push_back(window);
    }
    return found;
}

inline void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void Paste(QWidget *box, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

inline void Commit(QWidget *box, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}
