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
    , appeared(this->clock.now())
{
    if (active && !x11::ours(active)) {
        otherProgram = active;
    } else {
        ownWindow = QApplication::activeWindow();
    }
    reminder->installEventFilter(this);
}

void KeyboardKeeper::userTurnedToIt()
{
    userTurned = true;
}

bool KeyboardKeeper::usersDoing() const
{
    return userTurned || clock.now() - appeared >= seconds;
}

bool KeyboardKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // Only the keyboard it gets as it appears: later it may come to it because the window the
    // user worked in went, and that one stays where the user put it.
    if (watched == reminder && event->type() == QEvent::WindowActivate && !settled) {
        settled = true;
        if (!usersDoing()) {
            giveBack();
        }
    }
    return false;
}

void KeyboardKeeper::giveBack()
{
    if (otherProgram) {
        if (x11::onScreen(otherProgram)) {
            x11::activate(otherProgram);
            emit gaveBack();
        }
    } else if (ownWindow && ownWindow != reminder && !ownWindow->isMinimized()) {
        ownWindow->activateWindow();
        emit gaveBack();
    }
}

} // namespace ostrevi
