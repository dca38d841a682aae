// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/unminimiser.h"

#include "platform/x11.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ostrevi {

Unminimiser::Unminimiser(QWidget* window)
    : QObject(window)
    , window(window)
{
    window->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

Unminimiser::~Unminimiser()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool Unminimiser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window && event->type() == QEvent::WindowStateChange && window->isMinimized()) {
        emit minimised();
        QTimer::singleShot(0, window, [window = window] {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        });
    }
    return false;
}

bool Unminimiser::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/)
{
    // On X11 the same, from the window manager's own word. Qt reads the window's state only as
    // it handles each change, so one that restores the window and minimises it again at once
    // can leave Qt believing it restored, with no change for the filter above to see.
    const WId id = window->internalWinId();
    if (id && x11::iconified(eventType, message, id)) {
        emit minimised();
        x11::deiconify(id);
    }
    return false;
}

} // namespace ostrevi
