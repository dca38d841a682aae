// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/clock.h"

#include <chrono>
#include <thread>

namespace ostrevi {

// Read on every tick: hot, on one page with the rest of the tick's code.
[[gnu::hot]] double Clock::wallSeconds()
{
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Clock::sleepSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace ostrevi
