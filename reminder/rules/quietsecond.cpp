// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/rules/quietsecond.h"

#include <utility>

namespace ostrevi {

// Measures the gap before each key until one is long enough; later keys then count at any speed
// until start() runs again.
QuietSecond::QuietSecond(Clock clock)
    : clock(std::move(clock))
{}

void QuietSecond::start()
{
    lastKey = clock.now();
    counting = false;
}

bool QuietSecond::keyCounts()
{
    if (!counting) {
        const double now = clock.now();
        // Keys 0.6 and 1.5 seconds after start() are both refused, the second for its gap of 0.9.
        counting = now - lastKey >= seconds;
        lastKey = now;
    }
    return counting;
}

} // namespace ostrevi
