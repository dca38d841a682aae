// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "reminder/rules/xsettings.h"

#include <QString>
#include <QStringList>

namespace ostrevi {

// Whether the user lets programs play event sounds, and from which freedesktop sound theme:
// what the desktop says, as GTK programs follow it.
struct EventSounds {
    bool enabled = true;
    // Empty: libcanberra's own choice, the freedesktop theme.
    QString theme;

    bool operator==(const EventSounds&) const = default;

    // desktop: XDG_CURRENT_DESKTOP. The XSettings Net/EnableEventSounds and Net/SoundThemeName,
    // which GNOME, Xfce, MATE and Cinnamon publish from their own settings; under KDE Plasma,
    // which keeps its own in kdeglobals ([Sounds] Enable and Theme), those first, read from
    // kdeglobals, its files in the order KDE reads them, the user's last, and Plasma's own
    // theme where none is named.
    static EventSounds chosen(QStringView desktop, const XSettings& xsettings,
                              const QStringList& kdeglobals);
};

} // namespace ostrevi
