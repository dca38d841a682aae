// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/keyboardkeeper.h"

#include "platform/x11.h"

#include <QApplication>
#include <QEvent>

#include <utility>

namespace ostrevi {

KeyboardKeeper::KeyboardKeeper(QWidget* reminder, Clock clock, quint32 active)
    : QObject(reminder)
    , reminder(reminder)
    , clock(std::move(clock))
    , asked(this->clock.now())
{
    if (active && !x11::ours(active)) {
        otherProgram = active;
    } else {
        ownWindow = QApplication::activeWindow();
    }
    reminder->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    // A window manager may hand it the keyboard again at once, as it answers the attention
    // asked again, and Qt, which lets a moment's loss of the keyboard pass, then reports no
    // second activation: looked at again once that moment is over.
    recheck.setSingleShot(true);
    recheck.setInterval(recheckMilliseconds);
    connect(&recheck, &QTimer::timeout, this, [this] {
        if (QApplication::activeWindow() == this->reminder && !usersDoing()) {
            giveBack();
        }
    });
}

KeyboardKeeper::~KeyboardKeeper()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void KeyboardKeeper::userTurnedToIt()
{
    userTurned = true;
}

void KeyboardKeeper::windowManagerAsked()
{
    asked = clock.now();
}

bool KeyboardKeeper::usersDoing() const
{
    return userTurned || clock.now() - asked >= seconds;
}

bool KeyboardKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // However often it comes: a window manager that answers attention with the keyboard does so
    // each time it is asked, which may be well after the reminder appeared.
    if (watched == reminder && event->type() == QEvent::WindowActivate && !usersDoing()) {
        giveBack();
    }
    return false;
}

bool KeyboardKeeper::nativeEventFilter(const QByteArray& eventType, void* message,
                                       qintptr* /*result*/)
{
    // Its own window never made here: Qt takes it away for a moment as it moves the reminder
    // off a screen that is going.
    if (!gaveItBack || usersDoing() || !reminder->isVisible() ||
        !reminder->testAttribute(Qt::WA_WState_Created) ||
        !x11::stackingChanged(eventType, message)) {
        return false;
    }
    if (x11::stackedAbove(otherProgram, static_cast<quint32>(reminder->internalWinId()))) {
        // What the reminder does about it, the window manager may answer with the keyboard too.
        windowManagerAsked();
        emit covered();
    }
    return false;
}

void KeyboardKeeper::giveBack()
{
    recheck.start();
    if (otherProgram) {
        if (x11::onScreen(otherProgram)) {
            x11::activate(otherProgram);
            gaveItBack = true;
            emit gaveBack();
        }
    } else if (ownWindow && ownWindow != reminder && !ownWindow->isMinimized()) {
        ownWindow->activateWindow();
        emit gaveBack();
    }
}

} // namespace ostrevi
