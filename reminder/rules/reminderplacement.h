// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// How a reminder comes in front of the window the user works in, and where it goes: decided
// from plain facts about the desktop, so that every desktop's case is one row of a table. The
// dialog gathers the facts and applies the answer (reminder/reminderdialog.h).
#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace ostrevi {

// How the program reaches the screen.
enum class Session {
    X11,      // an X server, under an X11 window manager
    Xwayland, // an X11 client of a Wayland desktop's Xwayland
    Wayland,  // Qt's own Wayland platform, where no window may place itself or stay in front
};

// What is known of the window that has the keyboard.
enum class WindowInUse {
    Unknown,    // none is named: X11 names none while a native Wayland window has it
    Window,     // an X11 window, or one of this program's own
    Fullscreen, // another program's X11 window, fullscreen and on screen
};

enum class Standing {
    // An ordinary window that asks to stay on top.
    AsAnyWindow,
    // The transient of the fullscreen window in use: window managers keep a focused fullscreen
    // window above those that only ask to stay on top, but stack its transients over it.
    TiedToTheFullscreenWindow,
    // kwin's type for what it draws over an active fullscreen window, native Wayland ones too,
    // without a frame and without taking the keyboard.
    KdeCriticalNotification,
    // A window the window manager does not manage, which sway draws over a fullscreen native
    // Wayland one; it has no frame and places itself.
    OutsideTheWindowManager,
};

// windowManager: the name it gives itself on X11 ("KWin", "wlroots wm" …), empty without one.
Standing standingFor(Session session, const QByteArray& windowManager, WindowInUse inUse);

// A screen as Qt measures it, and as the display server does: its corner is the same in both,
// and its size scale times as large in the server's pixels.
struct ScreenArea {
    QRect geometry;
    // Less the desktop's panels.
    QRect available;
    qreal scale = 1.0;
};

// Where a reminder is aimed: one of the screens, and the point it is centred on there.
struct Aim {
    qsizetype screen = 0;
    QPoint centre;

    friend bool operator==(const Aim&, const Aim&) = default;
};

// The screen of the window in use, where the user looks, when that is another than the main
// window's: its centre. Otherwise, or with no window in use known, over the main window, on
// the screen most of it is on. inUse is in the display server's pixels, mainFrame in Qt's;
// nothing without a screen.
std::optional<Aim> aimFor(const QList<ScreenArea>& screens, std::optional<QRect> inUse,
                          QRect mainFrame);

// The top-left corner of a window of size centred at centre, moved as little as it takes to
// lie whole within area; where it is larger than area, at area's own corner on that side.
QPoint placedWithin(QRect area, QPoint centre, QSize size);

} // namespace ostrevi
