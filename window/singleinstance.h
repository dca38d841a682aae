// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

namespace ostrevi {

// One running program per interval file. Two would both save to it, the last one winning, and
// raise the same reminders on the same spot, one hiding the other. The lock lives in the
// user's runtime folder ($XDG_RUNTIME_DIR, or Qt's stand-in for it), never beside the file,
// and only in a folder that is the user's own and that no one else may write to: anyone who
// could would be able to keep the program from starting. The lock of a program that was
// killed is taken over once its process is gone.
class SingleInstance {
public:
    explicit SingleInstance(const QString& configPath);

    // Whether no other program keeps this file. Also when the lock cannot be made at all: a
    // program that runs twice is better than one that does not start.
    bool first() const { return !heldElsewhere; }

    // Whether there was a folder to keep the lock in, so that first() is known and not merely
    // hoped.
    bool known() const { return lock.has_value(); }

    // Asks the desktop to bring the running program's window forward, as a task bar would when
    // the user picks it. X11 only; a start still running its start-up is waited for a moment.
    void bringForwardTheRunningOne();

private:
    std::optional<QLockFile> lock;
    bool heldElsewhere = false;
};

} // namespace ostrevi
