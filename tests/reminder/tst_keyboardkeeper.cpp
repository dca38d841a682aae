// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "faketime.h"
#include "reminder/keyboardkeeper.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using ostrevi::KeyboardKeeper;

// Whose doing the reminder's getting the keyboard is, as the window manager hands it over
// again after the first time: on the offscreen platform, which gives every window the keyboard
// as it is shown or asks for it, as some window managers do unasked.
class TstKeyboardKeeper : public QObject {
    Q_OBJECT

private slots:
    void handedBackUnlessTheUsersDoing_data();
    void handedBackUnlessTheUsersDoing();
};

void TstKeyboardKeeper::handedBackUnlessTheUsersDoing_data()
{
    // Seconds after the reminder appeared: when it asks the window manager for something again
    // (negative for never), and when the keyboard comes to it again.
    QTest::addColumn<double>("askedAt");
    QTest::addColumn<double>("comesAt");
    QTest::addColumn<bool>("userTurned");
    QTest::addColumn<bool>("handedBack");
    QTest::newRow("again as it appears") << -1.0 << 1.0 << false << true;
    QTest::newRow("a while after it appeared") << -1.0 << 5.0 << false << false;
    QTest::newRow("answering a later asking") << 4.0 << 5.0 << false << true;
    QTest::newRow("a while after the later asking") << 4.0 << 7.0 << false << false;
    QTest::newRow("the user turned to it") << -1.0 << 1.0 << true << false;
    QTest::newRow("the user turned to it as it asked") << 4.0 << 5.0 << true << false;
}

void TstKeyboardKeeper::handedBackUnlessTheUsersDoing()
{
    QFETCH(double, askedAt);
    QFETCH(double, comesAt);
    QFETCH(bool, userTurned);
    QFETCH(bool, handedBack);
    FakeTime time;
    const double appeared = time.now;
    QWidget work;
    work.show();
    work.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&work));

    QWidget reminder;
    auto* keeper = new KeyboardKeeper(&reminder, time.clock(), 0);
    QSignalSpy gaveBack(keeper, &KeyboardKeeper::gaveBack);
    reminder.show();
    QTRY_COMPARE(gaveBack.count(), 1);
    QTRY_COMPARE(QApplication::activeWindow(), &work);

    // Past the second look the keeper takes after handing it back, so that only the activation
    // itself can hand it back now.
    QTest::qWait(KeyboardKeeper::recheckMilliseconds + 100);
    QCOMPARE(gaveBack.count(), 1);

    if (askedAt >= 0) {
        time.now = appeared + askedAt;
        keeper->windowManagerAsked();
    }
    time.now = appeared + comesAt;
    if (userTurned) {
        keeper->userTurnedToIt();
    }
    reminder.activateWindow();
    if (handedBack) {
        QTRY_COMPARE(gaveBack.count(), 2);
        QTRY_COMPARE(QApplication::activeWindow(), &work);
    } else {
        QTRY_COMPARE(QApplication::activeWindow(), &reminder);
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), &reminder);
        QCOMPARE(gaveBack.count(), 1);
    }
}

QTEST_MAIN(TstKeyboardKeeper)
#include "tst_keyboardkeeper.moc"
