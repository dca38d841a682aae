// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// The break reminder's dialog: all of it that needs Qt Widgets. Each reminder a worker asks
// for is shown where the user works, in front of the window in use, and the main window takes
// no input from the moment it appears until its worker is done with the threshold. The rule
// and the workers are in timer/breakreminder.h; where it goes and how it stands in front, in
// reminder/rules/reminderplacement.h.
#include "reminder/rules/quietsecond.h"
#include "timer/clock.h"

#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>

namespace ostrevi {

class AttentionHint;
class BreakReminder;
class InputBlock;
class KeyboardKeeper;
class TransientTie;

// From now on, shows a dialog for every reminder that reminder's workers ask for, blocking
// window, the main window, while it is up; heeded is called as each is heeded.
void showReminders(BreakReminder& reminder, QWidget* window, const Clock& clock,
                   const std::function<void()>& heeded = {});

// One reminder, on the monitor the user works on and in front of the window there, a
// fullscreen one too, without taking the keyboard from it; screen readers announce it as it
// appears. It belongs to window, which it keeps from input for as long as it exists: a key or
// a click there brings the reminder forward instead. Whenever the screens change it is placed
// again, whole on one that exists. Until the user turns to it, it asks the desktop to mark it,
// for a user who is looking elsewhere.
class ReminderDialog : public QMessageBox {
    Q_OBJECT

public:
    // How long after the screens change the window manager's moves are taken for its handling
    // of them, not the user's.
    static constexpr double settleSeconds = 3.0;

    ReminderDialog(qint64 minutes, QWidget* window, Clock clock);
    ~ReminderDialog() override;

    void appear();
    // Dismissed otherwise than by its button: by Escape, or by its frame's close button.
    void done(int result) override;

signals:
    // The user has turned to it, or dismissed it: what asks for their attention may stop.
    void heeded();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // In front, the way this desktop takes.
    void standInFront();
    // Where the rule says, sized for the screen it goes to and centred by that size.
    void place();
    // What the user gave the window it blocks.
    void turnedTo(const QEvent* event);
    // A click of the user's on the reminder itself.
    void clickedOn();
    // The desktop's attention hint ends before the window goes.
    void dismissed();
    void watchScreen(const QScreen* screen) const;
    void screensChange();

    Clock clock;
    QuietSecond quiet;
    // The window that had the keyboard as it appeared, where the user works; 0 where X11 names
    // none. It stays with that one, on whichever screen it is, for as long as it is up.
    quint32 workIn = 0;
    // Whether it stands apart from the window manager's usual ways: it has no frame, and the
    // window manager may never hand it the keyboard.
    bool apart = false;
    // Screens change several things at once: it is placed once they are done.
    QTimer placeAgain;
    // When the screens last changed: a window manager moving it off what is left of them then
    // is answered by placing it again.
    double screensChanged = -1e9;
    std::unique_ptr<InputBlock> block;
    std::unique_ptr<TransientTie> tie;
    KeyboardKeeper* keeper = nullptr;
    AttentionHint* hint = nullptr;
};

} // namespace ostrevi
