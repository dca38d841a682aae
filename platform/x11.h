// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// The few things of X11 that Qt has no call for, done on the connection of Qt's own X11
// platform with libxcb. Off X11 there is no connection, and each finds nothing.
#include <QtGlobal>

#include <vector>

struct xcb_connection_t;

namespace ostrevi::x11 {

// Qt's connection to the X server; null on any other platform.
xcb_connection_t* connection();

quint32 atom(const char* name);
quint32 root();

// A property of 32-bit items (windows, atoms, cardinals); empty when the window has none.
std::vector<quint32> property(quint32 window, quint32 name);

// Whether the window is one of this program's own.
bool ours(quint32 window);

// Sends an EWMH request about window to the window manager, as pagers and task bars do.
void request(quint32 window, quint32 type, const std::vector<quint32>& data);

// Whether the window manager keeps window as an icon: ICCCM's IconicState in its WM_STATE,
// which is what minimised is in the words of the older standard.
bool iconic(quint32 window);

// Whether event is a change of window's WM_STATE that leaves it an icon, as the property reads
// when the event is handled.
bool iconified(const void* event, quint32 window);

// Asks the window manager to show an iconified window again, the ICCCM way: by mapping it.
void deiconify(quint32 window);

} // namespace ostrevi::x11
