// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace ostrevi {

// HH:MM:SS of the whole seconds in elap, truncated toward zero; hours grow past two digits as
// needed. A time a second or more before the start (the wall clock set back) is shown as its
// distance with a leading minus sign; less than a second before it is 00:00:00.
QString formatElapsed(double elap);

} // namespace ostrevi
