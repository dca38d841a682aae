// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/reminderdialog.h"

#include "platform/fontconfig.h"
#include "platform/x11.h"
#include "reminder/attentionhint.h"
#include "reminder/edgeline.h"
#include "reminder/inputblock.h"
#include "reminder/keyboardkeeper.h"
#include "reminder/rules/reminderplacement.h"
#include "reminder/transienttie.h"
#include "reminder/unminimiser.h"
#include "timer/breakreminder.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {

// The keys that dismiss a reminder that has the keyboard: its button's, and Escape.
bool dismisses(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           key == Qt::Key_Escape;
}

// Screen readers speak a window that appears without the keyboard only when it is a
// notification; as the alert Qt makes of a message box, it would be heard only once the user
// happened to turn to it.
QAccessibleInterface* accessibleReminder(const QString& className, QObject* object)
{
    if (className == QLatin1StringView(ReminderDialog::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

Session session()
{
    if (!x11::available()) {
        return Session::Wayland;
    }
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? Session::X11 : Session::Xwayland;
}

WindowInUse windowInUse(quint32 active)
{
    if (!active) {
        return WindowInUse::Unknown;
    }
    return !x11::ours(active) && x11::fullscreenOnScreen(active) ? WindowInUse::Fullscreen
                                                                 : WindowInUse::Window;
}

} // namespace

void showReminders(BreakReminder& reminder, QWidget* window, const Clock& clock,
                   const std::function<void()>& heeded)
{
    QObject::connect(&reminder, &BreakReminder::reminderDue, window,
                     [&reminder, window, clock, heeded](quint64 id, qint64 minutes) {
                         auto* dialog = new ReminderDialog(minutes, window, clock);
                         if (heeded) {
                             QObject::connect(dialog, &ReminderDialog::heeded, window, heeded);
                         }
                         QObject::connect(dialog, &QDialog::finished, &reminder,
                                          [&reminder, id] { reminder.dismiss(id); });
                         // The dialog, and with it the block on the window's input, lasts until its
                         // worker is done: a reminder's whole life, raise and all, is one stretch
                         // in which the window's controls wait for the user to turn to it.
                         QObject::connect(&reminder, &BreakReminder::reminderRaised, dialog,
                                          [dialog, id](quint64 raised) {
                                              if (raised == id) {
                                                  dialog->deleteLater();
                                              }
                                          });
                         dialog->appear();
                     });
}

ReminderDialog::ReminderDialog(qint64 minutes, QWidget* window, Clock clock)
    : QMessageBox(QMessageBox::Information, u"休息提醒"_s, reminderText(minutes), QMessageBox::Ok,
                  window)
    , clock(clock)
    , quiet(std::move(clock))
{
    // Once per process: Qt keeps the factories in one list for the whole program.
    [[maybe_unused]] static const bool accessibleAsNotification =
        (QAccessible::installFactory(accessibleReminder), true);
    // Qt's modality would also swallow the main window's close request; an input block keeps
    // the main window from input instead. First: changing a message box's modality sets its
    // window flags anew, which would drop the ones set next.
    setWindowModality(Qt::NonModal);
    // Named to screen readers by its own title, not by its platform window's (Qt 6.11), which
    // is not there yet as it is announced.
    setAccessibleName(windowTitle());
    // A window of its own, not a dialog: X11 ties a dialog to the program's other windows, and
    // window managers then hide it along with a minimised main window. A title to move it by
    // and a close button, which dismisses it too, but nothing to minimise it away with.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Keys meant for the window the user is typing into must not dismiss it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window still ends the program while a reminder is up.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Its text is Chinese, drawn as the font configuration has the font for it drawn.
    setFont(fontconfig::asConfigured(font(), u"工作"_s));

    // Qt closes a message box on its button's click without passing through done().
    connect(this, &QMessageBox::buttonClicked, this, &ReminderDialog::dismissed);

    auto* unminimiser = new Unminimiser(this);
    // Minimised along with the window it is tied to, it would be again: it stands on its own.
    connect(unminimiser, &Unminimiser::minimised, this, [this] { tie.reset(); });

    placeAgain.setSingleShot(true);
    connect(&placeAgain, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            place();
        }
    });
    connect(qApp, &QGuiApplication::screenAdded, this, [this](const QScreen* screen) {
        watchScreen(screen);
        screensChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &ReminderDialog::screensChange);
    for (const QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
}

ReminderDialog::~ReminderDialog()
{
    qApp->removeEventFilter(this);
    // Its window goes first. A widget destroyed with its window still there reports the window's
    // focus gone, which Qt passes on as the program's: an input method told so while the main
    // window has the keyboard back takes it as no longer taking text, and hands the user's next
    // keys on raw.
    destroy();
}

void ReminderDialog::watchScreen(const QScreen* screen) const
{
    connect(screen, &QScreen::geometryChanged, this, &ReminderDialog::screensChange);
    connect(screen, &QScreen::availableGeometryChanged, this, &ReminderDialog::screensChange);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ReminderDialog::screensChange);
}

void ReminderDialog::screensChange()
{
    screensChanged = clock.now();
    placeAgain.start();
}

void ReminderDialog::moveEvent(QMoveEvent* event)
{
    QMessageBox::moveEvent(event);
    // Some window managers (sway) move the windows of a monitor that goes onto another
    // themselves, after the program has heard of it, and not always whole onto it.
    const QRect frame = frameGeometry();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool whole = std::ranges::any_of(
        screens, [frame](const QScreen* screen) { return screen->geometry().contains(frame); });
    if (!whole && isVisible() && clock.now() - screensChanged < settleSeconds) {
        placeAgain.start();
    }
}

void ReminderDialog::appear()
{
    workIn = x11::activeWindow();
    keeper = new KeyboardKeeper(this, clock, workIn);
    // After the keeper, so that it hears of the reminder's getting the keyboard first: the
    // window manager's handing it over ends the hint, and the keeper's giving it back, the
    // user not having seen the reminder, asks again.
    hint = new AttentionHint(this);
    connect(hint, &AttentionHint::written, keeper, &KeyboardKeeper::windowManagerAsked);
    // Asked again once: where the window manager answers the asking itself with the keyboard,
    // asking on would hand it back and forth for good.
    connect(keeper, &KeyboardKeeper::gaveBack, hint, [this, again = true]() mutable {
        if (std::exchange(again, false)) {
            hint->ask();
        }
    });
    // A window manager that keeps no window above the others for its asking (FVWM's defaults)
    // raises the window the keyboard goes back to over the reminder: tied to that window, the
    // reminder is stacked with it, over it.
    connect(keeper, &KeyboardKeeper::covered, this, [this] {
        if (!tie || !tie->tied()) {
            tie = std::make_unique<TransientTie>(this, workIn, TransientTie::While::OnScreen);
        }
    });
    block = std::make_unique<InputBlock>(parentWidget());
    connect(block.get(), &InputBlock::heldBack, this, &ReminderDialog::turnedTo);
    qApp->installEventFilter(this);
    standInFront();
    quiet.start();
    // On the screen it goes to before it is shown, so that the message box sizes itself for
    // that screen as it is shown.
    place();
    hint->ask();
    show();
    // Qt on X11 may still take it to the screen it came from and back as the window manager
    // maps it, with a screen of another scale leaving it laid out for the wrong one: each
    // time, it is sized and placed again.
    connect(windowHandle(), &QWindow::screenChanged, &placeAgain, qOverload<>(&QTimer::start));
}

void ReminderDialog::done(int result)
{
    dismissed();
    QMessageBox::done(result);
}

void ReminderDialog::dismissed()
{
    if (hint) {
        hint->end();
    }
    emit heeded();
}

bool ReminderDialog::event(QEvent* event)
{
    // Not the keyboard a window manager hands every new window: where the keeper finds no
    // window to give it back to, the user may still be looking elsewhere.
    if (event->type() == QEvent::WindowActivate && keeper && keeper->usersDoing()) {
        emit heeded();
    }
    return QMessageBox::event(event);
}

void ReminderDialog::standInFront()
{
    switch (standingFor(session(), x11::windowManagerName(), windowInUse(workIn))) {
    case Standing::AsAnyWindow:
        break;
    case Standing::TiedToTheFullscreenWindow:
        tie = std::make_unique<TransientTie>(this, workIn);
        break;
    case Standing::KdeCriticalNotification:
        // The others take the next type they know.
        x11::setWindowTypes(static_cast<quint32>(winId()),
                            {x11::WindowType::KdeCriticalNotification, x11::WindowType::Normal});
        apart = true;
        break;
    case Standing::OutsideTheWindowManager:
        // Of such windows, sway hands the keyboard to all but those of a type that wants none.
        setWindowFlags(windowFlags() | Qt::X11BypassWindowManagerHint);
        x11::setWindowTypes(static_cast<quint32>(winId()), {x11::WindowType::Notification});
        apart = true;
        break;
    }
    if (apart) {
        new EdgeLine(this);
    }
}

void ReminderDialog::place()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<ScreenArea> areas;
    areas.reserve(screens.size());
    for (const QScreen* screen : screens) {
        areas.append({.geometry = screen->geometry(),
                      .available = screen->availableGeometry(),
                      .scale = screen->devicePixelRatio()});
    }
    const auto inUse = workIn && !x11::ours(workIn) ? x11::geometry(workIn) : std::nullopt;
    const std::optional<Aim> aim = aimFor(areas, inUse, parentWidget()->frameGeometry());
    if (!aim) {
        return;
    }
    if (screen() != screens[aim->screen]) {
        setScreen(screens[aim->screen]);
    }
    if (isVisible()) {
        // A message box sizes itself for its screen as it is shown and as its text is set:
        // sized anew, for a screen that has changed or one it has moved to.
        setText(text());
    }
    // The size the message box has just set, which a window on screen takes only once the
    // display server has done it: the frame around it as it is now.
    const QSize size = minimumSize() == maximumSize() ? minimumSize() : this->size();
    move(placedWithin(areas[aim->screen].available, aim->centre,
                      size + frameGeometry().size() - this->size()));
}

void ReminderDialog::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);
    // Before the window manager first sees it, as the window is mapped only after this: moved
    // to the screen it goes to, sized there, and centred by that final size.
    place();
}

void ReminderDialog::turnedTo(const QEvent* event)
{
    const QEvent::Type type = event->type();
    // Typing in the main window is typing too, as far as the quiet second goes. Where the
    // reminder may never get the keyboard, the keys that would dismiss it there dismiss it from
    // the main window, which the user can always reach by keyboard.
    if (isKeyEvent(type) && quiet.keyCounts() && apart && type == QEvent::KeyPress &&
        dismisses(static_cast<const QKeyEvent*>(event)->key())) {
        buttons().constFirst()->click();
        return;
    }
    // As with a modal dialog, turning to the window it blocks brings the reminder forward;
    // the user is in this program already, so it takes the keyboard from no other.
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && isVisible()) {
        keeper->userTurnedToIt();
        raise();
        activateWindow();
    }
}

bool ReminderDialog::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        clickedOn();
    }
    return isKeyEvent(event->type()) && !quiet.keyCounts();
}

void ReminderDialog::clickedOn()
{
    keeper->userTurnedToIt();
    // The user has seen it: no more sound, no more marking, wherever on it they clicked.
    if (hint) {
        hint->end();
    }
    emit heeded();
    // A window manager activates what is clicked before the click reaches it, which the keeper,
    // not knowing yet whose doing that was, may have asked to give back, the window manager not
    // having done so yet: asked after that, the reminder has the keyboard the click gave it.
    raise();
    activateWindow();
}

} // namespace ostrevi
