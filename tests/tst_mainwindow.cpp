// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "app/mainwindow.h"
#include "faketime.h"
#include "helpers.h"
#include "timer/stopwatch.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ostrevi::MainWindow;

// Checks the main window from outside: its place on the screen, its child widgets, their
// accessible names, the Tab order and the status texts after button presses. Each row gets a new
// window built on a fake clock and a config path, and finds its parts by object name or child
// order. The temporary folder, by contrast, lasts for the whole run, so a config file left by one
// test is read by the next window. The widget table expects 60 and therefore relies on running
// before the test that stores 45.
class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void origin_data();
    void origin();
    void window();
    void widgets_data();
    void widgets();
    void fieldShowsTheStartUpInterval();
    void accessibleNames_data();
    void accessibleNames();
    void tabGoesThroughTheControlsInReadingOrder();
    void indicatorsShowTheLatestPress_data();
    void indicatorsShowTheLatestPress();

private:
    QTemporaryDir dir;
    // Declared before window_, so it is destroyed after the window that was given its clock.
    FakeTime time;
    std::optional<MainWindow> window_;
};

// The folder is only checked here, not renewed; the window is what starts afresh.
void TstMainWindow::init()
{
    QVERIFY(dir.isValid());
    window_.emplace(time.clock(), configIn(dir.path()));
}

void TstMainWindow::cleanup()
{
    window_.reset();
}

// The expected origin is half the spare width and a third of the spare height around a 400 x 250
// window. For 1920 x 1080 that is 1520 / 2 = 760 and 830 / 3 = 276.
void TstMainWindow::origin_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("origin");

    QTest::newRow("800 x 600: 350 / 3 truncates") << QSize(800, 600) << QPoint(200, 116);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QPoint(760, 276);
    QTest::newRow("just fits") << QSize(400, 250) << QPoint(0, 0);
    // A negative origin is kept, not clamped to 0: (360 - 400) / 2 = -20, so the window overhangs
    // equally on both sides.
    QTest::newRow("narrower than the window") << QSize(360, 600) << QPoint(-20, 116);
    // Toward zero, not down: -25 / 2 is -12 and -50 / 3 is -16.
    QTest::newRow("smaller both ways, odd") << QSize(375, 200) << QPoint(-12, -16);
}

// Works on plain sizes, so screens that the test machine does not have can be covered.
void TstMainWindow::origin()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, origin);
    QCOMPARE(ostrevi::windowOrigin(screen, MainWindow::windowSize), origin);
}

void TstMainWindow::window()
{
    QCOMPARE(window_->windowTitle(), u"Ostrevi"_s);
    QCOMPARE(window_->size(), QSize(400, 250));
    // Run on offscreen screens of both sizes (see the test registration).
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (screen == QSize(800, 600)) {
        QCOMPARE(window_->pos(), QPoint(200, 116));
    } else if (screen == QSize(360, 600)) {
        QCOMPARE(window_->pos(), QPoint(-20, 116));
    } else {
        // An unlisted screen size fails the test, so that a changed registration cannot silently
        // skip the position check.
        QFAIL(qPrintable(u"no expected position for a %1 x %2 screen"_s.arg(screen.width())
                             .arg(screen.height())));
    }
}

void TstMainWindow::widgets_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");

    // In creation order, which is also stacking order.
    QTest::newRow("work-time label") << 0 << QPoint(50, 50) << u"QLabel"_s << u"工作时间: "_s;
    QTest::newRow("interval label")
        << 1 << QPoint(50, 90) << u"QLabel"_s << u"提醒时间\uff08分钟\uff09: "_s;
    QTest::newRow("interval field") << 2 << QPoint(160, 90) << u"QLineEdit"_s << u"60"_s;
    // The kind is compared with the meta-object's class name, which includes the namespace.
    QTest::newRow("stopwatch") << 3 << QPoint(160, 50) << u"ostrevi::StopWatch"_s << u"00:00:00"_s;
    QTest::newRow("start") << 4 << QPoint(50, 150) << u"QPushButton"_s << u"开始工作"_s;
    QTest::newRow("break") << 5 << QPoint(150, 150) << u"QPushButton"_s << u"起来走走"_s;
    QTest::newRow("enable") << 6 << QPoint(250, 150) << u"QPushButton"_s << u"开启提醒"_s;
    QTest::newRow("work status") << 7 << QPoint(310, 50) << u"QLabel"_s << QString();
    QTest::newRow("reminder status") << 8 << QPoint(310, 90) << u"QLabel"_s << QString();
}

void TstMainWindow::widgets()
{
    QFETCH(int, order);
    QFETCH(QPoint, pos);
    QFETCH(QString, kind);
    QFETCH(QString, text);

    // Direct children only, because composite widgets may have children of their own that would
    // shift the indexes. The list follows creation order unless a widget is raised or lowered.
    const auto children = window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Also guards the at() below, whose index comes from the table.
    QCOMPARE(children.size(), 9);
    QWidget* widget = children.at(order);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->pos(), pos);
    // Each widget has exactly its preferred size, whatever the font makes that, so no pixel sizes
    // are written down here.
    QCOMPARE(widget->size(), widget->sizeHint());

    // Stays empty for a widget of another kind. The status labels expect an empty text too, but
    // the class name check above has already settled their kind.
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        shown = label->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        shown = edit->text();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        shown = button->text();
    } else if (auto* sw = qobject_cast<ostrevi::StopWatch*>(widget)) {
        shown = sw->text();
    }
    QCOMPARE(shown, text);
}

// The file has to be in place before the window is built, hence the reset and second emplace. The
// field shows the parsed number, so " +0045\n" appears as "45" and not as the file's text.
void TstMainWindow::fieldShowsTheStartUpInterval()
{
    window_.reset();
    QVERIFY(writeBytes(configIn(dir.path()), " +0045\n"));
    window_.emplace(time.clock(), configIn(dir.path()));
    QCOMPARE(part<QLineEdit>(*window_, "entry_usr_pwd")->text(), u"45"_s);
}

// Each letter in "presses" is one click: S for start, B for break. The last letter alone decides
// the text and colour, and repeating a button does not toggle it.
void TstMainWindow::indicatorsShowTheLatestPress_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");

    // The colours are blue for working and red for a break. QColor ignores the alpha bits of such
    // a value, so both are opaque.
    QTest::newRow("start") << u"S"_s << u"工作中"_s << QColor(0x0000ff);
    QTest::newRow("break") << u"B"_s << u"休息中"_s << QColor(0xff0000);
    QTest::newRow("start, break") << u"SB"_s << u"休息中"_s << QColor(0xff0000);
    QTest::newRow("break, start") << u"BS"_s << u"工作中"_s << QColor(0x0000ff);
    QTest::newRow("start twice") << u"SS"_s << u"工作中"_s << QColor(0x0000ff);
    QTest::newRow("start, break, break") << u"SBB"_s << u"休息中"_s << QColor(0xff0000);
}

void TstMainWindow::indicatorsShowTheLatestPress()
{
    QFETCH(QString, presses);
    QFETCH(QString, text);
    QFETCH(QColor, colour);

    for (QChar press : presses) {
        QTest::mouseClick(
            part<QPushButton>(*window_, press == u'S' ? "startButton" : "breakButton"),
            Qt::LeftButton);
    }
    const auto* status = part<QLabel>(*window_, "workStatus");
    QCOMPARE(status->text(), text);
    QCOMPARE(status->palette().color(QPalette::WindowText), colour);
    // The label began empty, so it must have been resized for the new text or the words would be
    // cut off.
    QCOMPARE(status->size(), status->sizeHint());
    // Start and break must leave the reminder status blank, and the display still reads zero as
    // this test never advances the fake clock.
    QCOMPARE(part<QLabel>(*window_, "reminderStatus")->text(), QString());
    QCOMPARE(part<ostrevi::StopWatch>(*window_, "sw")->text(), u"00:00:00"_s);
}

void TstMainWindow::accessibleNames_data()
{
    QTest::addColumn<QByteArray>("part"); // by object name; none for the window itself
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("window") << QByteArray() << QAccessible::Window << u"Ostrevi"_s;
    // The name equals the full text of the label beside the field, colon and space included.
    QTest::newRow("interval field, by its label")
        << "entry_usr_pwd"_ba << QAccessible::EditableText << u"提醒时间（分钟）: "_s;
    // Unlike the interval field's name, this one lacks the colon and space of the visible label.
    QTest::newRow("work-time display")
        << "timestr"_ba << QAccessible::EditableText << u"工作时间"_s;
    QTest::newRow("start") << "startButton"_ba << QAccessible::Button << u"开始工作"_s;
    QTest::newRow("break") << "breakButton"_ba << QAccessible::Button << u"起来走走"_s;
    QTest::newRow("enable") << "enableButton"_ba << QAccessible::Button << u"开启提醒"_s;
}

void TstMainWindow::accessibleNames()
{
    QFETCH(QByteArray, part);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    // The fetched variable hides the helper function of the same name, so the global one is called
    // with "::".
    QWidget* widget = part.isEmpty() ? &*window_ : ::part<QWidget>(*window_, part.constData());
    // Qt keeps ownership of the interface, so it is not deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TstMainWindow::tabGoesThroughTheControlsInReadingOrder()
{
    window_->show();
    window_->activateWindow();
    // Keyboard focus is only given within an active window, so the test waits before setting it.
    QVERIFY(QTest::qWaitForWindowActive(&*window_));
    auto* field = part<QLineEdit>(*window_, "entry_usr_pwd");
    field->setFocus();
    // Starting from the field, the first Tab wraps round to the start button and the fourth
    // returns to the field. The full circle also shows that no other widget, such as the time
    // display, takes a Tab stop.
    const QList<QWidget*> order{part<QPushButton>(*window_, "startButton"),
                                part<QPushButton>(*window_, "breakButton"),
                                part<QPushButton>(*window_, "enableButton"), field};
    for (QWidget* next : order) {
        // The key goes to whichever widget has the focus now, so each step builds on the one
        // before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
