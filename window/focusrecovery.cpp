// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "window/focusrecovery.h"

#include "platform/x11.h"

#include <QCoreApplication>
#include <QWidget>

namespace ostrevi {

FocusRecovery::FocusRecovery(QWidget* window)
    : QObject(window)
    , window(window)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FocusRecovery::~FocusRecovery()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FocusRecovery::nativeEventFilter(const QByteArray& eventType, void* message,
                                      qintptr* /*result*/)
{
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    const auto id = static_cast<quint32>(window->internalWinId());
    // As the keyboard goes to the root, or as the window manager, late on a busy machine, comes
    // to hold the window active with the keyboard gone already. Only a window the window manager
    // holds active: one it has moved the keyboard from is the user's to have left, and the
    // keyboard's passing through the root as a window goes, before the window manager hands it
    // on, is none of this.
    if ((x11::focusedByPointer(eventType, message, id) ||
         x11::activeWindowChanged(eventType, message)) &&
        x11::activeWindow() == id && x11::keyboardAtTheRoot()) {
        // As a task bar asks, with no time of the program's: the keyboard went to the root later
        // than any event the program has seen, and X takes no focus back for a time before that.
        x11::activate(id);
    }
    return false;
}

} // namespace ostrevi
