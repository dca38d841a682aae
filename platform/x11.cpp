// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/x11.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace ostrevi::x11 {

namespace {

// A reply or an error of libxcb's, which the caller frees.
template <typename T> std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return {reply, &std::free};
}

// Qt's connection to the X server; null on any other platform, and before there is a
// QGuiApplication.
xcb_connection_t* connection()
{
    const auto* app =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

xcb_window_t root(xcb_connection_t* x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

// Every atom the program asks about, by its name in X11. An Atom is one of them, named so in
// the code and checked against this list as the program is compiled: a name not here is an
// error, and there is no second list to pair it with.
constexpr std::array atomNames{
    "WM_STATE",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_PID",
    "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_DEMANDS_ATTENTION",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_WINDOW_TYPE",
    "_KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_XSETTINGS_S0",
    "_XSETTINGS_SETTINGS",
};

class Atom {
public:
    // Implicit: an atom is written as its name.
    consteval Atom(const char* name)
        : index(indexOf(name))
    {}

    std::size_t index;

private:
    static consteval std::size_t indexOf(std::string_view name)
    {
        const auto* found = std::ranges::find(atomNames, name);
        if (found == atomNames.end()) {
            throw "an atom the program does not intern";
        }
        return static_cast<std::size_t>(found - atomNames.begin());
    }
};

// Every atom the program asks about, interned together in one round trip the first time one
// is needed on a connection, and kept for as long as that connection is Qt's. Never filled
// without one, so that a call made before there is a connection leaves nothing unknown.
class Atoms {
public:
    quint32 operator()(xcb_connection_t* x, Atom name)
    {
        if (x != filledFor) {
            fill(x);
        }
        return values[name.index];
    }

private:
    void fill(xcb_connection_t* x)
    {
        std::array<xcb_intern_atom_cookie_t, atomNames.size()> cookies{};
        for (std::size_t i = 0; i < atomNames.size(); ++i) {
            cookies[i] = xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(atomNames[i])),
                                         atomNames[i]);
        }
        for (std::size_t i = 0; i < atomNames.size(); ++i) {
            const auto reply = owned(xcb_intern_atom_reply(x, cookies[i], nullptr));
            values[i] = reply ? reply->atom : quint32{XCB_ATOM_NONE};
        }
        filledFor = x;
    }

    xcb_connection_t* filledFor = nullptr;
    std::array<quint32, atomNames.size()> values{};
};

quint32 atom(xcb_connection_t* x, Atom name)
{
    static Atoms atoms;
    return atoms(x, name);
}

// A property of 32-bit items (windows, atoms, cardinals), asked for and not yet read, so that
// several can share one round trip.
class Property {
public:
    Property(xcb_connection_t* x, quint32 window, quint32 name)
        : x(x)
        , cookie(xcb_get_property(x, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024))
    {}

    // Its items; none when the window has no such property, or is gone. Read once.
    std::vector<quint32> values() const
    {
        const auto reply = owned(xcb_get_property_reply(x, cookie, nullptr));
        if (!reply || reply->format != 32) {
            return {};
        }
        const auto* first = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        // The length is a byte count, never negative: said so, GCC 12 sees no negative span.
        const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
        return {first, first + count};
    }

private:
    xcb_connection_t* x;
    xcb_get_property_cookie_t cookie;
};

bool contains(const std::vector<quint32>& values, quint32 value)
{
    return std::ranges::find(values, value) != values.end();
}

bool iconicState(const std::vector<quint32>& wmState)
{
    constexpr quint32 iconic = 3;
    return !wmState.empty() && wmState.front() == iconic;
}

// A window manager has the window, shown or minimised: it writes WM_STATE as it takes a window
// on, and withdraws it or deletes it as it lets the window go.
bool managedState(const std::vector<quint32>& wmState)
{
    constexpr quint32 withdrawn = 0;
    return !wmState.empty() && wmState.front() != withdrawn;
}

const xcb_generic_event_t* xcbEvent(const QByteArray& eventType, const void* event)
{
    return eventType == "xcb_generic_event_t" ? static_cast<const xcb_generic_event_t*>(event)
                                              : nullptr;
}

// An EWMH request about window, sent to the root as the standard has it, where the window
// manager takes it.
void askTheWindowManager(xcb_connection_t* x, quint32 window, quint32 type,
                         std::initializer_list<quint32> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::ranges::copy(data, message.data.data32);
    xcb_send_event(x, 0, root(x),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

int typeOf(const xcb_generic_event_t* event)
{
    // The top bit only says that another client sent it.
    return event->response_type & ~0x80;
}

// The window's WM_STATE as it reads now, where the event is a change of it.
std::optional<std::vector<quint32>> changedWmState(const QByteArray& eventType, const void* event,
                                                   quint32 window)
{
    const xcb_generic_event_t* generic = xcbEvent(eventType, event);
    xcb_connection_t* x = connection();
    if (!generic || !x || typeOf(generic) != XCB_PROPERTY_NOTIFY) {
        return std::nullopt;
    }
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(generic);
    if (change->window != window || change->atom != atom(x, "WM_STATE") ||
        change->state != XCB_PROPERTY_NEW_VALUE) {
        return std::nullopt;
    }
    return Property(x, window, atom(x, "WM_STATE")).values();
}

// Whether a native event is a change of one of the root's properties, where window managers
// write what they say of all their windows.
bool rootPropertyChanged(const QByteArray& eventType, const void* event, Atom name)
{
    const xcb_generic_event_t* generic = xcbEvent(eventType, event);
    xcb_connection_t* x = connection();
    if (!generic || !x || typeOf(generic) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(generic);
    return change->window == root(x) && change->atom == atom(x, name);
}

} // namespace

bool available()
{
    return connection() != nullptr;
}

quint32 activeWindow()
{
    xcb_connection_t* x = connection();
    if (!x) {
        return XCB_WINDOW_NONE;
    }
    const Property active(x, root(x), atom(x, "_NET_ACTIVE_WINDOW"));
    const Property clients(x, root(x), atom(x, "_NET_CLIENT_LIST"));
    const auto named = active.values();
    if (named.empty()) {
        return XCB_WINDOW_NONE;
    }
    // While a native Wayland window has the keyboard, mutter 48 names a window of its own there,
    // which it does not manage: no window in use, as other window managers say it with none.
    const auto managed = clients.values();
    return managed.empty() || contains(managed, named.front()) ? named.front()
                                                               : quint32{XCB_WINDOW_NONE};
}

std::optional<QRect> geometry(quint32 window)
{
    xcb_connection_t* x = connection();
    if (!x || window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    // Both asked at once: one round trip.
    const auto size = xcb_get_geometry(x, window);
    const auto place = xcb_translate_coordinates(x, window, root(x), 0, 0);
    const auto sized = owned(xcb_get_geometry_reply(x, size, nullptr));
    const auto placed = owned(xcb_translate_coordinates_reply(x, place, nullptr));
    if (!sized || !placed) {
        return std::nullopt;
    }
    return QRect(placed->dst_x, placed->dst_y, sized->width, sized->height);
}

QByteArray windowManagerName()
{
    xcb_connection_t* x = connection();
    if (!x) {
        return {};
    }
    const auto check = Property(x, root(x), atom(x, "_NET_SUPPORTING_WM_CHECK")).values();
    if (check.empty()) {
        return {};
    }
    const auto reply =
        owned(xcb_get_property_reply(x,
                                     xcb_get_property(x, 0, check.front(), atom(x, "_NET_WM_NAME"),
                                                      atom(x, "UTF8_STRING"), 0, 256),
                                     nullptr));
    if (!reply || reply->format != 8) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get())};
}

void setWindowTypes(quint32 window, std::initializer_list<WindowType> types)
{
    xcb_connection_t* x = connection();
    if (!x) {
        return;
    }
    std::vector<quint32> atoms;
    for (const WindowType type : types) {
        switch (type) {
        case WindowType::KdeCriticalNotification:
            atoms.push_back(atom(x, "_KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION"));
            break;
        case WindowType::Notification:
            atoms.push_back(atom(x, "_NET_WM_WINDOW_TYPE_NOTIFICATION"));
            break;
        case WindowType::Normal:
            atoms.push_back(atom(x, "_NET_WM_WINDOW_TYPE_NORMAL"));
            break;
        }
    }
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, atom(x, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(x);
}

bool ours(quint32 window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    // Not the other programs' windows Qt holds to tie one of this program's to.
    return std::ranges::any_of(windows, [window](const QWindow* mine) {
        return mine->handle() && mine->type() != Qt::ForeignWindow && mine->winId() == window;
    });
}

namespace {

struct Shown {
    bool onScreen = false;
    bool fullscreen = false;
};

// Both state properties in one round trip.
Shown shown(quint32 window)
{
    xcb_connection_t* x = connection();
    if (!x || window == XCB_WINDOW_NONE) {
        return {};
    }
    const Property netWmState(x, window, atom(x, "_NET_WM_STATE"));
    const Property wmState(x, window, atom(x, "WM_STATE"));
    const auto states = netWmState.values();
    const bool onScreen =
        !contains(states, atom(x, "_NET_WM_STATE_HIDDEN")) && !iconicState(wmState.values());
    return {.onScreen = onScreen,
            .fullscreen = onScreen && contains(states, atom(x, "_NET_WM_STATE_FULLSCREEN"))};
}

} // namespace

bool onScreen(quint32 window)
{
    return shown(window).onScreen;
}

bool fullscreenOnScreen(quint32 window)
{
    return shown(window).fullscreen;
}

bool watch(quint32 window, bool on)
{
    xcb_connection_t* x = connection();
    if (!x) {
        return false;
    }
    const quint32 events =
        on ? quint32{XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE} : 0;
    return !owned(xcb_request_check(
        x, xcb_change_window_attributes_checked(x, window, XCB_CW_EVENT_MASK, &events)));
}

Change changeOf(const QByteArray& eventType, const void* event, quint32 window)
{
    const xcb_generic_event_t* generic = xcbEvent(eventType, event);
    xcb_connection_t* x = connection();
    if (!generic || !x) {
        return Change::None;
    }
    switch (typeOf(generic)) {
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t*>(generic)->window == window
                   ? Change::Gone
                   : Change::None;
    case XCB_UNMAP_NOTIFY:
        return reinterpret_cast<const xcb_unmap_notify_event_t*>(generic)->window == window
                   ? Change::Gone
                   : Change::None;
    case XCB_PROPERTY_NOTIFY: {
        // Only the two properties that hold its state; the others (a terminal's title, say,
        // which may change all the time) are not worth a look.
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(generic);
        return change->window == window && (change->atom == atom(x, "_NET_WM_STATE") ||
                                            change->atom == atom(x, "WM_STATE"))
                   ? Change::State
                   : Change::None;
    }
    default:
        return Change::None;
    }
}

void setTransientFor(quint32 window, quint32 other)
{
    if (xcb_connection_t* x = connection()) {
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &other);
        xcb_flush(x);
    }
}

void dropTransientFor(quint32 window)
{
    if (xcb_connection_t* x = connection()) {
        xcb_delete_property(x, window, XCB_ATOM_WM_TRANSIENT_FOR);
        xcb_flush(x);
    }
}

bool iconified(const QByteArray& eventType, const void* event, quint32 window)
{
    const auto wmState = changedWmState(eventType, event, window);
    return wmState && iconicState(*wmState);
}

bool takenOn(const QByteArray& eventType, const void* event, quint32 window)
{
    const auto wmState = changedWmState(eventType, event, window);
    return wmState && managedState(*wmState);
}

bool configured(const QByteArray& eventType, const void* event, quint32 window)
{
    const xcb_generic_event_t* generic = xcbEvent(eventType, event);
    return generic && typeOf(generic) == XCB_CONFIGURE_NOTIFY &&
           reinterpret_cast<const xcb_configure_notify_event_t*>(generic)->window == window;
}

bool focusedByPointer(const QByteArray& eventType, const void* event, quint32 window)
{
    const xcb_generic_event_t* generic = xcbEvent(eventType, event);
    if (!generic || typeOf(generic) != XCB_FOCUS_IN) {
        return false;
    }
    const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(generic);
    return focus->event == window && focus->detail == XCB_NOTIFY_DETAIL_POINTER;
}

bool activeWindowChanged(const QByteArray& eventType, const void* event)
{
    return rootPropertyChanged(eventType, event, "_NET_ACTIVE_WINDOW");
}

bool stackingChanged(const QByteArray& eventType, const void* event)
{
    return rootPropertyChanged(eventType, event, "_NET_CLIENT_LIST_STACKING");
}

bool stackedAbove(quint32 upper, quint32 lower)
{
    xcb_connection_t* x = connection();
    if (!x) {
        return false;
    }
    // The window among the root's children that holds it: its frame, where the window manager
    // frames it.
    const auto topLevel = [x](xcb_window_t window) -> xcb_window_t {
        while (window != XCB_WINDOW_NONE) {
            const auto tree = owned(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
            if (!tree) {
                return XCB_WINDOW_NONE;
            }
            if (tree->parent == tree->root) {
                return window;
            }
            window = tree->parent;
        }
        return XCB_WINDOW_NONE;
    };
    const xcb_window_t above = topLevel(upper);
    const xcb_window_t below = topLevel(lower);
    const auto tree = owned(xcb_query_tree_reply(x, xcb_query_tree(x, root(x)), nullptr));
    if (!tree || above == XCB_WINDOW_NONE || below == XCB_WINDOW_NONE || above == below) {
        return false;
    }
    // Bottom to top.
    const std::span children(xcb_query_tree_children(tree.get()),
                             static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())));
    const auto top = std::ranges::find(children, above);
    // One no longer there is found past the end, above none.
    return top != children.end() && std::ranges::find(children, below) < top;
}

bool keyboardAtTheRoot()
{
    xcb_connection_t* x = connection();
    if (!x) {
        return false;
    }
    const auto focus = owned(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    return focus && (focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == XCB_NONE ||
                     focus->focus == root(x));
}

void deiconify(quint32 window)
{
    if (xcb_connection_t* x = connection()) {
        xcb_map_window(x, window);
        xcb_flush(x);
    }
}

quint32 windowOfProcess(qint64 pid)
{
    xcb_connection_t* x = connection();
    if (!x) {
        return XCB_WINDOW_NONE;
    }
    const auto windows = Property(x, root(x), atom(x, "_NET_CLIENT_LIST")).values();
    // All asked for at once: one round trip, however many windows the desktop has.
    std::vector<Property> owners;
    owners.reserve(windows.size());
    for (const quint32 window : windows) {
        owners.emplace_back(x, window, atom(x, "_NET_WM_PID"));
    }
    quint32 found = XCB_WINDOW_NONE;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Every reply is read, so that none is left waiting in libxcb's queue.
        const auto owner = owners[i].values();
        if (found == XCB_WINDOW_NONE && !owner.empty() && std::cmp_equal(owner.front(), pid)) {
            found = windows[i];
        }
    }
    return found;
}

void listInTaskList(quint32 window)
{
    if (xcb_connection_t* x = connection()) {
        constexpr quint32 remove = 0;
        constexpr quint32 fromAnApplication = 1;
        askTheWindowManager(x, window, atom(x, "_NET_WM_STATE"),
                            {remove, atom(x, "_NET_WM_STATE_SKIP_TASKBAR"), 0, fromAnApplication});
    }
}

void activate(quint32 window)
{
    if (xcb_connection_t* x = connection()) {
        constexpr quint32 fromATaskBar = 2;
        askTheWindowManager(x, window, atom(x, "_NET_ACTIVE_WINDOW"), {fromATaskBar});
    }
}

void demandAttention(quint32 window, bool on)
{
    xcb_connection_t* x = connection();
    if (!x) {
        return;
    }
    // Both asked for at once: one round trip, as this runs again each time the window is placed.
    const xcb_get_window_attributes_cookie_t mapping = xcb_get_window_attributes(x, window);
    const Property wmStateProperty(x, window, atom(x, "WM_STATE"));
    const auto attributes = owned(xcb_get_window_attributes_reply(x, mapping, nullptr));
    const bool managed = managedState(wmStateProperty.values());
    const quint32 demands = atom(x, "_NET_WM_STATE_DEMANDS_ATTENTION");

    // EWMH's, before the window is first mapped: written where the window manager reads it as
    // it takes the window on, and where Qt keeps it as it maps the window. Written while the
    // window manager has it, it would put back what the window manager had just taken off:
    // kwin's hidden state, on a reminder it had minimised and was showing again.
    if (!managed && (!attributes || attributes->map_state == XCB_MAP_STATE_UNMAPPED)) {
        std::vector<quint32> states = Property(x, window, atom(x, "_NET_WM_STATE")).values();
        std::erase(states, demands);
        if (on) {
            states.push_back(demands);
        }
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, atom(x, "_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, static_cast<uint32_t>(states.size()), states.data());
    } else {
        // Once the window manager has it, asked of it, minimised and unmapped too.
        constexpr quint32 add = 1;
        constexpr quint32 remove = 0;
        constexpr quint32 fromAnApplication = 1;
        askTheWindowManager(x, window, atom(x, "_NET_WM_STATE"),
                            {on ? add : remove, demands, 0, fromAnApplication});
    }

    // ICCCM's urgency: the flags word of WM_HINTS, read back first, keeping what others set
    // there. Set only once the window manager has written the window's WM_STATE, which it does
    // when it has read the window's hints: a window manager that frames its windows maps a
    // window into its frame before that, and awesome, finding a window urgent while it takes it
    // on, drops the stacking the window asks for and raises the window the keyboard is handed
    // back to over the reminder. Taken off wherever it is set.
    constexpr quint32 urgency = 1U << 8;
    constexpr std::size_t hintsLength = 9;
    std::vector<quint32> hints = Property(x, window, XCB_ATOM_WM_HINTS).values();
    const bool urgent = !hints.empty() && (hints.front() & urgency) != 0;
    if (on ? managed : urgent) {
        hints.resize(std::max(hints.size(), hintsLength));
        hints[0] = on ? hints[0] | urgency : hints[0] & ~urgency;
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                            32, static_cast<uint32_t>(hints.size()), hints.data());
    }
    xcb_flush(x);
}

QByteArray xsettings()
{
    xcb_connection_t* x = connection();
    if (!x) {
        return {};
    }
    const auto owner = owned(xcb_get_selection_owner_reply(
        x, xcb_get_selection_owner(x, atom(x, "_XSETTINGS_S0")), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        return {};
    }
    // A few kilobytes on any desktop; a mebibyte is more than any manager would publish. The
    // request counts its length in 32-bit units: 2^18 of them.
    constexpr uint32_t longest = 1U << 18;
    const auto reply = owned(
        xcb_get_property_reply(x,
                               xcb_get_property(x, 0, owner->owner, atom(x, "_XSETTINGS_SETTINGS"),
                                                atom(x, "_XSETTINGS_SETTINGS"), 0, longest),
                               nullptr));
    if (!reply || reply->format != 8) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get())};
}

} // namespace ostrevi::x11
