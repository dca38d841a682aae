// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/rules/reminderplacement.h"

#include <algorithm>
#include <limits>

namespace ostrevi {

namespace {

// How far a point lies outside a rectangle, counted along both axes; 0 inside it.
int distance(QRect rect, QPoint point)
{
    const int dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const int dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx + dy;
}

// The screen a point of Qt's is on, or the one nearest it: a window hanging off every screen
// still counts as on the one it hangs from.
qsizetype nearestScreen(const QList<ScreenArea>& screens, QPoint point)
{
    qsizetype nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (const int d = distance(screens[i].geometry, point); d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// The screen a point of the display server's is on; nothing off every screen.
std::optional<qsizetype> screenOfServerPoint(const QList<ScreenArea>& screens, QPoint point)
{
    const auto found = std::ranges::find_if(screens, [point](const auto& screen) {
        const QRect geometry = screen.geometry;
        return QRect(geometry.topLeft(), (QSizeF(geometry.size()) * screen.scale).toSize())
            .contains(point);
    });
    if (found == screens.end()) {
        return std::nullopt;
    }
    return found - screens.begin();
}

// One axis of placedWithin.
int within(int start, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

Standing standingFor(Session session, const QByteArray& windowManager, WindowInUse inUse)
{
    if (session == Session::Wayland) {
        return Standing::AsAnyWindow;
    }
    if (inUse == WindowInUse::Fullscreen) {
        return Standing::TiedToTheFullscreenWindow;
    }
    // A native Wayland window has the keyboard, and may be fullscreen: a tie is no help, as an
    // X11 window cannot be a Wayland one's transient, and kwin and sway keep every ordinary
    // window behind it, even one that asks to stay on top. mutter does not, and needs nothing.
    if (session == Session::Xwayland && inUse == WindowInUse::Unknown) {
        if (windowManager == "KWin") {
            return Standing::KdeCriticalNotification;
        }
        if (windowManager.startsWith("wlroots")) {
            return Standing::OutsideTheWindowManager;
        }
    }
    return Standing::AsAnyWindow;
}

std::optional<Aim> aimFor(const QList<ScreenArea>& screens, std::optional<QRect> inUse,
                          QRect mainFrame)
{
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype own = nearestScreen(screens, mainFrame.center());
    const auto there = inUse ? screenOfServerPoint(screens, inUse->center()) : std::nullopt;
    if (there && *there != own) {
        return Aim{.screen = *there, .centre = screens[*there].available.center()};
    }
    return Aim{.screen = own, .centre = mainFrame.center()};
}

QPoint placedWithin(QRect area, QPoint centre, QSize size)
{
    const QPoint corner = centre - QPoint(size.width() / 2, size.height() / 2);
    return {within(corner.x(), size.width(), area.left(), area.width()),
            within(corner.y(), size.height(), area.top(), area.height())};
}

} // namespace ostrevi
