// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// The break reminder's rule: when it is due and what it says. Qt Core only; the dialog that
// shows it is in timer/reminderdialog.h.
#include <QString>

namespace ostrevi {

// So far beyond any work period (about 19 years) that no reminder fires.
inline constexpr qint64 reminderOff = 10'000'000;

// How much later, in minutes, the next reminder comes while the user keeps working.
inline constexpr qint64 reminderRepeat = 10;

// Whether a shown elapsed time is the whole second at which the threshold (in minutes) fires.
bool reminderDue(double elap, qint64 threshold);

// What the reminder dialog says for a threshold.
QString reminderText(qint64 minutes);

} // namespace ostrevi
