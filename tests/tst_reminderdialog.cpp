// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "app/mainwindow.h"
#include "faketime.h"
#include "helpers.h"
#include "timer/reminderdialog.h"
#include "timer/stopwatch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ostrevi::MainWindow;

namespace {

QList<QMessageBox*> openReminders()
{
    QList<QMessageBox*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            open.append(box);
        }
    }
    return open;
}

QString reminderSaying(qint64 minutes)
{
    return u"你已经工作了%1分钟啦，快起来走走吧~~"_s.arg(minutes);
}

// The seconds a display text stands for; a leading minus is a time before the start.
double secondsOf(const QString& hhmmss)
{
    const bool before = hhmmss.startsWith(u'-');
    const QStringList parts = hhmmss.mid(before ? 1 : 0).split(u':');
    const double seconds =
        parts[0].toDouble() * 3600 + parts[1].toDouble() * 60 + parts[2].toDouble();
    return before ? -seconds : seconds;
}

} // namespace

class TstReminderDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offMeansNoReminder();
    void remindsAgainEveryTenMinutes();
    void dialogLeftOpenPastTheNextReminder();
    void noReminder_data();
    void noReminder();
    void breakWithStartUpIntervalZero();
    void applyingZeroRemindsOnTheFirstTick();
    void setRest_data();
    void setRest();
    void breakRearmsWithTheStartUpInterval();
    void windowIsBlockedWhileAReminderIsUp();
    void concurrentDismissalsLoseNoRaise();
    void closingWithRemindersOpenOrQueued();

private:
    ostrevi::StopWatch* stopwatch() const;
    qint64 reminderThreshold() const;
    void press(const char* button);
    void startWith(const QByteArray& config);
    void startWork();
    void workUntil(const QString& hhmmss);
    void type(const QString& text);
    QMessageBox* waitForReminder(qint64 minutes);
    void dismiss(QMessageBox* box);

    std::optional<QTemporaryDir> dir;
    FakeTime time;
    double workStart = 0;
    std::optional<MainWindow> window;
    QStringList shown;
};

void TstReminderDialog::init()
{
    dir.emplace();
    QVERIFY(dir->isValid());
    time = {};
    shown.clear();
}

void TstReminderDialog::cleanup()
{
    window.reset();
    QTRY_VERIFY(openReminders().isEmpty());
}

ostrevi::StopWatch* TstReminderDialog::stopwatch() const
{
    return part<ostrevi::StopWatch>(*window, "sw");
}

qint64 TstReminderDialog::reminderThreshold() const
{
    return part<ostrevi::BreakReminder>(*window, "reminder")->threshold();
}

void TstReminderDialog::press(const char* button)
{
    QTest::mouseClick(part<QPushButton>(*window, button), Qt::LeftButton);
}

void TstReminderDialog::startWith(const QByteArray& config)
{
    // The window is made either way, so that a failed write fails the test without a crash.
    const bool written = writeBytes(configIn(dir->path()), config);
    window.emplace(time.clock(), configIn(dir->path()));
    auto* display = part<QLineEdit>(*window, "timestr");
    connect(display, &QLineEdit::textChanged, this, [this](const QString& text) { shown << text; });
    QVERIFY(written);
}

void TstReminderDialog::startWork()
{
    workStart = time.now;
    press("startButton");
}

// Moves the clock to that much work and lets the stopwatch's own ticks show it.
void TstReminderDialog::workUntil(const QString& hhmmss)
{
    time.now = workStart + secondsOf(hhmmss);
    QTRY_VERIFY2(shown.contains(hhmmss), qPrintable(shown.join(u' ')));
}

void TstReminderDialog::type(const QString& text)
{
    part<QLineEdit>(*window, "entry_usr_pwd")->setText(text);
}

// The one open reminder, checked to name these minutes; null, with the test failed, otherwise.
QMessageBox* TstReminderDialog::waitForReminder(qint64 minutes)
{
    QMessageBox* box = nullptr;
    [&] {
        QTRY_COMPARE(openReminders().size(), 1);
        box = openReminders().constFirst();
        QCOMPARE(box->windowTitle(), u"休息提醒"_s);
        QCOMPARE(box->text(), reminderSaying(minutes));
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->buttons().size(), 1);
    }();
    return QTest::currentTestFailed() ? nullptr : box;
}

void TstReminderDialog::dismiss(QMessageBox* box)
{
    const qint64 before = reminderThreshold();
    QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
    QTRY_COMPARE(reminderThreshold(), before + 10);
    QTRY_VERIFY(openReminders().isEmpty());
}

void TstReminderDialog::offMeansNoReminder()
{
    startWith("45");
    QCOMPARE(reminderThreshold(), 10000000);
    startWork();
    for (const auto& at : {u"00:45:00"_s, u"01:00:00"_s, u"08:00:00"_s, u"100:00:00"_s}) {
        workUntil(at);
    }
    QCOMPARE(time.sleeps, 0);
    QCOMPARE(openReminders().size(), 0);
}

void TstReminderDialog::remindsAgainEveryTenMinutes()
{
    startWith("45");
    press("enableButton");
    startWork();

    workUntil(u"00:44:59"_s);
    QCOMPARE(openReminders().size(), 0);
    for (const auto& [at, minutes] : {std::pair(u"00:45:00"_s, 45), std::pair(u"00:55:00"_s, 55),
                                      std::pair(u"01:05:00"_s, 65)}) {
        workUntil(at);
        QMessageBox* box = waitForReminder(minutes);
        QVERIFY(box);
        // The stopwatch keeps counting while the dialog is up.
        time.now += 30;
        QTRY_VERIFY(shown.constLast().endsWith(u":31"_s));
        dismiss(box);
    }
}

void TstReminderDialog::dialogLeftOpenPastTheNextReminder()
{
    startWith("45");
    press("enableButton");
    startWork();
    workUntil(u"00:45:00"_s);
    QMessageBox* box = waitForReminder(45);
    QVERIFY(box);
    workUntil(u"00:55:00"_s);
    workUntil(u"00:56:00"_s);
    QCOMPARE(openReminders().size(), 1);
    dismiss(box);
    QCOMPARE(reminderThreshold(), 55);
    workUntil(u"01:05:00"_s);
    workUntil(u"03:00:00"_s);
    QCOMPARE(time.sleeps, 1);
    QCOMPARE(openReminders().size(), 0);
}

void TstReminderDialog::noReminder_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QStringList>("times");

    // Applied mid-period, below the minutes already worked.
    QTest::newRow("threshold already passed")
        << u"20"_s << QStringList{u"00:40:00"_s, u"01:00:00"_s};
    QTest::newRow("negative") << u"-5"_s << QStringList{u"00:05:00"_s, u"01:00:00"_s};
    // The clock set back to five minutes before the start.
    QTest::newRow("negative, clock set back") << u"-5"_s << QStringList{u"-00:05:00"_s};
    // A tick held up past the matching second: that reminder is gone for this period.
    QTest::newRow("matching second skipped")
        << u"31"_s << QStringList{u"00:30:59"_s, u"00:31:01"_s, u"00:41:00"_s, u"02:00:00"_s};
}

void TstReminderDialog::noReminder()
{
    QFETCH(QString, interval);
    QFETCH(QStringList, times);

    startWith("60");
    startWork();
    workUntil(u"00:30:00"_s);
    type(interval);
    press("enableButton");
    for (const QString& at : times) {
        workUntil(at);
    }
    // Every reminder holds the clock for a second: none did.
    QCOMPARE(time.sleeps, 0);
    QCOMPARE(openReminders().size(), 0);
}

void TstReminderDialog::breakWithStartUpIntervalZero()
{
    startWith("0");
    startWork();
    workUntil(u"00:00:10"_s);
    QCOMPARE(time.sleeps, 0);

    // The break's zeroed display matches the re-armed threshold at once.
    press("breakButton");
    QMessageBox* box = waitForReminder(0);
    QVERIFY(box);
    dismiss(box);
    QCOMPARE(reminderThreshold(), 10);

    // Stopped: a break re-arms but shows no time, so nothing matches.
    press("breakButton");
    QCOMPARE(reminderThreshold(), 0);
    QCOMPARE(time.sleeps, 1);
}

void TstReminderDialog::applyingZeroRemindsOnTheFirstTick()
{
    startWith("60");
    type(u"0"_s);
    press("enableButton");
    startWork();
    // The first tick comes with the press itself, and its reminder holds the clock.
    QCOMPARE(time.sleeps, 1);
    QMessageBox* box = waitForReminder(0);
    QVERIFY(box);
    dismiss(box);
    QCOMPARE(reminderThreshold(), 10);
}

void TstReminderDialog::setRest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("threshold");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("plain") << u"30"_s << 30LL << "30"_ba;
    QTest::newRow("spaces kept in the file") << u" 30 "_s << 30LL << " 30 "_ba;
    QTest::newRow("full-width digits") << u"４５"_s << 45LL << "\xef\xbc\x94\xef\xbc\x95"_ba;
    QTest::newRow("leading zeros") << u"007"_s << 7LL << "007"_ba;
    QTest::newRow("letters") << u"abc"_s << 10000000LL << "60"_ba;
    QTest::newRow("empty") << QString() << 10000000LL << "60"_ba;
    QTest::newRow("fraction") << u"4.5"_s << 10000000LL << "60"_ba;
}

void TstReminderDialog::setRest()
{
    QFETCH(QString, typed);
    QFETCH(qint64, threshold);
    QFETCH(QByteArray, file);

    startWith("60");
    type(typed);
    press("enableButton");
    QCOMPARE(part<QLabel>(*window, "reminderStatus")->text(), u"已开启"_s);
    QCOMPARE(part<QLabel>(*window, "reminderStatus")->palette().color(QPalette::WindowText),
             QColor(0x0000ff));
    QCOMPARE(reminderThreshold(), threshold);
    QCOMPARE(bytesOf(configIn(dir->path())), file);
}

void TstReminderDialog::breakRearmsWithTheStartUpInterval()
{
    startWith("45");
    for (const auto& interval : {u"30"_s, u"20"_s}) {
        type(interval);
        press("enableButton");
    }
    QCOMPARE(reminderThreshold(), 20);
    press("breakButton");
    QCOMPARE(reminderThreshold(), 45);
    QCOMPARE(bytesOf(configIn(dir->path())), "20"_ba);
}

void TstReminderDialog::windowIsBlockedWhileAReminderIsUp()
{
    startWith("60");
    type(u"0"_s);
    press("enableButton");
    startWork();
    QMessageBox* box = waitForReminder(0);
    QVERIFY(box);
    // Neither button nor field takes input until the reminder is dismissed.
    press("breakButton");
    QTest::keyClicks(part<QLineEdit>(*window, "entry_usr_pwd"), u"5"_s);
    QCOMPARE(part<QLabel>(*window, "workStatus")->text(), u"工作中"_s);
    QCOMPARE(part<QLineEdit>(*window, "entry_usr_pwd")->text(), u"0"_s);
    // Keys typed elsewhere do not reach it: it was shown without taking the focus.
    QVERIFY(box->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!box->parentWidget());
    QCOMPARE(box->windowType(), Qt::Window);
    // Over the main window.
    const QPoint offset = box->geometry().center() - window->geometry().center();
    QVERIFY2(offset.manhattanLength() <= 8,
             qPrintable(u"%1, %2"_s.arg(offset.x()).arg(offset.y())));
    QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    dismiss(box);
    press("breakButton");
    QCOMPARE(part<QLabel>(*window, "workStatus")->text(), u"休息中"_s);
}

void TstReminderDialog::concurrentDismissalsLoseNoRaise()
{
    startWith("0");
    // With a start-up interval of 0, each start and each break of a running stopwatch shows
    // 00:00:00 and so raises a reminder: many workers wait at once.
    stopwatch()->Stop(); // re-arms with 0; the threshold is off until then
    constexpr int cycles = 32;
    for (int i = 0; i < cycles; ++i) {
        stopwatch()->Start();
        stopwatch()->Stop();
    }
    QTRY_COMPARE(openReminders().size(), 2 * cycles);
    QCOMPARE(reminderThreshold(), 0);
    // Dismissed together, their workers raise the threshold at the same moment.
    for (QMessageBox* box : openReminders()) {
        box->accept();
    }
    QTRY_COMPARE(reminderThreshold(), 10 * 2 * cycles);
}

void TstReminderDialog::closingWithRemindersOpenOrQueued()
{
    startWith("0");
    stopwatch()->Stop();
    stopwatch()->Start();
    QTRY_COMPARE(openReminders().size(), 1);
    // A second one whose worker has not had its dialog shown yet.
    stopwatch()->Stop();
    QCOMPARE(time.sleeps, 2);
    window.reset();
    QCOMPARE(openReminders().size(), 0);
    // Nothing the workers left behind shows up later.
    QCoreApplication::processEvents();
    QCOMPARE(openReminders().size(), 0);
}

QTEST_MAIN(TstReminderDialog)
#include "tst_reminderdialog.moc"
