// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
//
// config.txt as any program may have written it: its bytes decoded and read as an interval, as
// the program reads them at start-up. An interval found is one the program can keep: within
// bounds, and read back the same from the text it saves it as.
#include "timer/interval.h"
#include "timer/intervalfile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto text = ostrevi::decodeText(bytes);
    if (!text) {
        return 0;
    }
    const auto minutes = ostrevi::parseInterval(*text);
    if (!minutes) {
        return 0;
    }
    if (*minutes > ostrevi::maxInterval || *minutes < -ostrevi::maxInterval ||
        ostrevi::parseInterval(QString::number(*minutes)) != minutes) {
        std::abort();
    }
    return 0;
}
