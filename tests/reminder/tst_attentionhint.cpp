// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/attentionhint.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

using ostrevi::AttentionHint;

// The hint on X11, where it follows the window's own X11 window: never making one. Qt takes a
// window's away for a moment as it moves the window off a monitor being unplugged, and one made
// then is made for a monitor no longer there, which crashed the program under sway.
class TstAttentionHint : public QObject {
    Q_OBJECT

private slots:
    void neverMakesTheWindowsOwn();
};

void TstAttentionHint::neverMakesTheWindowsOwn()
{
    QWidget reminder;
    reminder.resize(300, 100);
    AttentionHint hint(&reminder);
    hint.ask();
    reminder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reminder));
    const auto id = static_cast<xcb_window_t>(reminder.winId());

    reminder.windowHandle()->destroy();
    QVERIFY(!reminder.testAttribute(Qt::WA_WState_Created));
    // As X11 tells of the window being placed, which the hint answers while it is asked.
    xcb_configure_notify_event_t placed{};
    placed.response_type = XCB_CONFIGURE_NOTIFY;
    placed.event = id;
    placed.window = id;
    QVERIFY(!hint.nativeEventFilter("xcb_generic_event_t", &placed, nullptr));
    QVERIFY(!reminder.testAttribute(Qt::WA_WState_Created));
    hint.end();
    QVERIFY(!reminder.testAttribute(Qt::WA_WState_Created));
}

QTEST_MAIN(TstAttentionHint)
#include "tst_attentionhint.moc"
