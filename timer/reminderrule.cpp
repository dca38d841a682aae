// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/reminderrule.h"

#include <cmath>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

bool reminderDue(double elap, qint64 threshold)
{
    // Exact equality, so a later second never matches. The interval limit keeps threshold × 60
    // an exact double. A negative threshold (a negative interval applied) could only match the
    // negative elapsed time of a clock set back before the start, and would name a negative
    // number of minutes worked: it never fires.
    return threshold >= 0 && std::trunc(elap) == static_cast<double>(threshold) * 60.0;
}

QString reminderText(qint64 minutes)
{
    return u"你已经工作了"_s + QString::number(minutes) + u"分钟啦，快起来走走吧~~"_s;
}

} // namespace ostrevi
