// SPDX-License-Identifier: MIT
// The windows a received peer message opens. The Qt side implements it; tests fake it.
#pragma once

#include <cstdint>
#include <string>

class PeerWindows
{
public:
    virtual ~PeerWindows() = default;
    // RUNNING: append to lstRunCompList of frmChallenge (loading it unseen when closed) and set
    // lblUserNum to "ユーザ数：" + count.
    virtual void addRunningComputer(const std::string &name) = 0;
    // CHALLENGER: a new frmFight, an older sealed one giving way when there are too many.
    // False when it was dropped: every letter window is one the player opened. `source` is
    // the address it came from (empty: unknown, its sender's name stands for it).
    virtual bool openLetter(
        const std::string &from, const std::string &message, const std::string &source = {})
        = 0;
    // RESPONSE: a new frmResponse. False when too many reply windows are open (dropped).
    virtual bool openReply(const std::string &from, std::int16_t answer, std::int16_t pattern,
        std::int16_t side, const std::string &message)
        = 0;
    // frmMsgBoard with its default text, at a match start.
    virtual void showMatchBanner() = 0;
    // A letter, reply or move to `name` came back undelivered: no game listens there.
    virtual void tellUndelivered(const std::string &name) = 0;
};
