// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// The X11 requests the program makes once Qt runs on X11: the things Qt has no call for, done
// on the connection of Qt's own X11 platform with libxcb (the check for a display before Qt
// starts, platform/display.h, opens one of its own). Off X11 there is no connection, and each
// finds nothing and does nothing. The GUI thread's alone, like the connection.
#include <QByteArray>
#include <QRect>
#include <QtGlobal>

#include <initializer_list>
#include <optional>

namespace ostrevi::x11 {

// Whether the program runs on X11, on an X server of its own or through Xwayland.
bool available();

// The window the window manager says has the keyboard (_NET_ACTIVE_WINDOW): one of those it
// manages, where it lists them (_NET_CLIENT_LIST), and 0 when it names none of them, as it does
// while a native Wayland window has it; where it lists none, whatever it names.
quint32 activeWindow();

// Where the window is on the screen, in the X server's pixels, inside any frame; nothing when
// it is gone.
std::optional<QRect> geometry(quint32 window);

// The name the window manager gives itself (_NET_WM_NAME of its _NET_SUPPORTING_WM_CHECK
// window): "KWin", "wlroots wm", "GNOME Shell" …; empty without one.
QByteArray windowManagerName();

enum class WindowType {
    KdeCriticalNotification, // _KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION
    Notification,            // _NET_WM_WINDOW_TYPE_NOTIFICATION
    Normal,                  // _NET_WM_WINDOW_TYPE_NORMAL
};

// Sets the window's _NET_WM_WINDOW_TYPE to these types, in order of preference: a window
// manager takes the first it knows. Before the window is first shown, when window managers
// read it.
void setWindowTypes(quint32 window, std::initializer_list<WindowType> types);

// Whether the window is one of this program's own, made by it.
bool ours(quint32 window);

// Whether the window is on screen: neither minimised nor hidden.
bool onScreen(quint32 window);

// Whether the window is fullscreen and on screen.
bool fullscreenOnScreen(quint32 window);

// Starts or stops hearing of another program's window: its end, its unmapping and the changes
// of its properties. False when it is gone, at the cost of no more than a failed request.
bool watch(quint32 window, bool on);

// What a native event of Qt's (of eventType, as nativeEventFilter is given it) heard through
// watch says of the window.
enum class Change {
    None,
    Gone,  // destroyed or unmapped
    State, // a change of its state: fullscreen, hidden, minimised
};
Change changeOf(const QByteArray& eventType, const void* event, quint32 window);

// Ties window, already shown, to another (its WM_TRANSIENT_FOR), which Qt writes only as it
// maps a dialog.
void setTransientFor(quint32 window, quint32 other);
// Undoes the tie of window to another (its WM_TRANSIENT_FOR), which Qt writes as it maps a
// dialog but does not take back when the dialog loses its transient parent.
void dropTransientFor(quint32 window);

// Asks the window manager to list window in the task list again (to drop its
// _NET_WM_STATE_SKIP_TASKBAR), which some put on a transient and keep when it is one no more.
void listInTaskList(quint32 window);

// Whether a native event is a change of window's WM_STATE that leaves it an icon, as the property
// reads when the event is handled: ICCCM's IconicState, which is what minimised is in the words of
// the older standard.
bool iconified(const QByteArray& eventType, const void* event, quint32 window);

// Whether a native event is the window's being placed or sized by the X server or the window
// manager (a ConfigureNotify, real or synthetic).
bool configured(const QByteArray& eventType, const void* event, quint32 window);
// Whether a native event is the window manager's having taken window on: a change of its
// WM_STATE to NormalState or IconicState, which it writes once it has read the window's hints.
// A window manager that frames its windows maps a window into its frame before that.
bool takenOn(const QByteArray& eventType, const void* event, quint32 window);
// Whether a native event tells window it has the keyboard only because the pointer is in it: a
// FocusIn of detail NotifyPointer, which X sends while its focus is at PointerRoot or the root,
// and which Qt does not take as the window's having the keyboard.
bool focusedByPointer(const QByteArray& eventType, const void* event, quint32 window);

// Whether a native event is a change of the window the window manager says has the keyboard.
bool activeWindowChanged(const QByteArray& eventType, const void* event);

// Whether a native event is a change of the order the window manager says it stacks its
// windows in.
bool stackingChanged(const QByteArray& eventType, const void* event);
// Whether the X server has upper stacked above lower, as the window manager stacked their
// frames (the EWMH's list of the stacking is not always in the order of the screen: awesome's
// leaves out the layers); false where either is gone.
bool stackedAbove(quint32 upper, quint32 lower);

// Whether X's keyboard focus is on no window of a program's: at PointerRoot, on the root or
// nowhere.
bool keyboardAtTheRoot();

// Asks the window manager to show an iconified window again, the ICCCM way: by mapping it.
void deiconify(quint32 window);

// The window of a running program among those the window manager keeps (by _NET_WM_PID in
// _NET_CLIENT_LIST); 0 when there is none, without a window manager too.
quint32 windowOfProcess(qint64 pid);

// Asks the window manager to bring window forward with the keyboard, as a task bar does when
// the user picks it.
void activate(quint32 window);

// Asks the desktop for the user's attention to window, or ends the asking: the urgency of its
// WM_HINTS and its _NET_WM_STATE_DEMANDS_ATTENTION, which task bars mark. Before the window is
// first mapped too, where only EWMH's is asked for; the urgency waits until the window manager
// has taken the window on.
void demandAttention(quint32 window, bool on);

// The settings the desktop's XSettings manager publishes for screen 0, as its property holds
// them; empty without a manager.
QByteArray xsettings();

} // namespace ostrevi::x11
