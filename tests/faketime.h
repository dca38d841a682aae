// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "timer/clock.h"

// A wall clock that moves only when the test says, or when the code under test sleeps.
struct FakeTime {
    double now = 1'800'000'000.0;
    int sleeps = 0;
    double slept = 0.0;

    ostrevi::Clock clock()
    {
        return {[this] { return now; },
                [this](double seconds) {
                    now += seconds;
                    ++sleeps;
                    slept += seconds;
                }};
    }
};
