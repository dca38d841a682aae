// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// The break reminder's dialogs and the worker threads that raise them. Needs Qt Widgets; the
// rule it follows is in timer/reminderrule.h.
#include "timer/clock.h"

#include <QObject>

#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

namespace ostrevi {

// Tells the user to take a break when the work period reaches the threshold, and again every
// ten minutes after each dismissed reminder until the user does.
class BreakReminder : public QObject {
    Q_OBJECT

public:
    // window is the one the dialogs appear over and keep the user from while they are up.
    BreakReminder(qint64 rest, Clock clock, QWidget* window);
    ~BreakReminder() override;

    // The check for every time the stopwatch shows: on a match a worker raises the dialog,
    // and this (GUI) thread is held for a second so that the same second cannot match again.
    void check(double elap);

    // After a break the threshold is the start-up interval again.
    void rearm();
    void apply(qint64 minutes);
    qint64 threshold() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the workers share with this object; defined with them.
    struct Shared;
    // Runs on a detached thread, whose own copy of the pointer keeps the shared state alive.
    friend void message(const std::shared_ptr<Shared>& shared);
    Q_INVOKABLE void showRequested();
    void show(qint64 minutes, std::shared_ptr<void> dismissal);
    void dismissed(QMessageBox* box);

    const std::shared_ptr<Shared> shared;
    const qint64 rest;
    Clock clock;
    QWidget* window;
    std::vector<std::unique_ptr<QMessageBox>> dialogs;
};

} // namespace ostrevi
