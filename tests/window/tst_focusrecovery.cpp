// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "window/focusrecovery.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <xcb/xcb.h>

using ostrevi::FocusRecovery;

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* programs()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootOf(xcb_connection_t* x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

// A round trip: the server has handled all that was sent before, and what it sent back before
// the reply has arrived.
void roundTrip(xcb_connection_t* x)
{
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

// The part of a window manager's the test plays, on a connection of its own: saying which window
// it holds active, and hearing the requests to make one active.
class WindowManager {
public:
    WindowManager()
        : x(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        const char name[] = "_NET_ACTIVE_WINDOW";
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(x.get(), xcb_intern_atom(x.get(), 0, std::strlen(name), name),
                                  nullptr),
            &std::free);
        activeWindow = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x.get(), rootOf(x.get()), XCB_CW_EVENT_MASK, &mask);
        roundTrip(x.get());
    }

    void holdActive(xcb_window_t window)
    {
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, rootOf(x.get()), activeWindow,
                            XCB_ATOM_WINDOW, 32, 1, &window);
        roundTrip(x.get());
    }

    // How many times the window has been asked to be made active.
    int activationsAskedFor(xcb_window_t window)
    {
        roundTrip(x.get());
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_queued_event(x.get()),
                                                      &std::free}) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            asked += (event->response_type & ~0x80) == XCB_CLIENT_MESSAGE &&
                     message->type == activeWindow && message->window == window;
        }
        return asked;
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    int asked = 0;
};

// Counts the X11 events of a kind the program is given: the recovery hears each in the same
// dispatch, so once the test sees one counted, the recovery has had it too.
class Heard : public QAbstractNativeEventFilter {
public:
    explicit Heard(std::function<bool(const xcb_generic_event_t*)> kind)
        : kind(std::move(kind))
    {
        qApp->installNativeEventFilter(this);
    }
    ~Heard() override { qApp->removeNativeEventFilter(this); }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;

    int count = 0;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        count += eventType == "xcb_generic_event_t" &&
                 kind(static_cast<const xcb_generic_event_t*>(message));
        return false;
    }

private:
    std::function<bool(const xcb_generic_event_t*)> kind;
};

bool focusInByPointer(const xcb_generic_event_t* event)
{
    return (event->response_type & ~0x80) == XCB_FOCUS_IN &&
           reinterpret_cast<const xcb_focus_in_event_t*>(event)->detail ==
               XCB_NOTIFY_DETAIL_POINTER;
}

bool propertyChange(const xcb_generic_event_t* event)
{
    return (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY;
}

} // namespace

// X's focus gone from the window to PointerRoot with the pointer in the window, as openbox was
// seen to leave it: the window asks the window manager for the keyboard back, only while the
// window manager holds it active, as the keyboard goes or once the window manager comes to.
class TstFocusRecovery : public QObject {
    Q_OBJECT

private slots:
    void asksBackOnlyWhatTheWindowManagerHoldsActive_data();
    void asksBackOnlyWhatTheWindowManagerHoldsActive();
};

void TstFocusRecovery::asksBackOnlyWhatTheWindowManagerHoldsActive_data()
{
    // Which the window manager holds active as the keyboard goes, and after.
    QTest::addColumn<bool>("heldActive");
    QTest::addColumn<bool>("heldActiveLater");
    QTest::newRow("held active") << true << true;
    QTest::newRow("held active late") << false << true;
    QTest::newRow("another held active") << false << false;
}

void TstFocusRecovery::asksBackOnlyWhatTheWindowManagerHoldsActive()
{
    QFETCH(bool, heldActive);
    QFETCH(bool, heldActiveLater);
    WindowManager manager;
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    new FocusRecovery(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto id = static_cast<xcb_window_t>(window.winId());

    // The window has the keyboard; X tells the windows under the pointer as its focus goes from
    // there to PointerRoot.
    xcb_warp_pointer(programs(), XCB_NONE, rootOf(programs()), 0, 0, 0, 0, 250, 200);
    xcb_set_input_focus(programs(), XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(programs());
    QTRY_VERIFY(window.isActiveWindow());
    // Said while the window has the keyboard, which asks for nothing.
    {
        const Heard changes(propertyChange);
        manager.holdActive(heldActive ? id : rootOf(programs()));
        QTRY_VERIFY(changes.count > 0);
    }
    const Heard focusIns(focusInByPointer);
    xcb_set_input_focus(programs(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_flush(programs());
    QTRY_VERIFY(focusIns.count > 0);

    roundTrip(programs());
    QCOMPARE(manager.activationsAskedFor(id), heldActive ? 1 : 0);
    if (heldActiveLater && !heldActive) {
        manager.holdActive(id);
        QTRY_COMPARE(manager.activationsAskedFor(id), 1);
    }
}

QTEST_MAIN(TstFocusRecovery)
#include "tst_focusrecovery.moc"
