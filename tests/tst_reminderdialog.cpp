// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "faketime.h"
#include "helpers.h"
#include "timer/breakreminder.h"
#include "timer/reminderdialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ostrevi::BreakReminder;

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

// A window as small as shows what a reminder does to it: a field, and a button that takes a
// break, as the main window's do.
struct Host {
    explicit Host(FakeTime& time, BreakReminder::WorkerPause pause = {})
        : field(new QLineEdit(u"45"_s, &window))
        , breakButton(new QPushButton(u"起来走走"_s, &window))
        , reminder(new BreakReminder(45, time.clock(), &window, std::move(pause)))
    {
        window.resize(400, 250);
        breakButton->move(150, 150);
        QObject::connect(breakButton, &QPushButton::clicked, reminder, &BreakReminder::rearm);
        ostrevi::showReminders(*reminder, &window);
        window.show();
    }

    QWidget window;
    QLineEdit* field;
    QPushButton* breakButton;
    BreakReminder* reminder;
};

enum class Input { Click, Keys, Drop, InputMethod };

// The input of that kind that the host window would take: a break, or a 5 added to the field.
void give(Host& host, Input input)
{
    switch (input) {
    case Input::Click:
        QTest::mouseClick(host.breakButton, Qt::LeftButton);
        break;
    case Input::Keys:
        QTest::keyClicks(host.field, u"5"_s);
        break;
    case Input::Drop: {
        QMimeData data;
        data.setText(u"5"_s);
        const QPointF at = host.field->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(host.field, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(host.field, &drop);
        break;
    }
    case Input::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(u"5"_s);
        QCoreApplication::sendEvent(host.field, &commit);
        break;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Input)

class TstReminderDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheReminderOverTheWindow();
    void windowTakesNoInputWhileAReminderIsUp_data();
    void windowTakesNoInputWhileAReminderIsUp();
    void windowWaitsForALateRaise();
    void closingWithRemindersOpenOrQueued();

private:
    QMessageBox* fire(Host& host, qint64 threshold);
    void dismiss(QMessageBox* box);

    FakeTime time;
    std::shared_ptr<Gate> gate;
    std::optional<Host> host;
};

void TstReminderDialog::init()
{
    time = {};
    gate = std::make_shared<Gate>();
}

void TstReminderDialog::cleanup()
{
    host.reset();
    QTRY_VERIFY(openReminders().isEmpty());
    gate->openUp();
}

// The reminder a threshold reached brings up, once it is there; null, with the test failed,
// if it does not come.
QMessageBox* TstReminderDialog::fire(Host& host, qint64 threshold)
{
    host.reminder->apply(threshold);
    host.reminder->check(static_cast<double>(threshold) * 60);
    if (!QTest::qWaitFor([] { return openReminders().size() == 1; })) {
        QTest::qFail("no reminder came", __FILE__, __LINE__);
        return nullptr;
    }
    return openReminders().constFirst();
}

void TstReminderDialog::dismiss(QMessageBox* box)
{
    QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
}

void TstReminderDialog::showsTheReminderOverTheWindow()
{
    host.emplace(time);
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), u"休息提醒"_s);
    QCOMPARE(box->text(), u"你已经工作了45分钟啦，快起来走走吧~~"_s);
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->buttons().size(), 1);
    const QPoint offset = box->geometry().center() - host->window.geometry().center();
    QVERIFY2(offset.manhattanLength() <= 8,
             qPrintable(u"%1, %2"_s.arg(offset.x()).arg(offset.y())));
}

void TstReminderDialog::windowTakesNoInputWhileAReminderIsUp_data()
{
    QTest::addColumn<Input>("input");
    QTest::newRow("a click on a button") << Input::Click;
    QTest::newRow("keys into the field") << Input::Keys;
    QTest::newRow("a drop onto the field") << Input::Drop;
    QTest::newRow("input-method text") << Input::InputMethod;
}

void TstReminderDialog::windowTakesNoInputWhileAReminderIsUp()
{
    QFETCH(Input, input);
    host.emplace(time);
    QMessageBox* box = fire(*host, 30);
    QVERIFY(box);
    give(*host, input);
    QCOMPARE(host->reminder->threshold(), 30);
    QCOMPARE(host->field->text(), u"45"_s);

    QSignalSpy raised(host->reminder, &BreakReminder::reminderRaised);
    dismiss(box);
    QVERIFY(raised.wait());
    QTRY_VERIFY(!host->window.findChild<QMessageBox*>());
    give(*host, input);
    if (input == Input::Click) {
        QCOMPARE(host->reminder->threshold(), 45);
    } else {
        QCOMPARE(host->field->text().count(u'5'), 2);
    }
}

void TstReminderDialog::windowWaitsForALateRaise()
{
    host.emplace(time, [gate = gate] { gate->pass(); });
    QMessageBox* box = fire(*host, 30);
    QVERIFY(box);
    dismiss(box);
    QTRY_COMPARE(gate->arrived(), 1);
    QTRY_VERIFY(openReminders().isEmpty());
    // Gone from the screen, but its worker has not raised the threshold yet: a break taken
    // now would be undone by the raise, so the window still takes no click.
    QTest::mouseClick(host->breakButton, Qt::LeftButton);
    QCOMPARE(host->reminder->threshold(), 30);

    gate->openUp();
    QTRY_COMPARE(host->reminder->threshold(), 40);
    QTRY_VERIFY(!host->window.findChild<QMessageBox*>());
    QTest::mouseClick(host->breakButton, Qt::LeftButton);
    QCOMPARE(host->reminder->threshold(), 45);
}

void TstReminderDialog::closingWithRemindersOpenOrQueued()
{
    host.emplace(time);
    QVERIFY(fire(*host, 0));
    // A second one whose worker has not had its dialog shown yet.
    host->reminder->check(0.0);
    QCOMPARE(time.sleeps, 2);
    host.reset();
    QCOMPARE(openReminders().size(), 0);
    // Nothing the workers left behind shows up later.
    QCoreApplication::processEvents();
    QCOMPARE(openReminders().size(), 0);
}

QTEST_MAIN(TstReminderDialog)
#include "tst_reminderdialog.moc"
