// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace ostrevi {

inline constexpr qint64 defaultInterval = 60;

// The largest interval magnitude, in minutes, that counts as valid text. The threshold × 60
// then stays an exact integer in both qint64 and double (below 2^53) even after trillions of
// ten-minute raises, so the reminder check never has to think about overflow.
inline constexpr qint64 maxInterval = 1'000'000'000'000;

// Reads interval text as whole minutes, or nothing when the text is not an interval:
// Unicode white space around an optional sign and decimal digits of any script, with single
// underscores allowed between digits. Anything larger than maxInterval is invalid.
std::optional<qint64> parseInterval(QStringView text);

} // namespace ostrevi
