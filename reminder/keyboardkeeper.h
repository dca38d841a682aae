// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "timer/clock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ostrevi {

// Gives the keyboard back to the window the user was typing into when the window manager hands
// it to a reminder as the reminder appears, unasked: some give every new window the keyboard,
// whatever the window asks for. Once the user has turned to the program, or the reminder has
// been up for a while, the keyboard is where the user put it.
class KeyboardKeeper : public QObject {
    Q_OBJECT

public:
    // How long after appearing the reminder's getting the keyboard is the window manager's
    // doing, not the user's.
    static constexpr double seconds = 2.0;

    // Before reminder is shown, with the window that has the keyboard now (X11's active
    // window; 0 where it names none, or one of this program's own).
    KeyboardKeeper(QWidget* reminder, Clock clock, quint32 active);

    // The user gave the program input: from now on the reminder may have the keyboard.
    void userTurnedToIt();
    // Whether the reminder's getting the keyboard now would be the user's doing, not the
    // window manager's.
    bool usersDoing() const;

signals:
    // The keyboard went back where the user put it, away from the reminder.
    void gaveBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveBack();

    QWidget* reminder;
    Clock clock;
    double appeared;
    // Another program's window, on X11, or else one of this program's own.
    quint32 otherProgram = 0;
    QPointer<QWidget> ownWindow;
    bool userTurned = false;
    bool settled = false;
};

} // namespace ostrevi
