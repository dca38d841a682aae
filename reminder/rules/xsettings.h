// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <optional>

namespace ostrevi {

// The settings a desktop publishes to every X11 program through its XSettings manager: the
// user's choices of theme, fonts, sounds and the like, as GNOME, Xfce, MATE, Cinnamon and
// Plasma's GTK bridge keep them.
class XSettings {
public:
    XSettings() = default;

    // From the manager's _XSETTINGS_SETTINGS property, in the freedesktop XSettings format.
    // Whatever follows a fault (a cut-off or malformed entry) is left out; what came before
    // it stands.
    static XSettings read(QByteArrayView data);

    std::optional<qint32> integer(QByteArrayView name) const;
    std::optional<QByteArray> string(QByteArrayView name) const;

private:
    QHash<QByteArray, qint32> integers;
    QHash<QByteArray, QByteArray> strings;
};

} // namespace ostrevi
