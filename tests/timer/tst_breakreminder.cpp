// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "faketime.h"
#include "helpers.h"
#include "timer/breakreminder.h"
#include "timer/interval.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using ostrevi::BreakReminder;

namespace {

// The id in a reminder's signal.
quint64 idOf(const QList<QVariant>& arguments)
{
    return arguments.at(0).value<quint64>();
}

// When, in a reminder's life, the user takes a break or applies an interval.
enum class When { Never, WhileUp, BeforeTheRaise };

} // namespace

Q_DECLARE_METATYPE(When)

class TstBreakReminder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void check_data();
    void check();
    void text_data();
    void text();
    void aBreakOrAnIntervalIsNotUndoneByTheRaise_data();
    void aBreakOrAnIntervalIsNotUndoneByTheRaise();
    void raiseWaitsForALateWorker();
    void rearmGoesBackToTheStartUpInterval();
    void concurrentDismissalsLoseNoRaise();
    void destroyingReleasesWaitingWorkers();

private:
    BreakReminder::WorkerPause pauseAtTheGate() const
    {
        return [gate = gate] { gate->pass(); };
    }

    FakeTime time;
    // Shared with the workers, which may still be passing it when the next test begins.
    std::shared_ptr<Gate> gate;
    std::optional<BreakReminder> reminder;
    std::optional<QSignalSpy> due;
    std::optional<QSignalSpy> raised;
};

void TstBreakReminder::init()
{
    time = {};
    gate = std::make_shared<Gate>();
    reminder.emplace(45, time.clock());
    due.emplace(&*reminder, &BreakReminder::reminderDue);
    raised.emplace(&*reminder, &BreakReminder::reminderRaised);
}

void TstBreakReminder::cleanup()
{
    due.reset();
    raised.reset();
    reminder.reset();
}

void TstBreakReminder::check_data()
{
    QTest::addColumn<qint64>("threshold");
    QTest::addColumn<double>("elap");
    QTest::addColumn<bool>("fires");

    QTest::newRow("just before the minute") << 45LL << 45 * 60 - 1e-6 << false;
    QTest::newRow("at the minute") << 45LL << 45 * 60.0 << true;
    QTest::newRow("late in that second") << 45LL << 45 * 60 + 0.999 << true;
    QTest::newRow("one second later") << 45LL << 45 * 60 + 1.0 << false;
    QTest::newRow("zero, at the start") << 0LL << 0.0 << true;
    // Only a clock set back before the start shows a negative time.
    QTest::newRow("negative, clock set back to it") << -5LL << -5 * 60.0 << false;
    QTest::newRow("off, after 100 hours") << ostrevi::reminderOff << 100 * 3600.0 << false;
    // The off value is only a threshold far away, not a case of its own.
    QTest::newRow("off, at its own minute") << ostrevi::reminderOff << 1e7 * 60 << true;
    QTest::newRow("largest interval, half a second in")
        << ostrevi::maxInterval << ostrevi::maxInterval * 60 + 0.5 << true;
    QTest::newRow("NaN") << 45LL << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("infinity") << 45LL << std::numeric_limits<double>::infinity() << false;
}

void TstBreakReminder::check()
{
    QFETCH(qint64, threshold);
    QFETCH(double, elap);
    QFETCH(bool, fires);

    reminder->apply(threshold);
    reminder->check(elap);
    // A fired reminder holds the calling thread once, for exactly one second.
    QCOMPARE(time.sleeps, fires ? 1 : 0);
    QCOMPARE(time.slept, fires ? 1.0 : 0.0);
    if (fires) {
        QTRY_COMPARE(due->count(), 1);
        QCOMPARE(due->constFirst().at(1).value<qint64>(), threshold);
    }
}

void TstBreakReminder::text_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("text");

    QTest::newRow("45") << 45LL << u"你已经工作了45分钟啦，快起来走走吧~~"_s;
    QTest::newRow("0") << 0LL << u"你已经工作了0分钟啦，快起来走走吧~~"_s;
    QTest::newRow("off") << 10000000LL << u"你已经工作了10000000分钟啦，快起来走走吧~~"_s;
}

void TstBreakReminder::text()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, text);
    QCOMPARE(ostrevi::reminderText(minutes), text);
}

void TstBreakReminder::aBreakOrAnIntervalIsNotUndoneByTheRaise_data()
{
    QTest::addColumn<When>("when");
    QTest::addColumn<std::optional<qint64>>("applied"); // nothing for a break
    QTest::addColumn<qint64>("threshold");              // once the worker is done

    QTest::newRow("nothing in between: raised") << When::Never << std::optional<qint64>() << 55LL;
    QTest::newRow("an interval while it is up")
        << When::WhileUp << std::optional<qint64>(30) << 30LL;
    QTest::newRow("a break while it is up") << When::WhileUp << std::optional<qint64>() << 45LL;
    QTest::newRow("an interval before the raise")
        << When::BeforeTheRaise << std::optional<qint64>(3) << 3LL;
    QTest::newRow("a break before the raise")
        << When::BeforeTheRaise << std::optional<qint64>() << 45LL;
}

void TstBreakReminder::aBreakOrAnIntervalIsNotUndoneByTheRaise()
{
    QFETCH(When, when);
    QFETCH(std::optional<qint64>, applied);
    QFETCH(qint64, threshold);
    // Whichever way the action came, as a slot called here: a screen reader's press, say, which
    // no block of the window's input holds back.
    const auto act = [&] {
        if (applied) {
            reminder->apply(*applied);
        } else {
            reminder->rearm();
        }
    };
    reminder.emplace(45, time.clock(), nullptr, pauseAtTheGate());
    due.emplace(&*reminder, &BreakReminder::reminderDue);
    raised.emplace(&*reminder, &BreakReminder::reminderRaised);
    reminder->apply(45);
    reminder->check(45 * 60);
    QVERIFY(due->wait());
    QCOMPARE(due->constFirst().at(1).value<qint64>(), 45);
    if (when == When::WhileUp) {
        act();
    }
    reminder->dismiss(idOf(due->constFirst()));
    QTRY_COMPARE(gate->arrived(), 1);
    if (when == When::BeforeTheRaise) {
        act();
    }
    gate->openUp();
    QVERIFY(raised->wait());
    QCOMPARE(reminder->threshold(), threshold);
}

void TstBreakReminder::raiseWaitsForALateWorker()
{
    reminder.emplace(45, time.clock(), nullptr, pauseAtTheGate());
    due.emplace(&*reminder, &BreakReminder::reminderDue);
    raised.emplace(&*reminder, &BreakReminder::reminderRaised);
    reminder->apply(45);
    reminder->check(45 * 60);
    QVERIFY(due->wait());
    reminder->dismiss(idOf(due->constFirst()));
    QTRY_COMPARE(gate->arrived(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(raised->count(), 0);
    QCOMPARE(reminder->threshold(), 45);

    gate->openUp();
    QVERIFY(raised->wait());
    QCOMPARE(reminder->threshold(), 55);
}

void TstBreakReminder::rearmGoesBackToTheStartUpInterval()
{
    QCOMPARE(reminder->threshold(), ostrevi::reminderOff);
    for (const qint64 applied : {30, 20}) {
        reminder->apply(applied);
    }
    reminder->rearm();
    QCOMPARE(reminder->threshold(), 45);
}

void TstBreakReminder::concurrentDismissalsLoseNoRaise()
{
    reminder->apply(0);
    constexpr int workers = 64;
    for (int i = 0; i < workers; ++i) {
        reminder->check(0.0);
    }
    QTRY_COMPARE(due->count(), workers);
    QCOMPARE(reminder->threshold(), 0);
    // Released together, the workers raise the threshold at the same moment.
    for (const QList<QVariant>& request : std::as_const(*due)) {
        reminder->dismiss(idOf(request));
    }
    QTRY_COMPARE(raised->count(), workers);
    QCOMPARE(reminder->threshold(), 10 * workers);
}

void TstBreakReminder::destroyingReleasesWaitingWorkers()
{
    reminder.emplace(0, time.clock(), nullptr, pauseAtTheGate());
    due.emplace(&*reminder, &BreakReminder::reminderDue);
    raised.reset();
    reminder->rearm();
    reminder->check(0.0);
    reminder->check(0.0);
    QTRY_COMPARE(due->count(), 2);
    due.reset();
    reminder.reset();
    // Both go on as if dismissed, and end on their own without anyone to tell.
    QTRY_COMPARE(gate->arrived(), 2);
    gate->openUp();
}

QTEST_GUILESS_MAIN(TstBreakReminder)
#include "tst_breakreminder.moc"
