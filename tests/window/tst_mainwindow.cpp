// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "faketime.h"
#include "helpers.h"
#include "timer/breakreminder.h"
#include "window/mainwindow.h"
#include "window/stopwatch.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using ostrevi::MainWindow;

namespace {

// Contrast as WCAG 2 reckons it, worked out here apart from the program's own.
double contrast(const QColor& one, const QColor& other)
{
    // Relative luminance runs from 0 for black to 1 for white, so those two give 1.05 / 0.05 = 21,
    // the highest ratio there is. Green weighs most and blue least: pure blue comes to just
    // 0.0722, which is why it is hard to read on a dark window.
    const auto luminance = [](const QColor& colour) {
        // Undoes the sRGB curve for one channel in 0 to 1, as redF() and its like return it; the
        // weights hold only for linear light.
        const auto linear = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double a = luminance(one);
    const double b = luminance(other);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05 also
    // keeps black from dividing by zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A desktop colour scheme cut down to one background and one text colour. Roles not set here keep
// the application's default colours.
QPalette scheme(QColor window, QColor text)
{
    QPalette palette;
    // Set without naming a colour group, each role changes for active, inactive and disabled
    // widgets alike, so the result does not depend on whether the window is active.
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setColor(role, window);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, text);
    }
    return palette;
}

// The seconds a display text stands for; a leading minus is a time before the start.
double secondsOf(const QString& hhmmss)
{
    // The sign has to come off before the split: "-00" reads as zero hours, so "-00:05:00" would
    // otherwise count as +300 seconds instead of -300.
    const bool before = hhmmss.startsWith(u'-');
    const QStringList parts = hhmmss.mid(before ? 1 : 0).split(u':');
    // Hours may have more than two digits: "100:00:00" gives 360000.
    const double seconds =
        parts[0].toDouble() * 3600 + parts[1].toDouble() * 60 + parts[2].toDouble();
    return before ? -seconds : seconds;
}

} // namespace

// The window as its user drives it: its parts, and a work period from start to break with the
// reminders that come on the way.
class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function, and before each row of one that has data,
    // and cleanup() after it, so no row sees what another left.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus _data, and runs it once for each row
    // that one adds.
    void origin_data();
    void origin();
    void placedOnTheScreen();
    void widgets_data();
    void widgets();
    void fieldShowsTheStartUpInterval();
    void accessibleNames_data();
    void accessibleNames();
    void tabGoesThroughTheControlsInReadingOrder();
    void returnInTheFieldApplies_data();
    void returnInTheFieldApplies();
    void returnOnAButtonPressesIt_data();
    void returnOnAButtonPressesIt();
    void theFieldTakesAPasteWholeOrNotAtAll_data();
    void theFieldTakesAPasteWholeOrNotAtAll();
    void indicatorsShowTheLatestPress_data();
    void indicatorsShowTheLatestPress();
    void nothingOverlapsAtAnyDesktopFontSize_data();
    void nothingOverlapsAtAnyDesktopFontSize();
    void indicatorsReadableOnADarkScheme_data();
    void indicatorsReadableOnADarkScheme();
    void indicatorsFollowASchemeChange();

    void offMeansNoReminder();
    void remindsAgainEveryTenMinutes();
    void dialogLeftOpenPastTheNextReminder();
    void noReminder_data();
    void noReminder();
    void breakWithStartUpIntervalZero();
    void applyingZeroRemindsOnTheFirstTick();
    void setRest_data();
    void setRest();
    void setRestWhenTheSaveFails();
    void breakRearmsWithTheStartUpInterval();

private:
    QList<QMessageBox*> openReminders() const;
    ostrevi::StopWatch* stopwatch() const;
    qint64 reminderThreshold() const;
    void press(const char* button);
    void startWith(const QByteArray& config);
    void startWork();
    void workUntil(const QString& hhmmss);
    void type(const QString& text);
    QMessageBox* waitForReminder(qint64 minutes);
    void dismiss(QMessageBox* box);

    // A folder of each test's own: what one test saves is no other's start.
    std::optional<QTemporaryDir> dir;
    // Declared before the window, so it is destroyed after it. Tests move the clock by setting
    // now; sleeps counts the one-second holds that reminders make.
    FakeTime time;
    // The clock's reading when work was last started; workUntil() counts from here.
    double workStart = 0;
    // Optional, so that a test can destroy the window and make another over a different
    // config.txt.
    std::optional<MainWindow> window;
    // Each text the work-time display has changed to since startWith(), oldest first. Entries stay
    // for the whole test, so a text seen once satisfies workUntil() from then on.
    QStringList shown;
};

// The window made here finds no config.txt in its new folder and so starts with its default of 60.
// Tests that need another interval replace it through startWith(), which is also what begins the
// recording in shown.
void TstMainWindow::init()
{
    dir.emplace();
    QVERIFY(dir->isValid());
    time = {};
    shown.clear();
    window.emplace(time.clock(), configIn(dir->path()));
}

// The window goes first, while the clock and the folder it was given still exist. The unmount's
// result goes unread: where a test mounted nothing, the call fails and changes nothing.
void TstMainWindow::cleanup()
{
    window.reset();
    // A mount left over a folder would keep QTemporaryDir from removing it.
    umount2(QFile::encodeName(dir->path()).constData(), MNT_DETACH);
    // Removes the folder now; the path was needed up to the line above.
    dir.reset();
}

// The reminders up over the window, which owns them.
QList<QMessageBox*> TstMainWindow::openReminders() const
{
    QList<QMessageBox*> open = window->findChildren<QMessageBox*>();
    // A dismissed reminder is hidden at once but can stay a child of the window until its worker
    // has raised the threshold, so being a child is not enough to count as open.
    open.removeIf([](const QMessageBox* box) { return !box->isVisible(); });
    return open;
}

ostrevi::StopWatch* TstMainWindow::stopwatch() const
{
    return part<ostrevi::StopWatch>(*window, "sw");
}

// In minutes. The tests find 10000000 here while reminders are off, and after applying text that
// is not a whole number.
qint64 TstMainWindow::reminderThreshold() const
{
    return part<ostrevi::BreakReminder>(*window, "reminder")->threshold();
}

// Finds the button by object name. The click is delivered before mouseClick() returns, so callers
// can check its direct effects on the next line.
void TstMainWindow::press(const char* button)
{
    QTest::mouseClick(part<QPushButton>(*window, button), Qt::LeftButton);
}

// The window started afresh over a config.txt holding these bytes.
void TstMainWindow::startWith(const QByteArray& config)
{
    // The old window is gone before the file is written, so two windows never share the folder.
    window.reset();
    // The window is made either way, so that a failed write fails the test without a crash.
    const bool written = writeBytes(configIn(dir->path()), config);
    // Made after the write, because the window takes its start-up interval from the file as it is
    // constructed.
    window.emplace(time.clock(), configIn(dir->path()));
    auto* display = part<QLineEdit>(*window, "timestr");
    // Connected once the window exists, so the initial 00:00:00 is not recorded. textChanged comes
    // only when the text differs, so a tick that shows the same second adds nothing.
    connect(display, &QLineEdit::textChanged, this, [this](const QString& text) { shown << text; });
    // A failure here returns from this helper alone; the calling test goes on and still uses the
    // window.
    QVERIFY(written);
}

void TstMainWindow::startWork()
{
    // Read before the press, since a reminder on the first tick holds the clock and moves it on by
    // a second; read afterwards, the start would be that second late.
    workStart = time.now;
    press("startButton");
}

// Moves the clock to that much work and lets the stopwatch's own ticks show it.
void TstMainWindow::workUntil(const QString& hhmmss)
{
    // The clock jumps, so seconds in between are never shown: "00:44:59" sets it 2699 seconds
    // after the start. To have a reminder come, a test must stop at its exact second.
    time.now = workStart + secondsOf(hhmmss);
    // Waits with the event loop running, as the ticks need it. It looks through all the texts, not
    // just the last: a reminder at 00:45:00 moves the clock on, and the display may show 00:45:01
    // by the time of the check.
    QTRY_VERIFY2(shown.contains(hhmmss), qPrintable(shown.join(u' ')));
}

// Replaces the whole text without pressing a key. Nothing is applied or saved until the enable
// button, or Return in the field, is pressed.
void TstMainWindow::type(const QString& text)
{
    part<QLineEdit>(*window, "entry_usr_pwd")->setText(text);
}

// The one open reminder, checked to name these minutes; null, with the test failed, otherwise.
QMessageBox* TstMainWindow::waitForReminder(qint64 minutes)
{
    QMessageBox* box = nullptr;
    // The checking macros leave by a plain return, which a function returning a pointer does not
    // allow; inside this lambda they can, and the code after it still runs.
    [&] {
        // The dialog comes by way of a worker thread and the event loop, so it is waited for.
        // Exactly one must be open, or the choice of the first would mean nothing.
        QTRY_COMPARE(openReminders().size(), 1);
        box = openReminders().constFirst();
        QCOMPARE(box->text(), ostrevi::reminderText(minutes));
    }();
    // Failing here does not end the calling test, so each caller checks the pointer before using
    // it.
    return QTest::currentTestFailed() ? nullptr : box;
}

void TstMainWindow::dismiss(QMessageBox* box)
{
    // Read before the click: afterwards the worker may raise it at any moment.
    const qint64 before = reminderThreshold();
    QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
    // The raise comes from the reminder's worker after the dialog closes, so it is waited for: 45
    // becomes 55.
    QTRY_COMPARE(reminderThreshold(), before + 10);
    // Waits for the box to be destroyed, not just hidden. While it is still the window's child the
    // window takes no input, and the test's next press would be lost.
    QTRY_VERIFY(!window->findChild<QMessageBox*>());
}

void TstMainWindow::origin_data()
{
    // The place is half the spare width and a third of the spare height around a 400 x 250 window.
    // On 1920 x 1080 that is 1520 / 2 = 760 and 830 / 3 = 276.67, cut to 276.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("origin");

    QTest::newRow("800 x 600: 350 / 3 truncates") << QSize(800, 600) << QPoint(200, 116);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QPoint(760, 276);
    QTest::newRow("just fits") << QSize(400, 250) << QPoint(0, 0);
    QTest::newRow("narrower than the window") << QSize(360, 600) << QPoint(-20, 116);
    // Toward zero, not down: -25 / 2 is -12 and -50 / 3 is -16.
    QTest::newRow("smaller both ways, odd") << QSize(375, 200) << QPoint(-12, -16);
}

void TstMainWindow::origin()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, origin);
    QCOMPARE(ostrevi::windowOrigin(screen, MainWindow::windowSize), origin);
}

void TstMainWindow::placedOnTheScreen()
{
    QCOMPARE(window->windowTitle(), u"Ostrevi"_s);
    QCOMPARE(window->size(), QSize(400, 250));
    // The screens this test is run with (tests/offscreen-*.json), by the primary one.
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // Places are in desktop coordinates, so a screen's own offset is added. On the right-hand one,
    // (1024 - 400) / 2 = 312 and (768 - 250) / 3 gives 172.
    const std::pair<QRect, QPoint> known[] = {
        {QRect(0, 0, 800, 600), QPoint(200, 116)},
        // The right-hand one of two, 1024 x 768 beside an 800 x 600: centred within it.
        {QRect(800, 0, 1024, 768), QPoint(800 + 312, 172)},
    };
    const auto* screen = std::find_if(std::begin(known), std::end(known),
                                      [&](const auto& one) { return one.first == primary; });
    // Must come before the position check, which would otherwise read past the end of the table on
    // an unlisted screen.
    QVERIFY2(screen != std::end(known), "a screen this test knows no place for");
    QCOMPARE(window->pos(), screen->second);
}

void TstMainWindow::widgets_data()
{
    // The index among the window's direct children, which widgets() uses to pick the one to check.
    QTest::addColumn<int>("order");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // Under the tests' font configuration: the font for Chinese unhinted, that for the digits not.
    QTest::addColumn<QFont::HintingPreference>("hinting");

    // In creation order, which is also stacking order.
    QTest::newRow("work-time label")
        << 0 << QPoint(50, 50) << u"QLabel"_s << u"工作时间: "_s << QFont::PreferNoHinting;
    QTest::newRow("interval label") << 1 << QPoint(50, 90) << u"QLabel"_s
                                    << u"提醒时间\uff08分钟\uff09: "_s << QFont::PreferNoHinting;
    // The 60 is the default: init() leaves the folder without a config.txt.
    QTest::newRow("interval field")
        << 2 << QPoint(160, 90) << u"QLineEdit"_s << u"60"_s << QFont::PreferDefaultHinting;
    QTest::newRow("stopwatch") << 3 << QPoint(160, 50) << u"ostrevi::StopWatch"_s << u"00:00:00"_s
                               << QFont::PreferDefaultHinting;
    QTest::newRow("start") << 4 << QPoint(50, 150) << u"QPushButton"_s << u"开始工作"_s
                           << QFont::PreferNoHinting;
    QTest::newRow("break") << 5 << QPoint(150, 150) << u"QPushButton"_s << u"起来走走"_s
                           << QFont::PreferNoHinting;
    QTest::newRow("enable") << 6 << QPoint(250, 150) << u"QPushButton"_s << u"开启提醒"_s
                            << QFont::PreferNoHinting;
    // Both indicators start empty; the first press of a button fills them.
    QTest::newRow("work status") << 7 << QPoint(310, 50) << u"QLabel"_s << QString()
                                 << QFont::PreferNoHinting;
    QTest::newRow("reminder status")
        << 8 << QPoint(310, 90) << u"QLabel"_s << QString() << QFont::PreferNoHinting;
}

void TstMainWindow::widgets()
{
    QFETCH(int, order);
    QFETCH(QPoint, pos);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QFont::HintingPreference, hinting);

    // Direct children only: the stopwatch holds a QLineEdit of its own, which would shift the
    // order if it were counted.
    const auto children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Also guards at(order) below, which needs an index in range.
    QCOMPARE(children.size(), 9);
    QWidget* widget = children.at(order);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->pos(), pos);
    // Each part is as large as its content asks for, which the fixed positions count on to keep
    // neighbours apart.
    QCOMPARE(widget->size(), widget->sizeHint());

    // QWidget has no text of its own, so each kind is asked in its own way. This local hides the
    // member of the same name.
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
    QCOMPARE(widget->font().hintingPreference(), hinting);
}

void TstMainWindow::fieldShowsTheStartUpInterval()
{
    // The field shows the number read, not the bytes of the file: sign, leading zeros, space and
    // line break are all gone.
    startWith(" +0045\n");
    QCOMPARE(part<QLineEdit>(*window, "entry_usr_pwd")->text(), u"45"_s);
}

void TstMainWindow::nothingOverlapsAtAnyDesktopFontSize_data()
{
    QTest::addColumn<int>("points");
    // Plasma's 10, GNOME's and Ubuntu's 11, and either side.
    for (const int points : {9, 10, 11, 12, 14}) {
        QTest::addRow("%d pt", points) << points;
    }
}

void TstMainWindow::nothingOverlapsAtAnyDesktopFontSize()
{
    QFETCH(int, points);
    // As the desktop's platform theme sets it before any window is made.
    const QFont desktop = QApplication::font();
    QFont font = desktop;
    font.setPointSize(points);
    // Has to be set before startWith(), which makes the window that is measured.
    QApplication::setFont(font);
    startWith("60");
    // Put back before the checks below, any of which can return early and would leave the size to
    // the tests that follow.
    QApplication::setFont(desktop);
    // Fills both indicators: left empty, they would take up too little room to show an overlap.
    press("startButton");
    press("enableButton");

    const QRect inside(QPoint(0, 0), MainWindow::windowSize);
    const auto parts = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(parts.size(), 9);
    for (const QWidget* part : parts) {
        QVERIFY2(inside.contains(part->geometry()), qPrintable(part->objectName()));
        for (const QWidget* other : parts) {
            // A widget intersects itself, so it is skipped. Rectangles that merely touch share no
            // pixel and pass.
            QVERIFY2(part == other || !part->geometry().intersects(other->geometry()),
                     qPrintable(part->objectName() + u" overlaps "_s + other->objectName()));
        }
    }
    // Nor can it be made smaller, to hide some, or larger.
    for (const QSize asked : {QSize(300, 200), QSize(800, 600)}) {
        // QWidget::resize() keeps within the minimum and maximum size, so a window fixed at 400 x
        // 250 stays so whatever is asked.
        window->resize(asked);
        QCOMPARE(window->size(), MainWindow::windowSize);
    }
}

void TstMainWindow::indicatorsReadableOnADarkScheme_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("Breeze Dark") << scheme(QColor(49, 54, 59), QColor(239, 240, 241));
    QTest::newRow("black") << scheme(Qt::black, Qt::white);
    // The hardest row. This grey has a luminance of about 0.102, so even black reaches only about
    // 3.0 against it and plain blue about 1.25. Just a much lighter colour, of luminance 0.635 or
    // more, gets to 4.5.
    QTest::newRow("a grey window") << scheme(QColor(90, 90, 90), QColor(230, 230, 230));
}

void TstMainWindow::indicatorsReadableOnADarkScheme()
{
    QFETCH(QPalette, palette);
    window->setPalette(palette);
    const QColor background = palette.color(QPalette::Window);
    // Hues are in degrees: 240 is blue and 0 is red. The break comes last, so the work indicator
    // is seen to go from one to the other.
    for (const auto& [button, indicator, hue] : {std::tuple("startButton", "workStatus", 240),
                                                 std::tuple("enableButton", "reminderStatus", 240),
                                                 std::tuple("breakButton", "workStatus", 0)}) {
        press(button);
        const QColor shown =
            part<QLabel>(*window, indicator)->palette().color(QPalette::WindowText);
        // Still blue, or red, and as readable as text should be.
        QCOMPARE(shown.hslHue(), hue);
        // Saturation is taken in HSL, where a colour can be lightened and keep it; a pale grey
        // that passes on contrast alone fails here.
        QVERIFY2(shown.hslSaturationF() > 0.9F, qPrintable(shown.name()));
        QVERIFY2(contrast(shown, background) >= 4.5,
                 qPrintable(u"%1 on %2"_s.arg(shown.name(), background.name())));
    }
}

void TstMainWindow::indicatorsFollowASchemeChange()
{
    // Pressed before the scheme changes: the colour of an indicator already showing has to be
    // worked out again with no further press.
    press("startButton");
    const auto* status = part<QLabel>(*window, "workStatus");
    QCOMPARE(status->palette().color(QPalette::WindowText), QColor(0x0000ff));
    window->setPalette(scheme(QColor(49, 54, 59), QColor(239, 240, 241)));
    QVERIFY(contrast(status->palette().color(QPalette::WindowText), QColor(49, 54, 59)) >= 4.5);
    // An empty palette takes the window's own colours away again. The exact blue must return, so
    // the lightened shade may not stick.
    window->setPalette(QPalette());
    QCOMPARE(status->palette().color(QPalette::WindowText), QColor(0x0000ff));
}

void TstMainWindow::accessibleNames_data()
{
    QTest::addColumn<QByteArray>("part"); // by object name; none for the window itself
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("window") << QByteArray() << QAccessible::Window << u"Ostrevi"_s;
    // The field is named by the text of the label beside it, colon and trailing space included;
    // its own content is its value, not its name.
    QTest::newRow("interval field, by its label")
        << "entry_usr_pwd"_ba << QAccessible::EditableText << u"提醒时间（分钟）: "_s;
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
    // The local part hides the helper function of that name, hence the leading colons. An empty
    // name stands for the window.
    QWidget* widget = part.isEmpty() ? &*window : ::part<QWidget>(*window, part.constData());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TstMainWindow::tabGoesThroughTheControlsInReadingOrder()
{
    // Tab moves the focus only in an active window, so the window is shown and waited for first.
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&*window));
    auto* field = part<QLineEdit>(*window, "entry_usr_pwd");
    field->setFocus();
    // Starting in the field and ending there makes this the full circle. The work-time display is
    // also a line edit but must not be a stop on the way.
    const QList<QWidget*> order{part<QPushButton>(*window, "startButton"),
                                part<QPushButton>(*window, "breakButton"),
                                part<QPushButton>(*window, "enableButton"), field};
    for (QWidget* next : order) {
        // The key goes to whatever has the focus, so each step leaves from where the last one
        // really ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TstMainWindow::returnInTheFieldApplies_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter, on the keypad") << int(Qt::Key_Enter);
}

void TstMainWindow::returnInTheFieldApplies()
{
    QFETCH(int, key);
    auto* field = part<QLineEdit>(*window, "entry_usr_pwd");
    field->setText(u"30"_s);
    QTest::keyClick(field, Qt::Key(key));
    // The new window starts with reminders off, so the indicator, the threshold and the file can
    // have changed only through the key.
    QCOMPARE(part<QLabel>(*window, "reminderStatus")->text(), u"已开启"_s);
    QCOMPARE(reminderThreshold(), 30);
    QCOMPARE(bytesOf(configIn(dir->path())), "30"_ba);
}

void TstMainWindow::returnOnAButtonPressesIt_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("indicator");
    QTest::addColumn<QString>("shown");

    // Two keys on three buttons make six rows. Outside a dialog a QPushButton by default answers
    // to Space and not to these keys, so they need a test of their own.
    for (const auto& [name, key] :
         {std::pair("Return", Qt::Key_Return), std::pair("Enter", Qt::Key_Enter)}) {
        QTest::addRow("%s on 开始工作", name)
            << "startButton"_ba << int(key) << "workStatus"_ba << u"工作中"_s;
        QTest::addRow("%s on 起来走走", name)
            << "breakButton"_ba << int(key) << "workStatus"_ba << u"休息中"_s;
        QTest::addRow("%s on 开启提醒", name)
            << "enableButton"_ba << int(key) << "reminderStatus"_ba << u"已开启"_s;
    }
}

void TstMainWindow::returnOnAButtonPressesIt()
{
    QFETCH(QByteArray, button);
    QFETCH(int, key);
    QFETCH(QByteArray, indicator);
    QFETCH(QString, shown);
    QTest::keyClick(part<QPushButton>(*window, button.constData()), Qt::Key(key));
    QCOMPARE(part<QLabel>(*window, indicator.constData())->text(), shown);
}

void TstMainWindow::theFieldTakesAPasteWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");

    // 32764 zeros and two digits make 32766 characters, against QLineEdit's default limit of
    // 32767. The number is still 45.
    const QString longest = QString(32764, u'0') + u"45"_s; // one short of the limit
    QTest::newRow("long, and taken whole") << longest << longest;
    // Cut at the field's limit it would read as 0.
    QTest::newRow("past the field's limit, refused") << QString(39998, u'0') + u"45"_s << u"30"_s;
}

void TstMainWindow::theFieldTakesAPasteWholeOrNotAtAll()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    auto* field = part<QLineEdit>(*window, "entry_usr_pwd");
    field->setText(u"30"_s);
    // With all of it selected, a paste that is taken replaces the 30, and one that is refused must
    // leave the selected text alone.
    field->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    // Pasted by the keyboard shortcut, since setText() would not go the way a user's paste does.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), kept);
    press("enableButton");
    // Shows which text was applied: 45 from the long paste, or the 30 that was there before the
    // refused one.
    QCOMPARE(reminderThreshold(), kept == pasted ? 45 : 30);
    // The file gets the text as it stands in the field, zeros and all, not the number read from
    // it.
    QCOMPARE(bytesOf(configIn(dir->path())), kept.toUtf8());
}

void TstMainWindow::indicatorsShowTheLatestPress_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");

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
        // Written out because the loop variable hides the press() helper. S is the start button
        // and anything else the break.
        QTest::mouseClick(part<QPushButton>(*window, press == u'S' ? "startButton" : "breakButton"),
                          Qt::LeftButton);
    }
    const auto* status = part<QLabel>(*window, "workStatus");
    QCOMPARE(status->text(), text);
    QCOMPARE(status->palette().color(QPalette::WindowText), colour);
    // The label was made empty, so it has to be resized with each new text or the words would be
    // cut off.
    QCOMPARE(status->size(), status->sizeHint());
    QCOMPARE(part<QLabel>(*window, "reminderStatus")->text(), QString());
}

void TstMainWindow::offMeansNoReminder()
{
    startWith("45");
    // A stored interval does not turn reminders on: until the enable button or a break sets it,
    // the threshold is out of reach.
    QCOMPARE(reminderThreshold(), 10000000);
    startWork();
    for (const auto& at : {u"00:45:00"_s, u"01:00:00"_s, u"08:00:00"_s, u"100:00:00"_s}) {
        workUntil(at);
    }
    // Counts holds as well as dialogs: a reminder holds the clock as it is raised, so one whose
    // dialog is still on its way would show here.
    QCOMPARE(time.sleeps, 0);
    QCOMPARE(openReminders().size(), 0);
}

void TstMainWindow::remindsAgainEveryTenMinutes()
{
    startWith("45");
    press("enableButton");
    startWork();

    // One second short, 2699 against 2700: nothing may come yet.
    workUntil(u"00:44:59"_s);
    QCOMPARE(openReminders().size(), 0);
    // Each dismissal raises the threshold by ten, so the next round's time and minutes hold only
    // if the last round ended properly.
    for (const auto& [at, minutes] : {std::pair(u"00:45:00"_s, 45), std::pair(u"00:55:00"_s, 55),
                                      std::pair(u"01:05:00"_s, 65)}) {
        workUntil(at);
        QMessageBox* box = waitForReminder(minutes);
        QVERIFY(box);
        // The stopwatch keeps counting while the dialog is up.
        time.now += 30;
        // One second comes from the reminder's hold and 30 from the line above, so 00:45:00 goes
        // on to 00:45:31.
        QTRY_VERIFY(shown.constLast().endsWith(u":31"_s));
        dismiss(box);
    }
}

void TstMainWindow::dialogLeftOpenPastTheNextReminder()
{
    startWith("45");
    press("enableButton");
    startWork();
    workUntil(u"00:45:00"_s);
    QMessageBox* box = waitForReminder(45);
    QVERIFY(box);
    // The threshold rises only on dismissal, so it is still 45 here and 00:55:00 matches nothing.
    workUntil(u"00:55:00"_s);
    workUntil(u"00:56:00"_s);
    QCOMPARE(openReminders().size(), 1);
    dismiss(box);
    // Raised to 55 when 56 minutes have already gone by: its second is past and cannot match again
    // in this work period.
    QCOMPARE(reminderThreshold(), 55);
    // A threshold moved on to the next full ten would be 65 and would match here.
    workUntil(u"01:05:00"_s);
    workUntil(u"03:00:00"_s);
    // The one hold is that of the first reminder.
    QCOMPARE(time.sleeps, 1);
    QCOMPARE(openReminders().size(), 0);
}

void TstMainWindow::noReminder_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QStringList>("times");

    // Applied mid-period, below the minutes already worked.
    QTest::newRow("threshold already passed")
        << u"20"_s << QStringList{u"00:40:00"_s, u"01:00:00"_s};
    // Minus five minutes is -300 seconds, which a clock going forward does not show. The row after
    // this one sets the clock to exactly that and still expects nothing, so an equal number of
    // seconds is not enough.
    QTest::newRow("negative") << u"-5"_s << QStringList{u"00:05:00"_s, u"01:00:00"_s};
    // The clock set back to five minutes before the start.
    QTest::newRow("negative, clock set back") << u"-5"_s << QStringList{u"-00:05:00"_s};
    // A tick held up past the matching second: that reminder is gone for this period.
    QTest::newRow("matching second skipped")
        << u"31"_s << QStringList{u"00:30:59"_s, u"00:31:01"_s, u"00:41:00"_s, u"02:00:00"_s};
}

void TstMainWindow::noReminder()
{
    QFETCH(QString, interval);
    QFETCH(QStringList, times);

    startWith("60");
    startWork();
    // Half an hour is worked before the interval is applied, so that 20 is already past and 31 is
    // still to come.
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

void TstMainWindow::breakWithStartUpIntervalZero()
{
    startWith("0");
    startWork();
    workUntil(u"00:00:10"_s);
    // The display started at zero and the stored interval is zero, yet nothing came: reminders are
    // off until the break below re-arms them.
    QCOMPARE(time.sleeps, 0);

    // The break's zeroed display matches the re-armed threshold at once.
    press("breakButton");
    QMessageBox* box = waitForReminder(0);
    QVERIFY(box);
    dismiss(box);
    QCOMPARE(reminderThreshold(), 10);

    // Stopped: a break re-arms but shows no time, so nothing matches.
    press("breakButton");
    // Back from 10 to the start-up interval, which shows that the break was taken.
    QCOMPARE(reminderThreshold(), 0);
    QCOMPARE(time.sleeps, 1);
}

void TstMainWindow::applyingZeroRemindsOnTheFirstTick()
{
    startWith("60");
    type(u"0"_s);
    press("enableButton");
    // The threshold of 0 is in place before the start, so the first 00:00:00 matches it.
    startWork();
    // The first tick comes with the press itself, and its reminder holds the clock.
    QCOMPARE(time.sleeps, 1);
    QMessageBox* box = waitForReminder(0);
    QVERIFY(box);
    dismiss(box);
    QCOMPARE(reminderThreshold(), 10);
}

void TstMainWindow::setRest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("threshold");
    // What config.txt holds afterwards, byte for byte.
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("plain") << u"30"_s << 30LL << "30"_ba;
    QTest::newRow("spaces kept in the file") << u" 30 "_s << 30LL << " 30 "_ba;
    // Digits of other widths count as digits, but the file keeps the characters as typed, in
    // UTF-8.
    QTest::newRow("full-width digits") << u"４５"_s << 45LL << "\xef\xbc\x94\xef\xbc\x95"_ba;
    QTest::newRow("leading zeros") << u"007"_s << 7LL << "007"_ba;
    // Text that is not a whole number leaves the threshold out of reach and the file with its old
    // 60; the two rows below do the same.
    QTest::newRow("letters") << u"abc"_s << 10000000LL << "60"_ba;
    QTest::newRow("empty") << QString() << 10000000LL << "60"_ba;
    QTest::newRow("fraction") << u"4.5"_s << 10000000LL << "60"_ba;
}

void TstMainWindow::setRest()
{
    QFETCH(QString, typed);
    QFETCH(qint64, threshold);
    QFETCH(QByteArray, file);

    startWith("60");
    type(typed);
    press("enableButton");
    // Holds for each row, also those whose text gives no usable interval.
    QCOMPARE(part<QLabel>(*window, "reminderStatus")->text(), u"已开启"_s);
    QCOMPARE(part<QLabel>(*window, "reminderStatus")->palette().color(QPalette::WindowText),
             QColor(0x0000ff));
    QCOMPARE(reminderThreshold(), threshold);
    QCOMPARE(bytesOf(configIn(dir->path())), file);
}

void TstMainWindow::setRestWhenTheSaveFails()
{
    startWith("60");
    // Comes after startWith(), which has to write config.txt while the folder still takes it. A
    // named object, so it lasts to the end of the test.
    const TroubleOver over(Trouble::ReadOnly, dir->path());
    if (!over) {
        QSKIP("cannot stage the failure: as root, needs a private mount namespace");
    }
    type(u"30"_s);
    press("enableButton");
    // Applied all the same, and the old file kept whole.
    QCOMPARE(part<QLabel>(*window, "reminderStatus")->text(), u"已开启"_s);
    QCOMPARE(reminderThreshold(), 30);
    QCOMPARE(bytesOf(configIn(dir->path())), "60"_ba);
}

void TstMainWindow::breakRearmsWithTheStartUpInterval()
{
    startWith("45");
    // Two different values, neither of them the stored 45, so the break below can be seen to go
    // back to the start-up interval and not to the one applied before.
    for (const auto& interval : {u"30"_s, u"20"_s}) {
        type(interval);
        press("enableButton");
    }
    QCOMPARE(reminderThreshold(), 20);
    press("breakButton");
    QCOMPARE(reminderThreshold(), 45);
    // The break changes the threshold in memory alone: the file keeps the last interval applied,
    // which the next window would start with.
    QCOMPARE(bytesOf(configIn(dir->path())), "20"_ba);
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in
// this source file, so moc's output is included after it.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
