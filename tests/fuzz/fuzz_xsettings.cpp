// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
//
// The XSettings manager's property as any X client may have set it: whatever its bytes, reading
// them stays within them and ends.
#include "reminder/rules/xsettings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto settings =
        ostrevi::XSettings::read(QByteArrayView(data, static_cast<qsizetype>(size)));
    // The two the program asks for, so that what the reader kept is looked at too.
    static_cast<void>(settings.integer("Net/EnableEventSounds"));
    static_cast<void>(settings.string("Net/SoundThemeName"));
    return 0;
}
