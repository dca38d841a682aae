// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/display.h"

#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {

// The value of a Qt option such as -platform or -display, given as "-name value" or
// "--name value".
std::optional<QString> optionValue(const QStringList& arguments, QLatin1StringView name)
{
    // Starts past the program's own name and stops one short of the end, so an option given last,
    // with no value after it, counts as not given. The first match wins.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const qsizetype dashes = argument.startsWith(u"--") ? 2 : 1;
        // The whole name has to match once the dashes are off: -platformtheme is not taken for
        // -platform.
        if (argument.startsWith(u'-') && QStringView(argument).mid(dashes) == name) {
            return arguments[i + 1];
        }
    }
    return std::nullopt;
}

std::optional<QString> whyNoX11(const QStringList& arguments)
{
    const QString display =
        optionValue(arguments, "display"_L1).value_or(qEnvironmentVariable("DISPLAY"));
    if (display.isEmpty()) {
        return u"DISPLAY is not set"_s;
    }
    // xcb_connect returns a connection object even when it fails, never null, so success is read
    // from its error state, and it is released either way.
    xcb_connection_t* connection = xcb_connect(QFile::encodeName(display).constData(), nullptr);
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (answered) {
        return std::nullopt;
    }
    return u"no X server lets this program in at %1"_s.arg(display);
}

std::optional<QString> whyNoWayland()
{
    // As libwayland finds the compositor: by a path, or by a name in the runtime folder.
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", u"wayland-0"_s);
    const QString path =
        QDir::isAbsolutePath(name) ? name : qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + name;
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that at least one zero byte of the cleared address is left to end the
    // path. A longer path is never tried and counts as no compositor.
    if (static_cast<std::size_t>(encoded.size()) < sizeof(address.sun_path)) {
        std::ranges::copy(encoded, address.sun_path);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A socket file alone proves nothing, as it can outlive its compositor: only a connection
        // that is accepted counts. Nothing is sent over it.
        const bool answered = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                                   sizeof(address)) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (answered) {
            return std::nullopt;
        }
    }
    return u"no Wayland compositor at %1"_s.arg(name);
}

} // namespace

std::optional<QString> whyNoDisplay(const QStringList& arguments)
{
    const QString platforms =
        optionValue(arguments, "platform"_L1).value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
    QStringList reasons;
    for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        // Past a colon come the platform's own options.
        const QString platform = entry.section(u':', 0, 0);
        std::optional<QString> reason;
        if (platform == u"xcb") {
            reason = whyNoX11(arguments);
        } else if (platform.startsWith(u"wayland")) {
            reason = whyNoWayland();
        }
        // No reason means a display that answered or a platform not checked here, such as
        // offscreen; either ends the search. With xcb;wayland, a missing X server still leaves
        // Wayland to be asked.
        if (!reason) {
            return std::nullopt;
        }
        reasons << *reason;
    }
    // No platform was named at all, as with an empty value or a lone semicolon, so there is
    // nothing to report.
    if (reasons.isEmpty()) {
        return std::nullopt;
    }
    return reasons.join(u"; "_s);
}

} // namespace ostrevi
