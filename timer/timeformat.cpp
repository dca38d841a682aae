// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/timeformat.h"

#include <array>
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

    // Twenty times a second: written digit by digit from the end, which costs a small fraction
    // of what a printf-style format does.
    std::array<char16_t, 32> text;
    char16_t* const end = text.data() + text.size();
    char16_t* first = end;
    const auto twoDigits = [&first](qint64 value) {
        *--first = static_cast<char16_t>(u'0' + (value % 10));
        *--first = static_cast<char16_t>(u'0' + (value / 10));
    };
    twoDigits(total % 60);
    *--first = u':';
    twoDigits(total / 60 % 60);
    *--first = u':';
    qint64 hours = total / 3600;
    do {
        *--first = static_cast<char16_t>(u'0' + (hours % 10));
        hours /= 10;
    } while (hours > 0);
    if (end - first < 8) {
        *--first = u'0';
    }
    if (elap < 0 && total > 0) {
        *--first = u'-';
    }
    return QString(reinterpret_cast<const QChar*>(first), end - first);
}

} // namespace ostrevi
