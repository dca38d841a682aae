// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "app/mainwindow.h"
#include "faketime.h"
#include "timer/breakreminder.h"
#include "timer/stopwatch.h"

#include <QApplication>
#include <QFile>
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

class TstBreakReminder : public QObject {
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
    void startWith(const QByteArray& config);
    void startWork();
    void workUntil(const QString& hhmmss);
    void type(const QString& text);
    QMessageBox* waitForReminder(qint64 minutes);
    void dismiss(QMessageBox* box);
    QByteArray configBytes() const;

    std::optional<QTemporaryDir> dir;
    FakeTime time;
    double workStart = 0;
    std::optional<MainWindow> window;
    QStringList shown;
};

void TstBreakReminder::init()
{
    dir.emplace();
    QVERIFY(dir->isValid());
    time = {};
    shown.clear();
}

void TstBreakReminder::cleanup()
{
    window.reset();
    QTRY_VERIFY(openReminders().isEmpty());
}

void TstBreakReminder::startWith(const QByteArray& config)
{
    QFile file(dir->filePath(u"config.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(config);
    file.close();
    window.emplace(time.clock(), file.fileName());
    auto* display = window->sw->findChild<QLineEdit*>();
    connect(display, &QLineEdit::textChanged, this, [this](const QString& text) { shown << text; });
}

void TstBreakReminder::startWork()
{
    workStart = time.now;
    QTest::mouseClick(window->startButton, Qt::LeftButton);
}

// Moves the clock to that much work and lets the stopwatch's own ticks show it.
void TstBreakReminder::workUntil(const QString& hhmmss)
{
    time.now = workStart + secondsOf(hhmmss);
    QTRY_VERIFY2(shown.contains(hhmmss), qPrintable(shown.join(u' ')));
}

void TstBreakReminder::type(const QString& text)
{
    window->entry_usr_pwd->setText(text);
}

// The one open reminder, checked to name these minutes; null, with the test failed, otherwise.
QMessageBox* TstBreakReminder::waitForReminder(qint64 minutes)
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

void TstBreakReminder::dismiss(QMessageBox* box)
{
    const qint64 before = window->reminder->threshold();
    QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
    QTRY_COMPARE(window->reminder->threshold(), before + 10);
    QTRY_VERIFY(openReminders().isEmpty());
}

QByteArray TstBreakReminder::configBytes() const
{
    QFile file(dir->filePath(u"config.txt"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TstBreakReminder::offMeansNoReminder()
{
    startWith("45");
    QCOMPARE(window->reminder->threshold(), 10000000);
    startWork();
    for (const auto& at : {u"00:45:00"_s, u"01:00:00"_s, u"08:00:00"_s, u"100:00:00"_s}) {
        workUntil(at);
    }
    QCOMPARE(time.sleeps, 0);
    QCOMPARE(openReminders().size(), 0);
}

void TstBreakReminder::remindsAgainEveryTenMinutes()
{
    startWith("45");
    QTest::mouseClick(window->enableButton, Qt::LeftButton);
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

void TstBreakReminder::dialogLeftOpenPastTheNextReminder()
{
    startWith("45");
    QTest::mouseClick(window->enableButton, Qt::LeftButton);
    startWork();
    workUntil(u"00:45:00"_s);
    QMessageBox* box = waitForReminder(45);
    QVERIFY(box);
    workUntil(u"00:55:00"_s);
    workUntil(u"00:56:00"_s);
    QCOMPARE(openReminders().size(), 1);
    dismiss(box);
    QCOMPARE(window->reminder->threshold(), 55);
    workUntil(u"01:05:00"_s);
    workUntil(u"03:00:00"_s);
    QCOMPARE(time.sleeps, 1);
    QCOMPARE(openReminders().size(), 0);
}

void TstBreakReminder::noReminder_data()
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

void TstBreakReminder::noReminder()
{
    QFETCH(QString, interval);
    QFETCH(QStringList, times);

    startWith("60");
    startWork();
    workUntil(u"00:30:00"_s);
    type(interval);
    QTest::mouseClick(window->enableButton, Qt::LeftButton);
    for (const QString& at : times) {
        workUntil(at);
    }
    // Every reminder holds the clock for a second: none did.
    QCOMPARE(time.sleeps, 0);
    QCOMPARE(openReminders().size(), 0);
}

void TstBreakReminder::breakWithStartUpIntervalZero()
{
    startWith("0");
    startWork();
    workUntil(u"00:00:10"_s);
    QCOMPARE(time.sleeps, 0);

    // The break's zeroed display matches the re-armed threshold at once.
    QTest::mouseClick(window->breakButton, Qt::LeftButton);
    QMessageBox* box = waitForReminder(0);
    QVERIFY(box);
    dismiss(box);
    QCOMPARE(window->reminder->threshold(), 10);

    // Stopped: a break re-arms but shows no time, so nothing matches.
    QTest::mouseClick(window->breakButton, Qt::LeftButton);
    QCOMPARE(window->reminder->threshold(), 0);
    QCOMPARE(time.sleeps, 1);
}

void TstBreakReminder::applyingZeroRemindsOnTheFirstTick()
{
    startWith("60");
    type(u"0"_s);
    QTest::mouseClick(window->enableButton, Qt::LeftButton);
    startWork();
    // The first tick comes with the press itself, and its reminder holds the clock.
    QCOMPARE(time.sleeps, 1);
    QMessageBox* box = waitForReminder(0);
    QVERIFY(box);
    dismiss(box);
    QCOMPARE(window->reminder->threshold(), 10);
}

void TstBreakReminder::setRest_data()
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

void TstBreakReminder::setRest()
{
    QFETCH(QString, typed);
    QFETCH(qint64, threshold);
    QFETCH(QByteArray, file);

    startWith("60");
    type(typed);
    QTest::mouseClick(window->enableButton, Qt::LeftButton);
    QCOMPARE(window->reminderStatus->text(), u"已开启"_s);
    QCOMPARE(window->reminderStatus->palette().color(QPalette::WindowText), QColor(0x0000ff));
    QCOMPARE(window->reminder->threshold(), threshold);
    QCOMPARE(configBytes(), file);
}

void TstBreakReminder::breakRearmsWithTheStartUpInterval()
{
    startWith("45");
    for (const auto& interval : {u"30"_s, u"20"_s}) {
        type(interval);
        QTest::mouseClick(window->enableButton, Qt::LeftButton);
    }
    QCOMPARE(window->reminder->threshold(), 20);
    QTest::mouseClick(window->breakButton, Qt::LeftButton);
    QCOMPARE(window->reminder->threshold(), 45);
    QCOMPARE(configBytes(), "20"_ba);
}

void TstBreakReminder::windowIsBlockedWhileAReminderIsUp()
{
    startWith("60");
    type(u"0"_s);
    QTest::mouseClick(window->enableButton, Qt::LeftButton);
    startWork();
    QMessageBox* box = waitForReminder(0);
    QVERIFY(box);
    // Neither button nor field takes input until the reminder is dismissed.
    QTest::mouseClick(window->breakButton, Qt::LeftButton);
    QTest::keyClicks(window->entry_usr_pwd, u"5"_s);
    QCOMPARE(window->workStatus->text(), u"工作中"_s);
    QCOMPARE(window->entry_usr_pwd->text(), u"0"_s);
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
    QTest::mouseClick(window->breakButton, Qt::LeftButton);
    QCOMPARE(window->workStatus->text(), u"休息中"_s);
}

void TstBreakReminder::concurrentDismissalsLoseNoRaise()
{
    startWith("0");
    // With a start-up interval of 0, each start and each break of a running stopwatch shows
    // 00:00:00 and so raises a reminder: many workers wait at once.
    window->sw->Stop(); // re-arms with 0; the threshold is off until then
    constexpr int cycles = 32;
    for (int i = 0; i < cycles; ++i) {
        window->sw->Start();
        window->sw->Stop();
    }
    QTRY_COMPARE(openReminders().size(), 2 * cycles);
    QCOMPARE(window->reminder->threshold(), 0);
    // Dismissed together, their workers raise the threshold at the same moment.
    for (QMessageBox* box : openReminders()) {
        box->accept();
    }
    QTRY_COMPARE(window->reminder->threshold(), 10 * 2 * cycles);
}

void TstBreakReminder::closingWithRemindersOpenOrQueued()
{
    startWith("0");
    window->sw->Stop();
    window->sw->Start();
    QTRY_COMPARE(openReminders().size(), 1);
    // A second one whose worker has not had its dialog shown yet.
    window->sw->Stop();
    QCOMPARE(time.sleeps, 2);
    window.reset();
    QCOMPARE(openReminders().size(), 0);
    // Nothing the workers left behind shows up later.
    QCoreApplication::processEvents();
    QCOMPARE(openReminders().size(), 0);
}

QTEST_MAIN(TstBreakReminder)
#include "tst_breakreminder.moc"
