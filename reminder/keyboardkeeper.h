// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "timer/clock.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ostrevi {

// Gives the keyboard back to the window the user was typing into when the window manager hands
// it to a reminder unasked: some give every new window the keyboard, whatever the window asks
// for, and some every window that asks for the user's attention, as the reminder does. Once the
// user has turned to the program, the keyboard is where the user put it; so it is once the
// reminder has been up a while, and asked the window manager for nothing a while.
class KeyboardKeeper : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // How long after appearing, or after asking the window manager for something, the
    // reminder's getting the keyboard is the window manager's doing, not the user's.
    static constexpr double seconds = 2.0;
    // How long after giving the keyboard back it is looked for again.
    static constexpr int recheckMilliseconds = 500;

    // Before reminder is shown, with the window that has the keyboard now (X11's active
    // window; 0 where it names none, or one of this program's own).
    KeyboardKeeper(QWidget* reminder, Clock clock, quint32 active);
    ~KeyboardKeeper() override;
    KeyboardKeeper(const KeyboardKeeper&) = delete;
    KeyboardKeeper& operator=(const KeyboardKeeper&) = delete;

    // The user gave the program input: from now on the reminder may have the keyboard.
    void userTurnedToIt();
    // The reminder asked the window manager for something it may answer with the keyboard
    // (the user's attention), just now.
    void windowManagerAsked();
    // Whether the reminder's getting the keyboard now would be the user's doing, not the
    // window manager's.
    bool usersDoing() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The keyboard went back where the user put it, away from the reminder.
    void gaveBack();
    // The window the keyboard went back to was stacked over the reminder as it got it, the
    // reminder's asking to stay on top notwithstanding.
    void covered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveBack();

    QWidget* reminder;
    Clock clock;
    // When it last did what a window manager may answer with the keyboard: appeared, or asked
    // the window manager for something.
    double asked;
    // Another program's window, on X11, or else one of this program's own.
    quint32 otherProgram = 0;
    QPointer<QWidget> ownWindow;
    bool userTurned = false;
    // To another program's window, which may then stand over the reminder.
    bool gaveItBack = false;
    QTimer recheck;
};

} // namespace ostrevi
