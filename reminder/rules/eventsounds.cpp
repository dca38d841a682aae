// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/rules/eventsounds.h"

#include <QSettings>

#include <algorithm>
#include <optional>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {

// A boolean as KDE's configuration writes and reads it.
std::optional<bool> kdeBoolean(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == u"true" || word == u"on" || word == u"yes" || word == u"1") {
        return true;
    }
    if (word == u"false" || word == u"off" || word == u"no" || word == u"0") {
        return false;
    }
    return std::nullopt;
}

bool isKde(QStringView desktop)
{
    return std::ranges::any_of(desktop.split(u':'),
                               [](QStringView name) { return name == u"KDE"; });
}

} // namespace

EventSounds EventSounds::chosen(QStringView desktop, const XSettings& xsettings,
                                const QStringList& kdeglobals)
{
    EventSounds sounds;
    if (const auto enabled = xsettings.integer("Net/EnableEventSounds")) {
        sounds.enabled = *enabled != 0;
    }
    if (const auto theme = xsettings.string("Net/SoundThemeName"); theme && !theme->isEmpty()) {
        sounds.theme = QString::fromUtf8(*theme);
    }
    if (!isKde(desktop)) {
        return sounds;
    }
    for (const QString& path : kdeglobals) {
        const QSettings file(path, QSettings::IniFormat);
        if (const auto enabled = kdeBoolean(file.value("Sounds/Enable").toString())) {
            sounds.enabled = *enabled;
        }
        if (const QString theme = file.value("Sounds/Theme").toString(); !theme.isEmpty()) {
            sounds.theme = theme;
        }
    }
    if (sounds.theme.isEmpty()) {
        // Plasma's own default, which KDE writes nowhere; libcanberra falls back to the
        // freedesktop theme where it is not installed.
        sounds.theme = u"ocean"_s;
    }
    return sounds;
}

} // namespace ostrevi
