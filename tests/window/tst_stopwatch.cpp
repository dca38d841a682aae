// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "faketime.h"
#include "window/stopwatch.h"

#include <QAbstractEventDispatcher>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

using namespace Qt::Literals::StringLiterals;
using ostrevi::StopWatch;

namespace {

// Where the stopwatch's ticks arrive.
QObject* tickReceiver(StopWatch& sw)
{
    return sw.findChild<QObject*>(u"tick"_s, Qt::FindDirectChildrenOnly);
}

// The stopwatch's pending tick, as the event loop knows it: the one timer it has armed.
std::optional<QAbstractEventDispatcher::TimerInfo> pendingTick(StopWatch& sw)
{
    QObject* tick = tickReceiver(sw);
    if (!tick) {
        return std::nullopt;
    }
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(tick);
    if (timers.size() != 1) {
        return std::nullopt;
    }
    return timers.constFirst();
}

// Delivers the pending tick now, as the event loop would after its 50 ms.
void fireTick(StopWatch& sw)
{
    const auto pending = pendingTick(sw);
    QVERIFY2(pending, "no tick is pending");
    QCOMPARE(pending->interval, 50);
    QTimerEvent event(pending->timerId);
    QCoreApplication::sendEvent(tickReceiver(sw), &event);
}

} // namespace

class TstStopWatch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAtZero();
    void ticksShowTheWallClock_data();
    void ticksShowTheWallClock();
    void realTicksChainThemselves();
    void displayChangesOncePerSecond();
    void everyTimeIsCheckedBeforeItIsShown();
    void stopZeroesAndCancelsTheTick();
    void stopWhileStoppedOnlyTellsResting();
    void startWhileRunningOnlyTellsWorking();
    void startCountsFromThePress_data();
    void startCountsFromThePress();

private:
    FakeTime time;
    // What each test has the stopwatch's check do; nothing unless it says.
    std::function<void(double)> check;
    std::optional<StopWatch> sw;
};

void TstStopWatch::init()
{
    time = {};
    check = {};
    sw.emplace(time.clock(), [this](double elap) {
        if (check) {
            check(elap);
        }
    });
}

void TstStopWatch::cleanup()
{
    sw.reset();
}

void TstStopWatch::startsAtZero()
{
    QCOMPARE(sw->text(), u"00:00:00"_s);
    QVERIFY(!pendingTick(*sw));
    // What is typed into the display is never read: it takes none, and shows the time alone.
    QTest::keyClicks(sw->findChild<QLineEdit*>(), u"12"_s);
    QCOMPARE(sw->text(), u"00:00:00"_s);
}

void TstStopWatch::ticksShowTheWallClock_data()
{
    QTest::addColumn<QList<double>>("steps");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one tick") << QList<double>{61.5} << u"00:01:01"_s;
    // Late or many ticks must not drift: every tick reads the clock afresh. (Sixteenths of a
    // second add up exactly in the fake clock.)
    QTest::newRow("many small ticks") << QList<double>(960, 0.0625) << u"00:01:00"_s;
    QTest::newRow("a late tick") << QList<double>{0.05, 7.3, 0.05} << u"00:00:07"_s;
    QTest::newRow("clock set an hour forward") << QList<double>{10, 3600} << u"01:00:10"_s;
    QTest::newRow("clock set back past the start") << QList<double>{10, -100} << u"-00:01:30"_s;
    QTest::newRow("100 hours") << QList<double>{100 * 3600.0} << u"100:00:00"_s;
}

void TstStopWatch::ticksShowTheWallClock()
{
    QFETCH(QList<double>, steps);
    QFETCH(QString, shown);

    sw->Start();
    for (double step : steps) {
        time.now += step;
        fireTick(*sw);
        QVERIFY(pendingTick(*sw));
    }
    QCOMPARE(sw->text(), shown);
}

void TstStopWatch::realTicksChainThemselves()
{
    sw->Start();
    time.now += 5;
    QTRY_COMPARE(sw->text(), u"00:00:05"_s);
    time.now += 1;
    QTRY_COMPARE(sw->text(), u"00:00:06"_s);
    QVERIFY(pendingTick(*sw));
}

void TstStopWatch::displayChangesOncePerSecond()
{
    sw->Start();
    QSignalSpy changes(sw->findChild<QLineEdit*>(), &QLineEdit::textChanged);
    // Sixteenths of a second add up exactly, so the count cannot be off by rounding.
    for (int tick = 0; tick < 32; ++tick) {
        time.now += 0.0625;
        fireTick(*sw);
    }
    QCOMPARE(sw->text(), u"00:00:02"_s);
    QCOMPARE(changes.count(), 2);
}

void TstStopWatch::everyTimeIsCheckedBeforeItIsShown()
{
    // What the check sees: the elapsed time about to be shown, and the display still as it
    // was. It holds the clock for a second, as the break reminder does.
    QList<std::pair<double, QString>> checked;
    check = [&](double elap) {
        checked.append({elap, sw->text()});
        time.now += 1;
    };
    sw->Start();
    time.now += 44.5;
    fireTick(*sw);
    const QList<std::pair<double, QString>> expected{{0.0, u"00:00:00"_s}, {45.5, u"00:00:00"_s}};
    QCOMPARE(checked, expected);
    // The time shown is the one checked, not the one the hold has moved the clock to.
    QCOMPARE(sw->text(), u"00:00:45"_s);
}

void TstStopWatch::stopZeroesAndCancelsTheTick()
{
    QStringList order;
    connect(&*sw, &StopWatch::aboutToStop, this, [&] { order << u"stop"_s; });
    connect(&*sw, &StopWatch::resting, this, [&] { order << u"resting"_s; });
    check = [&](double elap) { order << QString::number(elap); };
    sw->Start();
    time.now += 125;
    fireTick(*sw);
    QCOMPARE(sw->text(), u"00:02:05"_s);

    order.clear();
    sw->Stop();
    // The break is told first, before the zeroed time is shown.
    QCOMPARE(order, (QStringList{u"stop"_s, u"resting"_s, u"0"_s}));
    QCOMPARE(sw->text(), u"00:00:00"_s);
    QVERIFY(!pendingTick(*sw));
}

void TstStopWatch::stopWhileStoppedOnlyTellsResting()
{
    QSignalSpy stopping(&*sw, &StopWatch::aboutToStop);
    QSignalSpy resting(&*sw, &StopWatch::resting);
    int checked = 0;
    check = [&](double) { ++checked; };
    sw->Stop();
    sw->Stop();
    QCOMPARE(stopping.count(), 2);
    QCOMPARE(resting.count(), 2);
    // No time is shown again, so none is checked against the reminder either.
    QCOMPARE(checked, 0);
    QVERIFY(!pendingTick(*sw));
}

void TstStopWatch::startWhileRunningOnlyTellsWorking()
{
    QSignalSpy working(&*sw, &StopWatch::working);
    sw->Start();
    time.now += 20;
    sw->Start();
    QCOMPARE(working.count(), 2);
    // Still counting from the first press.
    time.now += 1;
    fireTick(*sw);
    QCOMPARE(sw->text(), u"00:00:21"_s);
    QVERIFY(pendingTick(*sw));
}

void TstStopWatch::startCountsFromThePress_data()
{
    QTest::addColumn<bool>("afterABreak");
    QTest::newRow("first period") << false;
    QTest::newRow("after a break") << true;
}

void TstStopWatch::startCountsFromThePress()
{
    QFETCH(bool, afterABreak);
    if (afterABreak) {
        sw->Start();
        time.now += 125;
        fireTick(*sw);
        sw->Stop();
        time.now += 30;
    }
    sw->Start();
    QCOMPARE(sw->text(), u"00:00:00"_s);
    time.now += 90;
    fireTick(*sw);
    QCOMPARE(sw->text(), u"00:01:30"_s);
}

QTEST_MAIN(TstStopWatch)
#include "tst_stopwatch.moc"
