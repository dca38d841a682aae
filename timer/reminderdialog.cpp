// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/reminderdialog.h"

#include "platform/x11.h"
#include "timer/breakreminder.h"
#include "timer/transienttie.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {

// The screen at a point in the X server's pixels. A screen's corner is the same in Qt's pixels
// and the server's; its size is its scale times as large in the server's.
QScreen* screenAt(QPoint native)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto found = std::find_if(screens.begin(), screens.end(), [native](QScreen* screen) {
        const QRect geometry = screen->geometry();
        return QRect(geometry.topLeft(), geometry.size() * screen->devicePixelRatio())
            .contains(native);
    });
    return found == screens.end() ? nullptr : *found;
}

// The keys that dismiss a reminder that has the keyboard: its button's, and Escape.
bool dismisses(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           key == Qt::Key_Escape;
}

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride;
}

// Everything by which a user, a drop or an input method could change what a window holds.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return isKey(type);
    }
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

} // namespace

void showReminders(BreakReminder& reminder, QWidget* window, const Clock& clock)
{
    QObject::connect(&reminder, &BreakReminder::reminderDue, window,
                     [&reminder, window, clock](quint64 id, qint64 minutes) {
                         auto* dialog = new ReminderDialog(minutes, window, clock);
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
    , clock(std::move(clock))
{
    // Once per process: Qt keeps the factories in one list for the whole program.
    [[maybe_unused]] static const bool accessibleAsNotification =
        (QAccessible::installFactory(accessibleReminder), true);
    // Qt's modality would also swallow the main window's close request; the event filter
    // below keeps the main window from input instead. First: changing a message box's
    // modality sets its window flags anew, which would drop the ones set next.
    setWindowModality(Qt::NonModal);
    // A window of its own, not a dialog: X11 ties a dialog to the program's other windows, and
    // window managers then hide it along with a minimised main window. A title to move it by
    // and a close button, which dismisses it too, but nothing to minimise it away with.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Keys meant for the window the user is typing into must not dismiss it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window still ends the program while a reminder is up.
    setAttribute(Qt::WA_QuitOnClose, false);
    adjustSize();
}

ReminderDialog::~ReminderDialog()
{
    // The window composes again, with whatever input method the user has.
    qApp->removeEventFilter(this);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

void ReminderDialog::appear()
{
    // A composition under way in the main window is ended, its text dropped: what the user
    // was typing there was not meant for a window that now takes nothing, and left drawn it
    // would look as if it had been taken.
    QWidget* typing = QApplication::focusWidget();
    if (typing && typing->window() == parentWidget()) {
        QInputMethodEvent nothing;
        QCoreApplication::sendEvent(typing, &nothing);
    }
    qApp->installEventFilter(this);
    // From now on the main window tells input methods it takes no text (see eventFilter), so
    // they show no candidates for it and hand its keys on as keys; whatever an input method
    // still had in hand, or commits as it lets go, is held back there like any other input.
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    QGuiApplication::inputMethod()->reset();
    move(whereTheUserIs() - rect().center());
    standApart();
    tie = std::make_unique<TransientTie>(this);
    lastKey = clock.now();
    show();
}

void ReminderDialog::standApart()
{
    // On a Wayland session X11 names no window in use while a native Wayland one has the
    // keyboard, and that one may be fullscreen: a window tied to it is no help, as an X11
    // window cannot be a Wayland one's transient, and kwin and sway keep every ordinary
    // window, even one that asks to stay on top, behind it. mutter does not, and needs nothing.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !x11::available() ||
        x11::activeWindow()) {
        return;
    }
    const QByteArray windowManager = x11::windowManagerName();
    if (windowManager == "KWin") {
        // kwin draws a critical notification over an active fullscreen window, without a frame
        // and without taking the keyboard; the others take the next type they know.
        x11::setWindowTypes(static_cast<quint32>(winId()),
                            {x11::WindowType::KdeCriticalNotification, x11::WindowType::Normal});
        apart = true;
    } else if (windowManager.startsWith("wlroots")) {
        // sway draws only windows it does not manage over a fullscreen one, and hands them
        // the keyboard unless their type is one that wants none. Such a window goes where the
        // program puts it, and goes from the screen with the dialog.
        setWindowFlags(windowFlags() | Qt::X11BypassWindowManagerHint);
        x11::setWindowTypes(static_cast<quint32>(winId()), {x11::WindowType::Notification});
        apart = true;
    }
}

QPoint ReminderDialog::whereTheUserIs() const
{
    const QWidget* window = parentWidget();
    // The monitor of the window that has the keyboard, where the user looks; over the main
    // window when that is on the same one, or when no window is known to have the keyboard
    // (X11 names none while a native Wayland one has it).
    const quint32 active = x11::activeWindow();
    const auto there = active && !x11::ours(active) ? x11::geometry(active) : std::nullopt;
    if (QScreen* screen = there ? screenAt(there->center()) : nullptr;
        screen && screen != window->screen()) {
        return screen->geometry().center();
    }
    return window->frameGeometry().center();
}

bool ReminderDialog::keyCounts()
{
    if (!keysCount) {
        const double now = clock.now();
        keysCount = now - lastKey >= quietSeconds;
        lastKey = now;
    }
    return keysCount;
}

bool ReminderDialog::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == parentWidget() && event->type() == QEvent::InputMethodQuery) {
        // Input methods ask the widget with the keyboard whether it takes text.
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries() & Qt::ImEnabled) {
            query->setValue(Qt::ImEnabled, false);
            return true;
        }
    }
    if (!widget || !isInput(event->type())) {
        return false;
    }
    const bool key = isKey(event->type());
    if (widget->window() == this) {
        return key && !keyCounts();
    }
    if (widget->window() != parentWidget()) {
        return false;
    }
    // Typing in the main window is typing too, as far as the quiet second goes. Where the
    // reminder may never get the keyboard, the keys that would dismiss it there dismiss it from
    // the main window, which the user can always reach by keyboard.
    if (key && keyCounts() && apart && event->type() == QEvent::KeyPress &&
        dismisses(static_cast<QKeyEvent*>(event)->key())) {
        buttons().constFirst()->click();
        return true;
    }
    // As with a modal dialog, turning to the window it blocks brings the reminder forward;
    // the user is in this program already, so it takes the keyboard from no other.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) &&
        isVisible()) {
        raise();
        activateWindow();
    }
    return true;
}

void ReminderDialog::changeEvent(QEvent* event)
{
    QMessageBox::changeEvent(event);
    // Minimised all the same, by a window manager that offers it anyway or along with the
    // window it is tied to: it would be lost, so it comes back, on its own.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        tie.reset();
        QTimer::singleShot(0, this,
                           [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
    }
}

void ReminderDialog::paintEvent(QPaintEvent* event)
{
    QMessageBox::paintEvent(event);
    // Standing apart, it has no frame, and would melt into a window of its colour under it, the
    // main window first of all: a line of the text's colour marks where it ends.
    if (apart) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

bool ReminderDialog::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // On X11 the same, from the window manager's own word. Qt reads the window's state only
    // as it handles each change, so one that restores the reminder and minimises it again at
    // once can leave Qt believing it restored, with no change for the rule above to see.
    if (x11::iconified(eventType, message, winId())) {
        tie.reset();
        x11::deiconify(winId());
    }
    return QMessageBox::nativeEvent(eventType, message, result);
}

} // namespace ostrevi
