// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/attentionhint.h"

#include <QApplication>
#include <QSignalSpy>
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
    void saysEachTimeItIsWritten();
};

namespace {

xcb_configure_notify_event_t placedEvent(xcb_window_t id)
{
    xcb_configure_notify_event_t placed{};
    placed.response_type = XCB_CONFIGURE_NOTIFY;
    placed.event = id;
    placed.window = id;
    return placed;
}

} // namespace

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
    auto placed = placedEvent(id);
    QVERIFY(!hint.nativeEventFilter("xcb_generic_event_t", &placed, nullptr));
    QVERIFY(!reminder.testAttribute(Qt::WA_WState_Created));
    hint.end();
    QVERIFY(!reminder.testAttribute(Qt::WA_WState_Created));
}

// Some window managers answer the hint's being written with the keyboard: the keeper hears of
// each time, the asking and the writing again as the window is placed.
void TstAttentionHint::saysEachTimeItIsWritten()
{
    QWidget reminder;
    reminder.resize(300, 100);
    AttentionHint hint(&reminder);
    QSignalSpy written(&hint, &AttentionHint::written);
    hint.ask();
    QCOMPARE(written.count(), 1);
    reminder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reminder));
    auto placed = placedEvent(static_cast<xcb_window_t>(reminder.winId()));
    const int before = written.count();
    hint.nativeEventFilter("xcb_generic_event_t", &placed, nullptr);
    QCOMPARE(written.count(), before + 1);
    // Once ended, it is not written again.
    hint.end();
    hint.nativeEventFilter("xcb_generic_event_t", &placed, nullptr);
    QCOMPARE(written.count(), before + 1);
}

QTEST_MAIN(TstAttentionHint)
#include "tst_attentionhint.moc"
