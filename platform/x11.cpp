// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/x11.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace ostrevi::x11 {

namespace {
// A reply of libxcb's, which the caller frees.
template <typename T> std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return {reply, &std::free};
}
} // namespace

xcb_connection_t* connection()
{
    const auto* app =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

quint32 atom(const char* name)
{
    xcb_connection_t* x = connection();
    if (!x) {
        return XCB_ATOM_NONE;
    }
    const auto reply = owned(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : quint32{XCB_ATOM_NONE};
}

quint32 root()
{
    xcb_connection_t* x = connection();
    return x ? xcb_setup_roots_iterator(xcb_get_setup(x)).data->root : quint32{XCB_WINDOW_NONE};
}

std::vector<quint32> property(quint32 window, quint32 name)
{
    xcb_connection_t* x = connection();
    if (!x || window == XCB_WINDOW_NONE) {
        return {};
    }
    const auto reply = owned(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool ours(quint32 window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [window](const QWindow* mine) {
        return mine->handle() && mine->winId() == window;
    });
}

void request(quint32 window, quint32 type, const std::vector<quint32>& data)
{
    xcb_connection_t* x = connection();
    if (!x) {
        return;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 5), message.data.data32);
    xcb_send_event(x, 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

bool iconic(quint32 window)
{
    constexpr quint32 iconicState = 3;
    const auto state = property(window, atom("WM_STATE"));
    return !state.empty() && state.front() == iconicState;
}

bool iconified(const void* event, quint32 window)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* change = static_cast<const xcb_property_notify_event_t*>(event);
    static const quint32 wmState = atom("WM_STATE");
    return change->window == window && change->atom == wmState &&
           change->state == XCB_PROPERTY_NEW_VALUE && iconic(window);
}

void deiconify(quint32 window)
{
    if (xcb_connection_t* x = connection()) {
        xcb_map_window(x, window);
        xcb_flush(x);
    }
}

} // namespace ostrevi::x11
