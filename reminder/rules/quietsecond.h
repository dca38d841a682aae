// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "timer/clock.h"

namespace ostrevi {

// From the moment a reminder appears, a key counts only once the keyboard has been quiet for a
// second, and a key before that starts the second again: a user typing on into another window
// as it appears, on a desktop that hands it the keyboard anyway, would otherwise dismiss it
// unread with a Return meant for that window.
class QuietSecond {
public:
    static constexpr double seconds = 1.0;

    explicit QuietSecond(Clock clock);

    // As the reminder appears.
    void start();
    // For every key, on the reminder or on the window it blocks: whether this one counts.
    bool keyCounts();

private:
    Clock clock;
    double lastKey = 0.0;
    bool counting = false;
};

} // namespace ostrevi
