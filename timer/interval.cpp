// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/interval.h"

#include <QChar>
#include <QList>

#include <algorithm>

namespace ostrevi {

namespace {
bool isDigit(char32_t c)
{
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

bool isSpace(char32_t c)
{
    return QChar::isSpace(c);
}
} // namespace

std::optional<qint64> parseInterval(QStringView text)
{
    // By code point, so that digits outside the Basic Multilingual Plane count as one character.
    const QList<uint> chars = text.toUcs4();
    auto first = std::ranges::find_if_not(chars, isSpace);
    auto last = std::find_if_not(chars.rbegin(), std::make_reverse_iterator(first), isSpace).base();

    bool negative = false;
    if (first != last && (*first == U'+' || *first == U'-')) {
        negative = *first == U'-';
        ++first;
    }
    if (first == last) {
        return std::nullopt;
    }

    qint64 value = 0;
    bool afterDigit = false;
    for (auto it = first; it != last; ++it) {
        if (*it == U'_') {
            // An underscore only ever joins two digits.
            if (!afterDigit || std::next(it) == last || !isDigit(*std::next(it))) {
                return std::nullopt;
            }
            afterDigit = false;
            continue;
        }
        if (!isDigit(*it)) {
            return std::nullopt;
        }
        value = (value * 10) + QChar::digitValue(*it);
        if (value > maxInterval) {
            return std::nullopt;
        }
        afterDigit = true;
    }
    return negative ? -value : value;
}

} // namespace ostrevi
