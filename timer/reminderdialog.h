// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// The break reminder's dialog: all of it that needs Qt Widgets. Each reminder a worker asks
// for is shown over the main window, which takes no input from the moment the reminder appears
// until its worker has raised the threshold. The rule and the workers are in
// timer/breakreminder.h.
#include <QMessageBox>

namespace ostrevi {

class BreakReminder;

// From now on, shows a dialog over window for every reminder that reminder's workers ask for.
void showReminders(BreakReminder& reminder, QWidget* window);

// One reminder, in front of other windows without taking the keyboard from the one the user
// types into. It belongs to window, which it keeps from input for as long as it exists.
class ReminderDialog : public QMessageBox {
    Q_OBJECT

public:
    ReminderDialog(qint64 minutes, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ostrevi
