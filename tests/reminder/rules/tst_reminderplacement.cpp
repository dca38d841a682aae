// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/rules/reminderplacement.h"

#include <QTest>

using ostrevi::Aim;
using ostrevi::ScreenArea;
using ostrevi::Session;
using ostrevi::Standing;
using ostrevi::WindowInUse;
using Screens = QList<ScreenArea>;

Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

ScreenArea screen(QRect geometry, qreal scale = 1.0)
{
    return {geometry, geometry, scale};
}

// The desktops' usual sizes: the reminder of one line, the main window with a frame.
const QSize reminder(214, 84);
const QRect left(0, 0, 1024, 768);
const QRect right(1024, 0, 1024, 768);
const QRect mainOnTheLeft(312, 150, 402, 274);

} // namespace

class TstReminderPlacement : public QObject {
    Q_OBJECT

private slots:
    void standing_data();
    void standing();
    void placement_data();
    void placement();
    void noScreenNoAim();
};

void TstReminderPlacement::standing_data()
{
    QTest::addColumn<Session>("session");
    QTest::addColumn<QByteArray>("windowManager");
    QTest::addColumn<WindowInUse>("inUse");
    QTest::addColumn<Standing>("expected");

    constexpr auto any = Standing::AsAnyWindow;
    constexpr auto tied = Standing::TiedToTheFullscreenWindow;
    constexpr auto critical = Standing::KdeCriticalNotification;
    constexpr auto outside = Standing::OutsideTheWindowManager;
    constexpr auto unknown = WindowInUse::Unknown;
    constexpr auto window = WindowInUse::Window;
    constexpr auto fullscreen = WindowInUse::Fullscreen;
    // Every X11 window manager: a fullscreen window in use is the one case that takes a tie.
    for (const QByteArray wm : {"Openbox", "Xfwm4", "Metacity", "GNOME Shell", "IceWM 3.3.1"}) {
        QTest::addRow("X11, %s, fullscreen window", wm.constData())
            << Session::X11 << wm << fullscreen << tied;
        QTest::addRow("X11, %s, window", wm.constData()) << Session::X11 << wm << window << any;
        QTest::addRow("X11, %s, none named", wm.constData())
            << Session::X11 << wm << unknown << any;
    }
    // Plasma on X11 has no native Wayland window to stand over.
    QTest::newRow("X11, KWin, none named") << Session::X11 << QByteArray("KWin") << unknown << any;
    QTest::newRow("X11, no window manager") << Session::X11 << QByteArray() << window << any;

    // On a Wayland desktop an X11 window in use is met as on X11; a native Wayland one, which
    // X11 does not name, each compositor's own way.
    for (const QByteArray wm : {"KWin", "wlroots wm", "GNOME Shell", "Mutter"}) {
        QTest::addRow("Xwayland, %s, fullscreen X11 window", wm.constData())
            << Session::Xwayland << wm << fullscreen << tied;
        QTest::addRow("Xwayland, %s, X11 window", wm.constData())
            << Session::Xwayland << wm << window << any;
    }
    QTest::newRow("Xwayland, KWin, Wayland window")
        << Session::Xwayland << QByteArray("KWin") << unknown << critical;
    QTest::newRow("Xwayland, sway, Wayland window")
        << Session::Xwayland << QByteArray("wlroots wm") << unknown << outside;
    QTest::newRow("Xwayland, GNOME Shell, Wayland window")
        << Session::Xwayland << QByteArray("GNOME Shell") << unknown << any;
    QTest::newRow("Xwayland, Mutter, Wayland window")
        << Session::Xwayland << QByteArray("Mutter") << unknown << any;
    QTest::newRow("Xwayland, unnamed, Wayland window")
        << Session::Xwayland << QByteArray() << unknown << any;
    // Qt's own Wayland platform can do nothing of the kind.
    QTest::newRow("Wayland, KWin") << Session::Wayland << QByteArray("KWin") << unknown << any;
    QTest::newRow("Wayland, sway")
        << Session::Wayland << QByteArray("wlroots wm") << unknown << any;
}

void TstReminderPlacement::standing()
{
    QFETCH(Session, session);
    QFETCH(QByteArray, windowManager);
    QFETCH(WindowInUse, inUse);
    QFETCH(Standing, expected);
    QCOMPARE(ostrevi::standingFor(session, windowManager, inUse), expected);
}

void TstReminderPlacement::placement_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<std::optional<QRect>>("inUse");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qsizetype>("screen");
    QTest::addColumn<QPoint>("topLeft");

    const std::optional<QRect> none;
    // Over the main window, centred on its centre (512, 286).
    QTest::newRow("one screen, no window in use") << Screens{screen(left)} << none << mainOnTheLeft
                                                  << reminder << qsizetype(0) << QPoint(405, 244);
    QTest::newRow("one screen, at work beside the main window")
        << Screens{screen(left)} << std::optional(QRect(0, 0, 600, 400)) << mainOnTheLeft
        << reminder << qsizetype(0) << QPoint(405, 244);
    QTest::newRow("two screens, at work on the main window's")
        << Screens{screen(left), screen(right)} << std::optional(QRect(100, 100, 600, 400))
        << mainOnTheLeft << reminder << qsizetype(0) << QPoint(405, 244);
    // The other screen's centre, (1535, 383).
    QTest::newRow("two screens, at work on the other")
        << Screens{screen(left), screen(right)} << std::optional(QRect(1124, 100, 600, 400))
        << mainOnTheLeft << reminder << qsizetype(1) << QPoint(1428, 341);
    QTest::newRow("two screens, the main window on the right, at work on the left")
        << Screens{screen(right), screen(left)} << std::optional(QRect(100, 100, 600, 400))
        << QRect(1336, 150, 402, 274) << reminder << qsizetype(1) << QPoint(404, 341);
    // A screen of scale 2 beside one of scale 1: in Qt's pixels it is 512 × 384 from 1024,
    // in the server's 1024 × 768. A window at 1800 in the server's pixels is on it, though
    // no screen reaches that far in Qt's; the reminder, sized there, is centred at (1279, 191).
    QTest::newRow("a scaled screen, at work on it")
        << Screens{screen(left), screen(QRect(1024, 0, 512, 384), 2.0)}
        << std::optional(QRect(1600, 300, 400, 200)) << mainOnTheLeft << QSize(256, 120)
        << qsizetype(1) << QPoint(1151, 131);
    // Unplugged while the user worked there: over the main window on the one left.
    QTest::newRow("at work on a screen gone")
        << Screens{screen(left)} << std::optional(QRect(1124, 100, 600, 400)) << mainOnTheLeft
        << reminder << qsizetype(0) << QPoint(405, 244);
    // A 320 × 240 screen under a 400 × 250 main window: centred on the window's centre
    // (159, 121) by the reminder's final, narrower size.
    QTest::newRow("a small screen")
        << Screens{screen(QRect(0, 0, 320, 240))} << none << QRect(-40, -3, 400, 250)
        << QSize(160, 103) << qsizetype(0) << QPoint(79, 70);
    QTest::newRow("a screen smaller than the reminder")
        << Screens{screen(QRect(0, 0, 320, 240))} << none << QRect(-40, -3, 400, 250)
        << QSize(400, 300) << qsizetype(0) << QPoint(0, 0);
    // The main window hanging off the bottom right corner: the reminder whole on the screen.
    QTest::newRow("the main window half off the screen")
        << Screens{screen(left)} << none << QRect(900, 700, 400, 250) << reminder << qsizetype(0)
        << QPoint(810, 684);
    QTest::newRow("the main window off every screen")
        << Screens{screen(left), screen(right)} << none << QRect(2100, 100, 400, 250) << reminder
        << qsizetype(1) << QPoint(1834, 182);
    // A panel along the top: not under it.
    QTest::newRow("below a panel")
        << Screens{{left, QRect(0, 32, 1024, 736), 1.0}} << none << QRect(312, -20, 400, 100)
        << reminder << qsizetype(0) << QPoint(404, 32);
    // The other screen's free area, not its whole, is what the reminder is centred in.
    QTest::newRow("at work on the other screen, with a panel there")
        << Screens{screen(left), {right, QRect(1024, 0, 1024, 700), 1.0}}
        << std::optional(QRect(1124, 100, 600, 400)) << mainOnTheLeft << reminder << qsizetype(1)
        << QPoint(1428, 307);
}

void TstReminderPlacement::placement()
{
    QFETCH(Screens, screens);
    QFETCH(std::optional<QRect>, inUse);
    QFETCH(QRect, mainFrame);
    QFETCH(QSize, size);
    QFETCH(qsizetype, screen);
    QFETCH(QPoint, topLeft);

    const std::optional<Aim> aim = ostrevi::aimFor(screens, inUse, mainFrame);
    QVERIFY(aim);
    QCOMPARE(aim->screen, screen);
    const QRect area = screens[aim->screen].available;
    const QPoint placed = ostrevi::placedWithin(area, aim->centre, size);
    QCOMPARE(placed, topLeft);
    QVERIFY(area.contains(QRect(placed, size)) || size.width() > area.width() ||
            size.height() > area.height());
}

void TstReminderPlacement::noScreenNoAim()
{
    QCOMPARE(ostrevi::aimFor({}, QRect(0, 0, 10, 10), mainOnTheLeft), std::nullopt);
}

QTEST_APPLESS_MAIN(TstReminderPlacement)
#include "tst_reminderplacement.moc"
