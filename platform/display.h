// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrevi {

// Why none of the platforms Qt is about to try (from -platform, or QT_QPA_PLATFORM) has a
// display to open, or nothing when one has. Qt gives up on a start without one by aborting,
// core and all; this is asked first. Platforms other than X11 and Wayland are left to Qt.
std::optional<QString> whyNoDisplay(const QStringList& arguments);

} // namespace ostrevi
