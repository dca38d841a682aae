// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "window/mainwindow.h"

#include "platform/fontconfig.h"
#include "reminder/reminderdialog.h"
#include "timer/breakreminder.h"
#include "timer/interval.h"
#include "window/focusrecovery.h"
#include "window/stopwatch.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include <cmath>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {
// Qt presents a plain top-level widget to screen readers as a filler; this one is the
// program's window, and should be announced as one.
QAccessibleInterface* accessibleWindow(const QString& className, QObject* object)
{
    if (className == QLatin1StringView(MainWindow::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

// How bright a colour looks, and how far apart two are, as the web's accessibility guidelines
// (WCAG 2) reckon it: 4.5 to 1 is what they ask of text.
double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return (0.2126 * linear(colour.redF())) + (0.7152 * linear(colour.greenF())) +
           (0.0722 * linear(colour.blueF()));
}

double contrast(const QColor& one, const QColor& other)
{
    const double first = luminance(one);
    const double second = luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

constexpr double readableContrast = 4.5;

// The indicator colour as it is on a light window. On a dark one, a window darker than its
// text, pure blue and red all but vanish (1.4:1 on Breeze Dark): there they are lightened,
// keeping their hue, until they stand out as text should. Which of the two a palette is, Qt
// reckons by lightness; that needs no std::pow, whose pages would otherwise stay in the
// memory of every light desktop's Ostrevi all day.
QColor readableOn(const QPalette& palette, const QColor& colour)
{
    const QColor window = palette.color(QPalette::Window);
    if (window.lightnessF() >= palette.color(QPalette::WindowText).lightnessF()) {
        return colour;
    }
    QColor lighter = colour;
    for (float lightness = colour.lightnessF();
         contrast(lighter, window) < readableContrast && lightness < 1.0F;) {
        lightness = std::min(1.0F, lightness + 0.01F);
        lighter = QColor::fromHslF(colour.hslHueF(), colour.hslSaturationF(), lightness);
    }
    return lighter;
}

// A line edit cuts what it is given at its length limit, and a cut number is another number
// (a paste of 39,998 zeros and 45 would become 0): whatever would reach the limit is refused
// whole instead.
class NothingCut : public QValidator {
public:
    explicit NothingCut(QLineEdit* field)
        : QValidator(field)
        , field(field)
    {}

    State validate(QString& input, int& /*position*/) const override
    {
        return input.size() < field->maxLength() ? Acceptable : Invalid;
    }

private:
    const QLineEdit* field;
};

} // namespace

QPoint windowOrigin(QSize screen, QSize window)
{
    // C++ integer division truncates toward zero, as the placement rule asks for negatives too.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 3};
}

MainWindow::MainWindow(const Clock& clock, const QString& configPath, QWidget* parent)
    : QWidget(parent)
    , configPath(configPath)
{
    // Once per process: Qt keeps the factories in one list for the whole program.
    [[maybe_unused]] static const bool accessibleAsWindow =
        (QAccessible::installFactory(accessibleWindow), true);
    setWindowTitle(u"Ostrevi"_s);
    // Qt 6.11 names a window to screen readers by its platform window's title, which there is
    // none of until it is shown: named by its own title from the start, on every platform.
    setAccessibleName(windowTitle());
    QFont text = font();
    text.setPixelSize(textPixels);
    // The texts are Chinese, the time and the interval digits: each drawn as the font
    // configuration has the font for it drawn.
    setFont(fontconfig::asConfigured(text, u"工作时间"_s));
    const auto inDigits = [digits = fontconfig::asConfigured(text, u"00:00:00"_s)](auto* widget) {
        widget->setFont(digits);
        return widget;
    };
    // Every widget has its fixed place in it: a smaller window would hide some.
    setFixedSize(windowSize);
    // Within the primary screen, which need not be the one that begins at (0, 0).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().topLeft() + windowOrigin(screen->size(), windowSize));
    }

    new FocusRecovery(this);

    // Creation order is stacking order: a later widget lies above an earlier one.
    place(new QLabel(u"工作时间: "_s, this), "workTimeLabel", 50, 50);
    auto* intervalLabel = place(new QLabel(u"提醒时间（分钟）: "_s, this), "intervalLabel", 50, 90);
    const qint64 rest = loadInterval(configPath);
    entry_usr_pwd =
        place(inDigits(new QLineEdit(QString::number(rest), this)), "entry_usr_pwd", 160, 90);
    // The stopwatch and the break reminder know nothing of each other; the window ties them,
    // directly, so that the check and its hold run inside the stopwatch's showing of a time,
    // and the re-arm before anything else a break does. The reminder is made first, as the
    // stopwatch checks every time it shows from its construction on.
    reminder = new BreakReminder(rest, clock, this);
    reminder->setObjectName(u"reminder"_s);
    sw = place(inDigits(new StopWatch(
                   clock, [reminder = reminder](double elap) { reminder->check(elap); }, this)),
               "sw", 160, 50);
    connect(sw, &StopWatch::aboutToStop, reminder, &BreakReminder::rearm, Qt::DirectConnection);
    startButton = place(new QPushButton(u"开始工作"_s, this), "startButton", 50, 150);
    breakButton = place(new QPushButton(u"起来走走"_s, this), "breakButton", 150, 150);
    enableButton = place(new QPushButton(u"开启提醒"_s, this), "enableButton", 250, 150);
    // The indicators show nothing until first set, and lie above everything else.
    workStatus = place(new QLabel(this), "workStatus", 310, 50);
    reminderStatus = place(new QLabel(this), "reminderStatus", 310, 90);

    // A screen reader announces the field by its label; Tab goes through the controls in the
    // order they are read.
    intervalLabel->setBuddy(entry_usr_pwd);
    entry_usr_pwd->setValidator(new NothingCut(entry_usr_pwd));
    setTabOrder(entry_usr_pwd, startButton);
    setTabOrder(startButton, breakButton);
    setTabOrder(breakButton, enableButton);
    // By keyboard alone: Return in the field applies it, and on a button presses it, as Space
    // does (a plain window's buttons otherwise take Return only inside a dialog).
    connect(entry_usr_pwd, &QLineEdit::returnPressed, this, &MainWindow::set_rest);
    for (QPushButton* button : {startButton, breakButton, enableButton}) {
        button->installEventFilter(this);
    }

    showReminders(*reminder, this, clock, [this] { emit reminderHeeded(); });
    connect(reminder, &BreakReminder::reminderDue, this, &MainWindow::reminderDue);

    connect(startButton, &QPushButton::clicked, sw, &StopWatch::Start);
    connect(breakButton, &QPushButton::clicked, sw, &StopWatch::Stop);
    connect(enableButton, &QPushButton::clicked, this, &MainWindow::set_rest);
    connect(sw, &StopWatch::working, this,
            [this] { showStatus(workStatus, u"工作中"_s, Qt::blue); });
    connect(sw, &StopWatch::resting, this,
            [this] { showStatus(workStatus, u"休息中"_s, Qt::red); });
}

void MainWindow::set_rest()
{
    showStatus(reminderStatus, u"已开启"_s, Qt::blue);
    const QString text = entry_usr_pwd->text();
    if (const auto minutes = parseInterval(text)) {
        reminder->apply(*minutes);
        // As typed, spaces and all; a failed save leaves the new threshold in force.
        write_txt(configPath, text);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

template <typename W> W* MainWindow::place(W* widget, const char* name, int x, int y)
{
    widget->setObjectName(QLatin1StringView(name));
    // A hand-placed child is only given its natural size when asked.
    widget->adjustSize();
    widget->move(x, y);
    return widget;
}

void MainWindow::showStatus(QLabel* indicator, const QString& text, const QColor& colour)
{
    // Kept as it is on a light window, for a change of colour scheme while it shows.
    indicator->setProperty("statusColour", colour);
    QPalette palette = indicator->palette();
    palette.setColor(QPalette::WindowText, readableOn(this->palette(), colour));
    indicator->setPalette(palette);
    indicator->setText(text);
    indicator->adjustSize();
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) {
        return;
    }
    for (QLabel* indicator : {workStatus, reminderStatus}) {
        if (const QVariant colour = indicator->property("statusColour"); colour.isValid()) {
            showStatus(indicator, indicator->text(), colour.value<QColor>());
        }
    }
}

} // namespace ostrevi
