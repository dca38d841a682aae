// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/transienttie.h"

#include "platform/x11.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace ostrevi {

namespace {

bool contains(const std::vector<quint32>& values, quint32 value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Whether the window is fullscreen and on screen: neither minimised nor hidden.
bool fullscreenOnScreen(quint32 window)
{
    const auto states = x11::property(window, x11::atom("_NET_WM_STATE"));
    return contains(states, x11::atom("_NET_WM_STATE_FULLSCREEN")) &&
           !contains(states, x11::atom("_NET_WM_STATE_HIDDEN")) && !x11::iconic(window);
}

// Whether a property change can tell that the window left fullscreen or the screen; the
// others (a terminal's title, say, which may change all the time) are not worth a look.
bool aboutItsState(const xcb_property_notify_event_t* change)
{
    static const quint32 netWmState = x11::atom("_NET_WM_STATE");
    static const quint32 wmState = x11::atom("WM_STATE");
    return change->atom == netWmState || change->atom == wmState;
}

// Checked, so that a window gone in the meantime costs no more than a failed request.
bool watch(quint32 window, quint32 events)
{
    xcb_connection_t* x = x11::connection();
    return !std::unique_ptr<xcb_generic_error_t, decltype(&std::free)>(
        xcb_request_check(
            x, xcb_change_window_attributes_checked(x, window, XCB_CW_EVENT_MASK, &events)),
        &std::free);
}

} // namespace

TransientTie::TransientTie(QWidget* window)
    : window(window)
{
    const auto active = x11::property(x11::root(), x11::atom("_NET_ACTIVE_WINDOW"));
    if (active.empty() || active.front() == XCB_WINDOW_NONE || x11::ours(active.front()) ||
        !fullscreenOnScreen(active.front()) ||
        !watch(active.front(), XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        return;
    }
    // Qt writes the tie (WM_TRANSIENT_FOR) as it maps a window, for a dialog only.
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    window->winId();
    other.reset(QWindow::fromWinId(active.front()));
    window->windowHandle()->setTransientParent(other.get());
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TransientTie::~TransientTie()
{
    untie();
}

bool TransientTie::nativeEventFilter(const QByteArray& eventType, void* message,
                                     qintptr* /*result*/)
{
    if (!other || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto id = static_cast<xcb_window_t>(other->winId());
    switch (event->response_type & ~0x80) {
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == id) {
            untie();
        }
        break;
    case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == id) {
            untie();
        }
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window == id && aboutItsState(change) && !fullscreenOnScreen(id)) {
            untie();
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void TransientTie::untie()
{
    if (!other) {
        return;
    }
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t* x = x11::connection()) {
        watch(static_cast<quint32>(other->winId()), 0);
        xcb_delete_property(x, static_cast<xcb_window_t>(window->winId()),
                            XCB_ATOM_WM_TRANSIENT_FOR);
        xcb_flush(x);
    }
    window->windowHandle()->setTransientParent(nullptr);
    other.reset();
}

} // namespace ostrevi
