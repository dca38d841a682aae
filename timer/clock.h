// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace ostrevi {

// Where the program reads the time and waits; tests hand in a clock they drive.
struct Clock {
    // Seconds since the epoch on the system's wall clock, which follows when the user sets it.
    static double wallSeconds();
    static void sleepSeconds(double seconds);

    std::function<double()> now = wallSeconds;
    std::function<void(double)> sleep = sleepSeconds;
};

} // namespace ostrevi
