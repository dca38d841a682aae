// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/timeformat.h"

#include <cmath>

namespace ostrevi {

namespace {
// Every whole number up to here is exact in a double and converts to qint64 without overflow;
// no clock reading comes near it.
constexpr double largestShownSeconds = 9007199254740992.0; // 2^53
} // namespace

QString formatElapsed(double elap)
{
    const double magnitude = std::fabs(elap);
    // Written as a negated comparison so that NaN lands on the cap instead of an undefined cast.
    const auto total = static_cast<qint64>(
        !(magnitude < largestShownSeconds) ? largestShownSeconds : std::trunc(magnitude));
    const bool negative = elap < 0 && total > 0;
    return QString::asprintf("%s%02lld:%02lld:%02lld", negative ? "-" : "", total / 3600,
                             total / 60 % 60, total % 60);
}

} // namespace ostrevi
