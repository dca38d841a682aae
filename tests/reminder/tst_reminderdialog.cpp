// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "faketime.h"
#include "helpers.h"
#include "reminder/reminderdialog.h"
#include "reminder/rules/quietsecond.h"
#include "timer/breakreminder.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#ifdef OSTREVI_HAVE_QPA
#include <qpa/qplatformnativeinterface.h>
#endif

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
        ostrevi::showReminders(*reminder, &window, time.clock(), [this] { ++heeded; });
        window.show();
    }

    QWidget window;
    QLineEdit* field;
    QPushButton* breakButton;
    BreakReminder* reminder;
    // How often a reminder was heeded: what ends its sound.
    int heeded = 0;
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

// The offscreen platform's screens, set anew as a user plugs in, unplugs or changes monitors,
// through the hook Qt's own tests use; each is x, y, width, height. The hook is declared in
// Qt's private headers, which a build may not have.
void setScreens(const QList<QRect>& screens)
{
#ifdef OSTREVI_HAVE_QPA
    QJsonArray list;
    for (const QRect& screen : screens) {
        list.append(QJsonObject{{u"name"_s, u"screen%1"_s.arg(list.size())},
                                {u"x"_s, screen.x()},
                                {u"y"_s, screen.y()},
                                {u"width"_s, screen.width()},
                                {u"height"_s, screen.height()},
                                {u"logicalDpi"_s, 96},
                                {u"logicalBpi"_s, 96},
                                {u"dpr"_s, 1}});
    }
    QPlatformNativeInterface* platform = QGuiApplication::platformNativeInterface();
    using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    const auto set =
        reinterpret_cast<Set>(platform->nativeResourceForIntegration("setConfiguration"));
    QVERIFY(set);
    set(QJsonObject{{u"screens"_s, list}}, platform);
    QTRY_COMPARE(QGuiApplication::screens().size(), screens.size());
    for (qsizetype i = 0; i < screens.size(); ++i) {
        QTRY_COMPARE(QGuiApplication::screens().at(i)->geometry(), screens.at(i));
    }
#else
    Q_UNUSED(screens);
#endif
}

} // namespace

Q_DECLARE_METATYPE(Input)

class TstReminderDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheReminderOverTheWindow();
    void windowTakesNoInputWhileAReminderIsUp_data();
    void windowTakesNoInputWhileAReminderIsUp();
    void windowWaitsForALateRaise();
    void closingWithRemindersOpenOrQueued();
    void keysTypedAsItAppearsDoNotDismissIt_data();
    void keysTypedAsItAppearsDoNotDismissIt();
    void aClickAlwaysCounts();
    void aKeyInTheWindowBringsItForward();
    void noCompositionInTheWindowWhileItIsUp();
    void minimisedItComesBack();
    void announcedAsANotification();
    void keyboardLeftWhereTheUserTypes();
    void aClickOnItIsTurningToIt();
    void placedAgainAsTheScreensChange_data();
    void placedAgainAsTheScreensChange();

private:
    QMessageBox* fire(Host& host, qint64 threshold);
    void dismiss(QMessageBox* box);

    QList<QRect> screensAtStart;
    FakeTime time;
    std::shared_ptr<Gate> gate;
    std::optional<Host> host;
};

void TstReminderDialog::initTestCase()
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        screensAtStart.append(screen->geometry());
    }
}

void TstReminderDialog::init()
{
    time = {};
    gate = std::make_shared<Gate>();
}

void TstReminderDialog::cleanup()
{
    host.reset();
    if (!screensAtStart.isEmpty() && QGuiApplication::screens().size() > 0 &&
        screensAtStart.constFirst() != QGuiApplication::screens().constFirst()->geometry()) {
        setScreens(screensAtStart);
    }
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
    // Under the tests' font configuration, which has the font for Chinese unhinted.
    QCOMPARE(box->font().hintingPreference(), QFont::PreferNoHinting);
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
    // Gone from the screen, but its worker is not done yet: the window still takes no click.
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
    host.emplace(time, [gate = gate] { gate->pass(); });
    QMessageBox* box = fire(*host, 0);
    QVERIFY(box);
    // One worker held between its dismissal and its raise, and a second whose dialog has not
    // been shown yet.
    dismiss(box);
    QTRY_COMPARE(gate->arrived(), 1);
    host->reminder->check(0.0);
    QCOMPARE(time.sleeps, 2);
    host.reset();
    QCOMPARE(openReminders().size(), 0);
    // Both workers go on only once the window has gone. Each holds a copy of the gate until it
    // has ended, so the gate's count tells when both have done all they were going to do.
    gate->openUp();
    QTRY_COMPARE(gate.use_count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(openReminders().size(), 0);
}

void TstReminderDialog::keysTypedAsItAppearsDoNotDismissIt_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TstReminderDialog::keysTypedAsItAppearsDoNotDismissIt()
{
    QFETCH(int, key);
    host.emplace(time);
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    QSignalSpy finished(box, &QDialog::finished);
    // A user typing on, a key every half second from the moment it appeared: the keyboard is
    // never quiet for a second, so not one of the keys counts.
    for (int i = 0; i < 20; ++i) {
        time.now += 0.5;
        QTest::keyClick(box->buttons().constFirst(), Qt::Key(key));
    }
    QVERIFY(box->isVisible());
    QCOMPARE(finished.count(), 0);
    // A second with no key: the next one is meant for it.
    time.now += ostrevi::QuietSecond::seconds;
    QTest::keyClick(box->buttons().constFirst(), Qt::Key(key));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!box->isVisible());
}

void TstReminderDialog::aClickAlwaysCounts()
{
    host.emplace(time);
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    QTest::keyClick(box->buttons().constFirst(), Qt::Key_Return);
    QVERIFY(box->isVisible());
    dismiss(box);
    QVERIFY(!box->isVisible());
}

void TstReminderDialog::aKeyInTheWindowBringsItForward()
{
    host.emplace(time);
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    // The user in the main window; the offscreen platform hands a new window the keyboard,
    // which the desktops the end-to-end tests run on do not.
    host->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host->window));
    QTest::keyClick(host->field, Qt::Key_5);
    QTRY_COMPARE(QApplication::activeWindow(), box);
    QCOMPARE(host->field->text(), u"45"_s);
}

void TstReminderDialog::noCompositionInTheWindowWhileItIsUp()
{
    host.emplace(time);
    const auto takesText = [this] {
        // As an input method asks the widget with the keyboard.
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(host->field, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    const auto drawn = [this] {
        // Without the keyboard, so that no cursor is drawn.
        host->field->clearFocus();
        return host->field->grab().toImage();
    };
    const QImage untouched = drawn();
    host->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host->window));
    host->field->setFocus();
    QVERIFY(takesText());
    // Pinyin being typed as the reminder comes: drawn in the field, not yet its text.
    QInputMethodEvent composing(u"nihao"_s, {});
    QCoreApplication::sendEvent(host->field, &composing);
    QVERIFY(drawn() != untouched);
    host->field->setFocus();

    QMessageBox* box = fire(*host, 30);
    QVERIFY(box);
    QVERIFY(!takesText());
    QCOMPARE(host->field->text(), u"45"_s);
    QCOMPARE(drawn(), untouched);
    // What an input method commits as it lets go is held back like any other input.
    QInputMethodEvent commit;
    commit.setCommitString(u"你好"_s);
    QCoreApplication::sendEvent(host->field, &commit);
    QCOMPARE(host->field->text(), u"45"_s);

    QSignalSpy raised(host->reminder, &BreakReminder::reminderRaised);
    dismiss(box);
    QVERIFY(raised.wait());
    QTRY_VERIFY(!host->window.findChild<QMessageBox*>());
    QVERIFY(takesText());
}

void TstReminderDialog::minimisedItComesBack()
{
    host.emplace(time);
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    box->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!box->isMinimized());
    QVERIFY(box->isVisible());
}

void TstReminderDialog::announcedAsANotification()
{
    host.emplace(time);
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    QAccessibleInterface* reminder = QAccessible::queryAccessibleInterface(box);
    QVERIFY(reminder);
    QCOMPARE(reminder->role(), QAccessible::Notification);
    QCOMPARE(reminder->text(QAccessible::Name), u"休息提醒"_s);
    // Its text and its one button, named, are there to be read and pressed.
    QStringList labels;
    QStringList buttons;
    QList<QAccessibleInterface*> pending{reminder};
    while (!pending.isEmpty()) {
        QAccessibleInterface* node = pending.takeFirst();
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (child->role() == QAccessible::StaticText) {
                labels << child->text(QAccessible::Name);
            } else if (child->role() == QAccessible::Button) {
                buttons << child->text(QAccessible::Name);
            }
            pending << child;
        }
    }
    QVERIFY2(labels.contains(u"你已经工作了45分钟啦，快起来走走吧~~"_s),
             qPrintable(labels.join(u" | ")));
    // Qt's own text, in English without its translation; a mnemonic's ampersand is not read.
    QCOMPARE(buttons, QStringList{u"OK"_s});
}

void TstReminderDialog::keyboardLeftWhereTheUserTypes()
{
    // The offscreen platform hands every new window the keyboard, as some window managers do
    // whatever the window asks for: the reminder hands it back.
    host.emplace(time);
    host->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host->window));
    host->field->setFocus();
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &host->window);
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &host->window);
    QCOMPARE(QApplication::focusWidget(), host->field);

    // Once it has been up a while, the keyboard goes where the user or the desktop puts it.
    time.now += 5;
    box->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), box);
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), box);
}

void TstReminderDialog::aClickOnItIsTurningToIt()
{
    // The keyboard handed back as it appeared; then the user clicks its text, where there is
    // nothing to press, within the first seconds.
    host.emplace(time);
    host->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host->window));
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    QTRY_COMPARE(QApplication::activeWindow(), &host->window);
    QCOMPARE(host->heeded, 0);
    const auto labels = box->findChildren<QLabel*>();
    const auto text = std::ranges::find_if(
        labels, [box](const QLabel* label) { return label->text() == box->text(); });
    QVERIFY(text != labels.end());
    QTest::mouseClick(*text, Qt::LeftButton);
    QVERIFY(box->isVisible());
    QVERIFY(host->heeded > 0);
    QTRY_COMPARE(QApplication::activeWindow(), box);
}

void TstReminderDialog::placedAgainAsTheScreensChange_data()
{
    QTest::addColumn<QList<QRect>>("before");
    QTest::addColumn<QPoint>("window");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<QRect>>("after");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("overTheWindow");

    const QRect left(0, 0, 1024, 768);
    const QRect right(1024, 0, 1024, 768);
    // A lower resolution on the monitor in use.
    QTest::newRow("its screen made smaller")
        << QList{left} << QPoint(312, 150) << 0 << QList{QRect(0, 0, 320, 240)} << 0 << false;
    // The main window is left where it is, now on no screen; the reminder is whole on one.
    QTest::newRow("its screen unplugged")
        << QList{left, right} << QPoint(1336, 150) << 1 << QList{left} << 0 << false;
    // The main window off every screen until its monitor is plugged in again.
    QTest::newRow("a screen plugged in")
        << QList{left} << QPoint(1336, 150) << 0 << QList{left, right} << 1 << true;
}

void TstReminderDialog::placedAgainAsTheScreensChange()
{
#ifndef OSTREVI_HAVE_QPA
    QSKIP("plugging screens in and out needs Qt's private headers (qt6-base-private-dev), and "
          "this build was configured without them");
#endif
    QFETCH(QList<QRect>, before);
    QFETCH(QPoint, window);
    QFETCH(int, from);
    QFETCH(QList<QRect>, after);
    QFETCH(int, to);
    QFETCH(bool, overTheWindow);
    setScreens(before);
    QVERIFY(!QTest::currentTestFailed());
    host.emplace(time);
    host->window.move(window);
    // Where a moved window is, and on which screen, Qt learns as the platform's word of it is
    // handled: on a loaded machine, a moment later.
    QTRY_COMPARE(host->window.frameGeometry().topLeft(), window);
    QTRY_COMPARE(host->window.screen(), QGuiApplication::screens().value(from));
    QMessageBox* box = fire(*host, 45);
    QVERIFY(box);
    const auto whole = [box](int index) {
        return QGuiApplication::screens().value(index)->geometry().contains(box->frameGeometry());
    };
    const auto overTheHost = [this, box] {
        return (box->frameGeometry().center() - host->window.frameGeometry().center())
                   .manhattanLength() <= 8;
    };
    const auto where = [this, box] {
        return u"the reminder at %1, %2, the window at %3, %4"_s.arg(box->x())
            .arg(box->y())
            .arg(host->window.x())
            .arg(host->window.y());
    };
    QVERIFY2(whole(from), qPrintable(where()));
    QCOMPARE(overTheHost(), !overTheWindow);

    setScreens(after);
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY2(whole(to), qPrintable(where()));
    QVERIFY2(overTheHost() == overTheWindow, qPrintable(where()));
    QCOMPARE(host->window.pos(), window);
}

QTEST_MAIN(TstReminderDialog)
#include "tst_reminderdialog.moc"
