// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// The break reminder's dialog: all of it that needs Qt Widgets. Each reminder a worker asks
// for is shown over the main window, which takes no input from the moment the reminder appears
// until its worker is done with the threshold. The rule and the workers are in
// timer/breakreminder.h.
#include "timer/clock.h"

#include <QMessageBox>

#include <memory>

namespace ostrevi {

class BreakReminder;
class TransientTie;

// From now on, shows a dialog over window for every reminder that reminder's workers ask for.
void showReminders(BreakReminder& reminder, QWidget* window, const Clock& clock);

// One reminder, in front of other windows, a fullscreen one in use too, without taking the
// keyboard from the one the user types into; screen readers announce it as it appears. It
// belongs to window, which it keeps from input for as long as it exists: a key or a click
// there brings the reminder forward instead.
class ReminderDialog : public QMessageBox {
    Q_OBJECT

public:
    // How long the keyboard must have been quiet, from the moment the reminder appears, before
    // a key on it counts: desktops that hand every new window the keyboard would otherwise let
    // a Return typed into another program dismiss it unread.
    static constexpr double quietSeconds = 1.0;

    ReminderDialog(qint64 minutes, QWidget* window, Clock clock);
    ~ReminderDialog() override;

    void appear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Whether a key now counts, after the quiet second; a key before it starts it again.
    bool keyCounts();
    // The centre of where the reminder appears.
    QPoint whereTheUserIs() const;
    // Out of the window manager's usual ways, where that is what it takes to come in front.
    void standApart();

    // Whether it stands apart: it has no frame, and the window manager may never hand it the
    // keyboard.
    bool apart = false;

    Clock clock;
    double lastKey = 0.0;
    bool keysCount = false;
    std::unique_ptr<TransientTie> tie;
};

} // namespace ostrevi
