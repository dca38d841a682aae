// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/x11.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

using namespace Qt::Literals::StringLiterals;
namespace x11 = ostrevi::x11;

namespace {

// What the calls found before Qt had a connection, asked in main.
struct BeforeQt {
    // The starting values are the opposite of what askedBeforeQtHadAConnection expects (false, 0,
    // false), so the test fails if main has not replaced them with the real answers.
    bool available = true;
    quint32 active = 1;
    bool iconified = true;
};
// Filled once in main, ahead of the QGuiApplication and the test object, and read from then on.
BeforeQt beforeQt;

// Takes ownership of a reply, event or error that xcb allocated with malloc, which has to go back
// through free and not delete. A null pointer passes through and is never freed, so callers can
// test the result as they would the raw pointer.
template <typename T> std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
{
    return {reply, &std::free};
}

// Makes the event by hand, so that a test can hand it straight to the call under test without
// waiting for the server to send one. It reports a new value; takenOn changes the state afterwards
// for its deletion row. Fields not set here stay zero.
xcb_property_notify_event_t propertyChange(quint32 window, quint32 name)
{
    xcb_property_notify_event_t event{};
    event.response_type = XCB_PROPERTY_NOTIFY;
    event.window = window;
    event.atom = name;
    event.state = XCB_PROPERTY_NEW_VALUE;
    return event;
}

// What asksTheWindowManager is to call in a row. Each of them should end as a client message that
// reaches the window manager.
enum class Request { Activate, ListInTaskList, DemandAttentionOfAnIconicWindow };

// How far a window manager has got with a window, as it takes it on.
enum class Stage { NotYetMapped, MappedIntoAFrame, TakenOn, Minimised };

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace that holds the types. The data tables carry both types as columns.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(Stage)

// The X11 requests against a real X server: the test plays the other programs and the window
// manager on a connection of its own, beside Qt's.
class TstX11 : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the slots by name: initTestCase runs first and cleanupTestCase last, cleanup
    // runs after each test function and each of its data rows, and a slot ending in _data fills
    // the table for the one it is named after.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void askedBeforeQtHadAConnection();
    void activeWindowAndOurs();
    void geometryOnTheScreen();
    void windowManagerName();
    void windowTypesInOrder();
    void fullscreenOnScreen_data();
    void fullscreenOnScreen();
    void changeOf_data();
    void changeOf();
    void watchAWindowGone();
    void stackedAbove_data();
    void stackedAbove();
    void stackingChanged();
    void tiedOnceShown();
    void windowOfProcess_data();
    void windowOfProcess();
    void asksTheWindowManager_data();
    void asksTheWindowManager();
    void takenOn_data();
    void takenOn();
    void urgencyOnceTakenOn_data();
    void urgencyOnceTakenOn();

private:
    quint32 atom(const char* name);
    quint32 newWindow(quint32 parent = 0, QRect at = {0, 0, 100, 100});
    void setProperty(quint32 window, quint32 name, quint32 type,
                     const std::vector<quint32>& values);
    void deleteProperty(quint32 window, quint32 name);
    std::vector<quint32> property(quint32 window, quint32 name, quint32 type);
    // Waits until the server has done everything asked on the test's connection and on Qt's,
    // so that what either asks next sees it.
    void sync();

    // Open from initTestCase to cleanupTestCase. Requests on it and on Qt's connection have no
    // order between them, which is why the helpers that write end in sync.
    xcb_connection_t* x = nullptr;
    // The parent of windows made without one, and the bearer of the properties by which a window
    // manager describes the desktop.
    xcb_window_t root = 0;
    // What newWindow has made since the last cleanup, parents ahead of their children. A test may
    // destroy one of them itself and leave it listed.
    std::vector<xcb_window_t> windows;
};

void TstX11::initTestCase()
{
    // A failure here stops the run before any test function. sync depends on it too, as it takes
    // the connection from Qt's X11 interface, which other platforms do not offer.
    QVERIFY2(x11::available(), "the test runs on X11 (QT_QPA_PLATFORM=xcb), under xvfb-run");
    x = xcb_connect(nullptr, nullptr);
    // xcb_connect does not return null when it fails but a connection in an error state, so the
    // state is what has to be asked.
    QVERIFY(!xcb_connection_has_error(x));
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

void TstX11::cleanupTestCase()
{
    xcb_disconnect(x);
}

// Leaves the root as it is with no window manager running. Tests rely on that at their start:
// activeWindowAndOurs expects 0 and windowManagerName an empty name before they set anything.
void TstX11::cleanup()
{
    for (const xcb_window_t window : windows) {
        // Destroying a frame takes its children with it, so the turn of a child, or of a window
        // the test destroyed itself, ends in an error from the server. The request is unchecked,
        // so that error merely joins the event queue with response type 0, which the loop in
        // asksTheWindowManager passes over.
        xcb_destroy_window(x, window);
    }
    windows.clear();
    for (const char* name : {"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING",
                             "_NET_SUPPORTING_WM_CHECK"}) {
        // Deleting a property that was not set is no error in X11, so this needs no record of what
        // the test wrote.
        deleteProperty(root, atom(name));
    }
    sync();
}

quint32 TstX11::atom(const char* name)
{
    // The 0 after the connection is only_if_exists: a name new to the server is given an atom
    // instead of coming back as 0. On a fresh server many of these names may not be known yet. The
    // length leaves out the terminating null, which is not part of the name.
    const auto reply = owned(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : 0;
}

quint32 TstX11::newWindow(quint32 parent, QRect at)
{
    const xcb_window_t window = xcb_generate_id(x);
    // The window has no border, so the position of a child adds up exactly with that of its
    // parent. It is not mapped either; a test that needs it mapped does so itself.
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, parent ? parent : root,
                      static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()),
                      static_cast<uint16_t>(at.width()), static_cast<uint16_t>(at.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    windows.push_back(window);
    // The calls under test ask on Qt's connection, and without this they could ask about the
    // window before the server has made it.
    sync();
    return window;
}

void TstX11::setProperty(quint32 window, quint32 name, quint32 type,
                         const std::vector<quint32>& values)
{
    // The length counts 32-bit items, not bytes. An empty list would leave a property that exists
    // with no values, which is not the same as no property; fullscreenOnScreen skips the call for
    // that reason.
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, name, type, 32,
                        static_cast<uint32_t>(values.size()), values.data());
    sync();
}

void TstX11::deleteProperty(quint32 window, quint32 name)
{
    xcb_delete_property(x, window, name);
    sync();
}

std::vector<quint32> TstX11::property(quint32 window, quint32 name, quint32 type)
{
    // Reads at most 32 units of four bytes from the start of the property, ample for the lists
    // used here. A property of another type comes back without its value, and so as an empty list.
    const auto reply = owned(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, type, 0, 32), nullptr));
    // A property that does not exist has format 0, so it ends here as an empty list, just as a
    // failed request does.
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: the nine values of WM_HINTS are 36 bytes, and 36 / 4 gives 9 again.
    // The values are copied out before the reply that holds them is freed.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

void TstX11::sync()
{
    // The focus itself does not matter, only that the request has a reply. Waiting for it sends
    // what is still buffered, and as the server takes a connection's requests in order, all
    // earlier ones are done once it arrives.
    owned(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    // And on Qt's: the server takes each connection's requests in its own order, and what the
    // calls under test asked there may still be waiting as the test reads on its own.
    xcb_connection_t* qt =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    owned(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
}

void TstX11::askedBeforeQtHadAConnection()
{
    QVERIFY(!beforeQt.available);
    QCOMPARE(beforeQt.active, 0U);
    QVERIFY(!beforeQt.iconified);
    // Asking then must not have left the atoms unknown for good.
    QWindow mine;
    // Creates the native window without showing it, so that there is an id to set properties on.
    mine.create();
    const auto id = static_cast<quint32>(mine.winId());
    // WM_STATE is the name of the property and of its type alike. The first value is the state, 3
    // for iconic, the second the icon window, here none. The same event is asked about again once
    // the state is 1 and must then give false, so the answer has to come from the property and not
    // from the event.
    setProperty(id, atom("WM_STATE"), atom("WM_STATE"), {3, 0});
    const auto event = propertyChange(id, atom("WM_STATE"));
    QVERIFY(x11::iconified("xcb_generic_event_t"_ba, &event, id));
    setProperty(id, atom("WM_STATE"), atom("WM_STATE"), {1, 0});
    QVERIFY(!x11::iconified("xcb_generic_event_t"_ba, &event, id));
}

void TstX11::activeWindowAndOurs()
{
    QWindow mine;
    mine.create();
    const auto myId = static_cast<quint32>(mine.winId());
    const quint32 other = newWindow();
    QCOMPARE(x11::activeWindow(), 0U);
    setProperty(root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, {other});
    QCOMPARE(x11::activeWindow(), other);
    QVERIFY(!x11::ours(other));
    // Another program's window stays its own when Qt holds it as a window to tie to.
    const std::unique_ptr<QWindow> tiedTo(QWindow::fromWinId(other));
    QVERIFY(!x11::ours(other));
    setProperty(root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, {myId});
    QCOMPARE(x11::activeWindow(), myId);
    QVERIFY(x11::ours(myId));
    // Named active, yet not among the windows it manages: the window manager's own (mutter's,
    // while a native Wayland window has the keyboard), which no one works in.
    const quint32 windowManagers = newWindow();
    // Up to here there was no client list, and the active window counted as named. With a list it
    // must be in it as well: myId is and stays active, windowManagers is not and gives 0.
    setProperty(root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, {other, myId});
    QCOMPARE(x11::activeWindow(), myId);
    setProperty(root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, {windowManagers});
    QCOMPARE(x11::activeWindow(), 0U);
}

void TstX11::geometryOnTheScreen()
{
    const quint32 alone = newWindow(0, {30, 40, 120, 80});
    QCOMPARE(x11::geometry(alone), QRect(30, 40, 120, 80));
    // Inside a frame, as a window manager reparents it: where it is on the screen.
    const quint32 frame = newWindow(0, {1100, 200, 300, 300});
    const quint32 framed = newWindow(frame, {5, 25, 200, 150});
    // The position is the frame's plus the window's within it: 1100 + 5 = 1105 and 200 + 25 = 225.
    // The size is the window's own, not the frame's 300 × 300.
    QCOMPARE(x11::geometry(framed), QRect(1105, 225, 200, 150));
    xcb_destroy_window(x, alone);
    // Without this, the question on Qt's connection could overtake the destruction and still find
    // the window.
    sync();
    QCOMPARE(x11::geometry(alone), std::nullopt);
}

void TstX11::windowManagerName()
{
    QCOMPARE(x11::windowManagerName(), QByteArray());
    // As a window manager says who it is: a window of its own, named, on the root.
    const quint32 check = newWindow();
    const QByteArray name = "wlroots wm";
    // The name is text, in items of 8 bits, so setProperty with its 32-bit items cannot write it.
    // No sync is needed here, as the setProperty that follows does one for both.
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        8, static_cast<uint32_t>(name.size()), name.constData());
    setProperty(root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, {check});
    QCOMPARE(x11::windowManagerName(), name);
    deleteProperty(root, atom("_NET_SUPPORTING_WM_CHECK"));
}

void TstX11::windowTypesInOrder()
{
    const quint32 window = newWindow();
    x11::setWindowTypes(window,
                        {x11::WindowType::KdeCriticalNotification, x11::WindowType::Normal});
    // setWindowTypes writes on Qt's connection while property reads on the test's, so the write
    // has to be done first.
    sync();
    const std::vector<quint32> wanted{atom("_KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION"),
                                      atom("_NET_WM_WINDOW_TYPE_NORMAL")};
    // The order counts: a window manager takes the first type in the list that it knows, so one
    // without KDE's falls back to the normal type.
    QVERIFY(property(window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM) == wanted);
}

void TstX11::fullscreenOnScreen_data()
{
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<int>("wmState"); // ICCCM's: 1 normal, 3 iconic; 0 for none at all
    // True where the fullscreen state is set and the window is neither hidden nor iconic. The
    // other column, onScreen, asks for the second half alone, so a maximised window has false and
    // true.
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("onScreen");
    const QString fullscreen = u"_NET_WM_STATE_FULLSCREEN"_s;
    QTest::newRow("fullscreen") << QStringList{fullscreen} << 0 << true << true;
    QTest::newRow("fullscreen, normal") << QStringList{fullscreen} << 1 << true << true;
    QTest::newRow("fullscreen among others")
        << QStringList{u"_NET_WM_STATE_ABOVE"_s, fullscreen} << 1 << true << true;
    QTest::newRow("fullscreen, hidden")
        << QStringList{fullscreen, u"_NET_WM_STATE_HIDDEN"_s} << 1 << false << false;
    QTest::newRow("fullscreen, iconic") << QStringList{fullscreen} << 3 << false << false;
    QTest::newRow("maximised") << QStringList{u"_NET_WM_STATE_MAXIMIZED_VERT"_s,
                                              u"_NET_WM_STATE_MAXIMIZED_HORZ"_s}
                               << 1 << false << true;
    QTest::newRow("hidden") << QStringList{u"_NET_WM_STATE_HIDDEN"_s} << 1 << false << false;
    QTest::newRow("iconic") << QStringList{} << 3 << false << false;
    // The windows here are never mapped, and this one has neither property, yet it counts as on
    // the screen: the answer rests on the two properties, and nothing set means nothing against
    // it.
    QTest::newRow("no state") << QStringList{} << 0 << false << true;
}

void TstX11::fullscreenOnScreen()
{
    QFETCH(QStringList, states);
    QFETCH(int, wmState);
    QFETCH(bool, expected);
    QFETCH(bool, onScreen);
    const quint32 window = newWindow();
    std::vector<quint32> atoms;
    for (const QString& state : states) {
        atoms.push_back(atom(state.toLatin1().constData()));
    }
    if (!atoms.empty()) {
        setProperty(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, atoms);
    }
    // A 0 leaves the property out altogether, unlike in takenOn, where 0 is written as the
    // withdrawn state.
    if (wmState != 0) {
        setProperty(window, atom("WM_STATE"), atom("WM_STATE"), {static_cast<quint32>(wmState), 0});
    }
    QCOMPARE(x11::fullscreenOnScreen(window), expected);
    QCOMPARE(x11::onScreen(window), onScreen);
}

void TstX11::changeOf_data()
{
    QTest::addColumn<QByteArray>("eventType");
    QTest::addColumn<int>("kind");         // of the event: an xcb response type
    QTest::addColumn<QString>("property"); // for a property change
    QTest::addColumn<bool>("ofTheWindow");
    QTest::addColumn<int>("expected");
    // The enum values travel as int, which needs no metatype of its own.
    const auto none = static_cast<int>(x11::Change::None);
    const auto gone = static_cast<int>(x11::Change::Gone);
    const auto state = static_cast<int>(x11::Change::State);
    const QByteArray xcb = "xcb_generic_event_t"_ba;
    QTest::newRow("destroyed") << xcb << int{XCB_DESTROY_NOTIFY} << QString() << true << gone;
    QTest::newRow("another destroyed")
        << xcb << int{XCB_DESTROY_NOTIFY} << QString() << false << none;
    QTest::newRow("unmapped") << xcb << int{XCB_UNMAP_NOTIFY} << QString() << true << gone;
    QTest::newRow("another unmapped") << xcb << int{XCB_UNMAP_NOTIFY} << QString() << false << none;
    QTest::newRow("its _NET_WM_STATE")
        << xcb << int{XCB_PROPERTY_NOTIFY} << u"_NET_WM_STATE"_s << true << state;
    QTest::newRow("its WM_STATE") << xcb << int{XCB_PROPERTY_NOTIFY} << u"WM_STATE"_s << true
                                  << state;
    QTest::newRow("its title") << xcb << int{XCB_PROPERTY_NOTIFY} << u"WM_NAME"_s << true << none;
    QTest::newRow("another's state")
        << xcb << int{XCB_PROPERTY_NOTIFY} << u"_NET_WM_STATE"_s << false << none;
    // The server sets the bit 0x80 on an event that a client sent, so 17 for a destroyed window
    // arrives as 145. It must be understood as the same kind.
    QTest::newRow("sent by a client")
        << xcb << (XCB_DESTROY_NOTIFY | 0x80) << QString() << true << gone;
    // The bytes are those of the first row and just the event type differs, so the type has to be
    // looked at before the bytes are read as an xcb event.
    QTest::newRow("no X11 event") << "windows_generic_MSG"_ba << int{XCB_DESTROY_NOTIFY}
                                  << QString() << true << none;
}

void TstX11::changeOf()
{
    QFETCH(QByteArray, eventType);
    QFETCH(int, kind);
    QFETCH(QString, property);
    QFETCH(bool, ofTheWindow);
    QFETCH(int, expected);
    // No window has this number, and none is needed: the event and the number are all that
    // changeOf has to go by here.
    const quint32 watched = 0x1234567;
    const quint32 window = ofTheWindow ? watched : watched + 1;
    // Every event is 32 bytes on the wire, whatever its kind.
    xcb_generic_event_t event{};
    // Without the mask, the event sent by a client would go to the default branch and be built as
    // a property change.
    switch (kind & ~0x80) {
    case XCB_DESTROY_NOTIFY:
        // The event also has a field named event, for the window it was reported to. That stays 0
        // here, so the match has to be made on this one.
        reinterpret_cast<xcb_destroy_notify_event_t*>(&event)->window = window;
        break;
    case XCB_UNMAP_NOTIFY:
        reinterpret_cast<xcb_unmap_notify_event_t*>(&event)->window = window;
        break;
    default:
        *reinterpret_cast<xcb_property_notify_event_t*>(&event) =
            propertyChange(window, atom(property.toLatin1().constData()));
    }
    // Set last, since propertyChange has filled in a type of its own by then, and with the 0x80
    // bit that the switch left aside.
    event.response_type = static_cast<uint8_t>(kind);
    QCOMPARE(static_cast<int>(x11::changeOf(eventType, &event, watched)), expected);
}

void TstX11::watchAWindowGone()
{
    const quint32 window = newWindow();
    QVERIFY(x11::watch(window, true));
    QVERIFY(x11::watch(window, false));
    xcb_destroy_window(x, window);
    // The window is gone already, so cleanup is left nothing to destroy.
    windows.clear();
    sync();
    QVERIFY(!x11::watch(window, true));
}

void TstX11::stackedAbove_data()
{
    // Three programs' windows, each in a frame of the window manager's made one after another,
    // so stacked in that order, bottom to top; the last has no frame. By their numbers: the one
    // asked about as upper and as lower, the one raised after (-1 for none) and the one gone.
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("lower");
    // An index into tops, the windows directly on the root, while gone is an index into programs,
    // the windows inside them.
    QTest::addColumn<int>("raised");
    QTest::addColumn<int>("gone");
    QTest::addColumn<bool>("expected");
    QTest::newRow("above") << 1 << 0 << -1 << -1 << true;
    QTest::newRow("below") << 0 << 1 << -1 << -1 << false;
    QTest::newRow("unframed, above a framed one") << 2 << 0 << -1 << -1 << true;
    // From bottom to top the order is 0, 1, 2; raising 0 makes it 1, 2, 0, so 0 is now above 2.
    // The next row asks the same the other way round.
    QTest::newRow("raised over the others") << 0 << 2 << 0 << -1 << true;
    QTest::newRow("the others, under the one raised") << 2 << 0 << 0 << -1 << false;
    QTest::newRow("itself") << 1 << 1 << -1 << -1 << false;
    QTest::newRow("the upper gone") << 1 << 0 << -1 << 1 << false;
    QTest::newRow("the lower gone") << 1 << 0 << -1 << 0 << false;
}

void TstX11::stackedAbove()
{
    QFETCH(int, upper);
    QFETCH(int, lower);
    QFETCH(int, raised);
    QFETCH(int, gone);
    QFETCH(bool, expected);
    // tops holds what the server stacks against each other, programs what is asked about. Windows
    // in different frames are not siblings, so their order is that of their frames.
    std::vector<quint32> tops;
    std::vector<quint32> programs;
    for (int i = 0; i < 2; ++i) {
        tops.push_back(newWindow(0, {10 * i, 0, 300, 300}));
        programs.push_back(newWindow(tops.back(), {5, 25, 200, 150}));
    }
    tops.push_back(newWindow(0, {20, 0, 200, 150}));
    // The third has no frame, so it is its own top and stands in both lists.
    programs.push_back(tops.back());
    if (raised >= 0) {
        const quint32 above = XCB_STACK_MODE_ABOVE;
        // Raises the frame, as raising the window inside would change its place only within that
        // frame.
        xcb_configure_window(x, tops.at(raised), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    if (gone >= 0) {
        // Destroys the program's window alone. A frame around it stays in the stack, empty, and
        // must not be taken for the window.
        xcb_destroy_window(x, programs.at(gone));
    }
    sync();
    QCOMPARE(x11::stackedAbove(programs.at(upper), programs.at(lower)), expected);
}

void TstX11::stackingChanged()
{
    const quint32 window = newWindow();
    // Nothing is written to the root: the answer depends on the window and the property that the
    // event names. The two events after this one each get one of these wrong.
    const auto stacking = propertyChange(root, atom("_NET_CLIENT_LIST_STACKING"));
    QVERIFY(x11::stackingChanged("xcb_generic_event_t"_ba, &stacking));
    const auto clients = propertyChange(root, atom("_NET_CLIENT_LIST"));
    QVERIFY(!x11::stackingChanged("xcb_generic_event_t"_ba, &clients));
    const auto onAWindow = propertyChange(window, atom("_NET_CLIENT_LIST_STACKING"));
    QVERIFY(!x11::stackingChanged("xcb_generic_event_t"_ba, &onAWindow));
}

void TstX11::tiedOnceShown()
{
    const quint32 window = newWindow();
    const quint32 other = newWindow();
    xcb_map_window(x, window);
    x11::setTransientFor(window, other);
    sync();
    QVERIFY(property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW) ==
            std::vector<quint32>{other});
    x11::dropTransientFor(window);
    sync();
    QVERIFY(property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).empty());
}

void TstX11::windowOfProcess_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("expected"); // the index of the window found; -1 for none
    QTest::newRow("the second window's") << qint64{4242} << true << 1;
    QTest::newRow("the first window's") << qint64{77} << true << 0;
    QTest::newRow("no window's") << qint64{5} << true << -1;
    // The second window still carries the process number 4242, but windows are looked for in the
    // client list, and there is none.
    QTest::newRow("no client list") << qint64{4242} << false << -1;
}

void TstX11::windowOfProcess()
{
    QFETCH(qint64, pid);
    QFETCH(bool, listed);
    QFETCH(int, expected);
    // The third window gets no process number, so the search in the row that matches none has to
    // pass over a window without one.
    const std::vector<quint32> clients{newWindow(), newWindow(), newWindow()};
    setProperty(clients[0], atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {77});
    setProperty(clients[1], atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {4242});
    if (listed) {
        setProperty(root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, clients);
    }
    QCOMPARE(x11::windowOfProcess(pid),
             expected < 0 ? 0U : clients[static_cast<std::size_t>(expected)]);
}

void TstX11::asksTheWindowManager_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("type");
    // The five 32-bit values of the message. For _NET_WM_STATE these are the action (0 removes, 1
    // adds), the state, a second state or 0, who asks (1 for an application) and an unused 0. For
    // _NET_ACTIVE_WINDOW the first is who asks, 2 standing for a task bar or pager.
    QTest::addColumn<QStringList>("data"); // atoms by name, the others as numbers

    // As a task bar asks, when the user picks the window.
    QTest::newRow("activate") << Request::Activate << u"_NET_ACTIVE_WINDOW"_s
                              << QStringList{u"2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    // Remove the state, as the application itself.
    QTest::newRow("list in the task list")
        << Request::ListInTaskList << u"_NET_WM_STATE"_s
        << QStringList{u"0"_s, u"_NET_WM_STATE_SKIP_TASKBAR"_s, u"0"_s, u"1"_s, u"0"_s};
    // Minimised, and so unmapped, the window is the window manager's still: its state is
    // asked of it, not written over what it keeps there.
    QTest::newRow("demand attention of an iconic window")
        << Request::DemandAttentionOfAnIconicWindow << u"_NET_WM_STATE"_s
        << QStringList{u"1"_s, u"_NET_WM_STATE_DEMANDS_ATTENTION"_s, u"0"_s, u"1"_s, u"0"_s};
}

void TstX11::asksTheWindowManager()
{
    QFETCH(Request, request);
    QFETCH(QString, type);
    QFETCH(QStringList, data);
    // Only one client may redirect the root's children: the window manager, played here.
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    // The request is checked because the server refuses it when another client already has this
    // mask on the root, so the test stops here if a window manager is running on the display.
    // Holding the mask is also what brings messages sent to the window manager to this connection.
    QVERIFY(!owned(xcb_request_check(
        x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &redirect))));
    const quint32 window = newWindow();
    const quint32 hidden = atom("_NET_WM_STATE_HIDDEN");
    switch (request) {
    case Request::Activate:
        x11::activate(window);
        break;
    case Request::ListInTaskList:
        x11::listInTaskList(window);
        break;
    case Request::DemandAttentionOfAnIconicWindow:
        // Together with the hidden state below, this is how a minimised window looks to others; it
        // is not mapped, as newWindow leaves it so.
        setProperty(window, atom("WM_STATE"), atom("WM_STATE"), {3, 0});
        setProperty(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, {hidden});
        x11::demandAttention(window, true);
        break;
    }
    std::optional<xcb_client_message_event_t> asked;
    pollfd wait{xcb_get_file_descriptor(x), POLLIN, 0};
    // Nothing syncs Qt's connection between the call and this wait, so the call has to send its
    // request off itself. Five seconds is the limit, and the loop ends as soon as a message has
    // come.
    for (QDeadlineTimer deadline(5000); !asked && !deadline.hasExpired();) {
        // The queue is emptied before the wait on the descriptor: xcb may have read events into it
        // already, during a sync for instance, and poll would not wake for those.
        while (auto event = owned(xcb_poll_for_event(x))) {
            // Client messages are sent by clients and so carry the 0x80 bit, which has to be
            // masked off. Other events, and errors with their type 0, are dropped.
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                asked = *reinterpret_cast<xcb_client_message_event_t*>(event.get());
            }
        }
        if (!asked) {
            poll(&wait, 1, static_cast<int>(deadline.remainingTime()));
        }
    }
    const uint32_t nothing = 0;
    // Given back before the checks, since a failing one returns from the function at once and
    // would leave the test in the window manager's place for those that follow.
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &nothing);
    sync();
    QVERIFY2(asked, "no request reached the window manager");
    QCOMPARE(asked->type, atom(type.toLatin1().constData()));
    QCOMPARE(asked->window, window);
    QCOMPARE(asked->format, uint8_t{32});
    if (request == Request::DemandAttentionOfAnIconicWindow) {
        // Still the hidden state alone: the request went out as a message and the property was not
        // written.
        QCOMPARE(property(window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM),
                 std::vector<quint32>{hidden});
    }
    for (int i = 0; i < 5; ++i) {
        bool number = false;
        // A text that reads as a number is compared as one, "1" as 1. Any other, such as
        // _NET_WM_STATE_DEMANDS_ATTENTION, fails the conversion and is looked up as an atom.
        const quint32 value = data[i].toUInt(&number);
        QCOMPARE(asked->data.data32[i], number ? value : atom(data[i].toLatin1().constData()));
    }
}

void TstX11::takenOn_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("wmState"); // ICCCM's: 0 withdrawn, 1 normal, 3 iconic
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("ofTheWindow");
    QTest::addColumn<bool>("expected");
    const QString wmState = u"WM_STATE"_s;
    QTest::newRow("normal") << wmState << 1 << false << true << true;
    QTest::newRow("iconic") << wmState << 3 << false << true << true;
    QTest::newRow("withdrawn") << wmState << 0 << false << true << false;
    // The property still reads 1 on the server here, so false can come only from the event saying
    // that it was deleted.
    QTest::newRow("deleted") << wmState << 1 << true << true << false;
    // The window asked about is in the normal state, but the event names another one, so it is no
    // news of this window.
    QTest::newRow("another window's") << wmState << 1 << false << false << false;
    QTest::newRow("another property") << u"WM_NAME"_s << 1 << false << true << false;
}

void TstX11::takenOn()
{
    QFETCH(QString, property);
    QFETCH(int, wmState);
    QFETCH(bool, deleted);
    QFETCH(bool, ofTheWindow);
    QFETCH(bool, expected);
    const quint32 window = newWindow();
    setProperty(window, atom("WM_STATE"), atom("WM_STATE"), {static_cast<quint32>(wmState), 0});
    sync();
    auto event =
        propertyChange(ofTheWindow ? window : newWindow(), atom(property.toLatin1().constData()));
    if (deleted) {
        event.state = XCB_PROPERTY_DELETE;
    }
    QCOMPARE(x11::takenOn("xcb_generic_event_t"_ba, &event, window), expected);
}

void TstX11::urgencyOnceTakenOn_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("urgent");
    QTest::newRow("not yet mapped") << Stage::NotYetMapped << false;
    // Between the two, the window manager reads the window's hints: awesome drops the layer a
    // window asks for when it finds it urgent then.
    QTest::newRow("mapped into a frame") << Stage::MappedIntoAFrame << false;
    QTest::newRow("taken on") << Stage::TakenOn << true;
    // Neither the window nor its frame is mapped here, just as in the first row. What tells the
    // two apart is WM_STATE, which is 3 here and absent there.
    QTest::newRow("minimised") << Stage::Minimised << true;
}

void TstX11::urgencyOnceTakenOn()
{
    QFETCH(Stage, stage);
    QFETCH(bool, urgent);
    const quint32 frame = newWindow();
    const quint32 window = newWindow(frame);
    // As Qt writes them: the input hint, which the urgency must leave as it is.
    constexpr quint32 input = 1;
    // The urgency bit of the flags, 256. With the input hint it makes 257, and without it the
    // flags go back to 1.
    constexpr quint32 urgency = 1U << 8;
    // Nine values, the flags first and the input setting second. The flags say which of the others
    // count, so with 1 just the input setting does.
    setProperty(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, {input, 1, 0, 0, 0, 0, 0, 0, 0});
    if (stage == Stage::MappedIntoAFrame || stage == Stage::TakenOn) {
        // Mapped inside a frame that is not mapped itself, so the window has been mapped but
        // cannot be seen yet. There is no WM_STATE at this stage.
        xcb_map_window(x, window);
    }
    if (stage == Stage::TakenOn) {
        xcb_map_window(x, frame);
    }
    if (stage == Stage::TakenOn || stage == Stage::Minimised) {
        setProperty(window, atom("WM_STATE"), atom("WM_STATE"),
                    {stage == Stage::TakenOn ? 1U : 3U, 0});
    }
    sync();
    // Gives 0 when the hints are missing, so a call that deleted them instead of changing one bit
    // would fail against the expected 1.
    const auto flags = [&] {
        const auto hints = property(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
        return hints.empty() ? 0U : hints.front();
    };
    x11::demandAttention(window, true);
    sync();
    QCOMPARE(flags(), urgent ? input | urgency : input);
    // However it came to be there, the urgency is taken off as the asking ends.
    setProperty(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                {input | urgency, 1, 0, 0, 0, 0, 0, 0, 0});
    sync();
    // Taken off at each stage, even before the window is mapped, where turning it on has no effect
    // on the hints.
    x11::demandAttention(window, false);
    sync();
    QCOMPARE(flags(), input);
}

int main(int argc, char* argv[])
{
    // Before the QGuiApplication, as a static object's initialiser would ask.
    const auto propertyNotify = propertyChange(1, 1);
    // Window 1 and atom 1 are mere placeholders: with no connection there is nothing to look them
    // up with, and the answer has to be false without trying.
    beforeQt = {x11::available(), x11::activeWindow(),
                x11::iconified("xcb_generic_event_t"_ba, &propertyNotify, 1)};
    // From here on Qt has its connection, so the three questions above cannot move below this line
    // without losing their point.
    QGuiApplication app(argc, argv);
    TstX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11.moc"
