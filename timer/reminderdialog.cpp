// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/reminderdialog.h"

#include "timer/breakreminder.h"

#include <QApplication>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {

// Everything by which a user, a drop or an input method could change what the window holds.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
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
        return false;
    }
}

} // namespace

void showReminders(BreakReminder& reminder, QWidget* window)
{
    QObject::connect(&reminder, &BreakReminder::reminderDue, window,
                     [&reminder, window](quint64 id, qint64 minutes) {
                         auto* dialog = new ReminderDialog(minutes, window);
                         QObject::connect(dialog, &QDialog::finished, &reminder,
                                          [&reminder, id] { reminder.dismiss(id); });
                         // Only once the raise is done may the window take a click again:
                         // a break handled before it would be undone by the raise.
                         QObject::connect(&reminder, &BreakReminder::reminderRaised, dialog,
                                          [dialog, id](quint64 raised) {
                                              if (raised == id) {
                                                  dialog->deleteLater();
                                              }
                                          });
                         dialog->show();
                     });
}

ReminderDialog::ReminderDialog(qint64 minutes, QWidget* window)
    : QMessageBox(QMessageBox::Information, u"休息提醒"_s, reminderText(minutes), QMessageBox::Ok,
                  window)
{
    // Qt's modality would also swallow the main window's close request; the event filter
    // below keeps the main window from input instead. First: changing a message box's
    // modality sets its window flags anew, which would drop the ones set next.
    setWindowModality(Qt::NonModal);
    // A window of its own, not a dialog: X11 ties a dialog to the program's other windows, and
    // window managers then hide it along with a minimised main window.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window | Qt::WindowStaysOnTopHint);
    // Keys meant for the window the user is typing into must not dismiss it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window still ends the program while a reminder is up.
    setAttribute(Qt::WA_QuitOnClose, false);
    adjustSize();
    move(window->frameGeometry().center() - rect().center());
    qApp->installEventFilter(this);
}

bool ReminderDialog::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!isInput(event->type()) || !widget || widget->window() != parentWidget()) {
        return false;
    }
    // As with a modal dialog, a click on the window it blocks brings the reminder forward.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        raise();
        activateWindow();
    }
    return true;
}

} // namespace ostrevi
