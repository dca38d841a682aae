// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// The break reminder's rule and state: the threshold, the check of every shown time, the
// re-arm after a break, and the worker each reminder starts. Qt Core only; the dialog that
// shows a reminder is in reminder/reminderdialog.h.
#include "timer/clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace ostrevi {

// So far beyond any work period (about 19 years) that no reminder fires.
inline constexpr qint64 reminderOff = 10'000'000;

// How much later, in minutes, the next reminder comes while the user keeps working.
inline constexpr qint64 reminderRepeat = 10;

// What the reminder says for a threshold.
QString reminderText(qint64 minutes);

// Tells the user to take a break when the work period reaches the threshold. Each reminder
// starts a worker thread that waits until the user has dismissed it and then adds ten minutes
// to the threshold as it stands at that moment: the next reminder comes ten minutes past that,
// so ten minutes after this one if this one was dismissed by then. A break or an applied
// interval after the reminder came has the last word: its raise then adds nothing.
class BreakReminder : public QObject {
    Q_OBJECT

public:
    // Runs on a worker after its reminder is dismissed, just before the raise; the program
    // hands in nothing. Tests hold a worker there, as a loaded machine might.
    using WorkerPause = std::function<void()>;

    BreakReminder(qint64 rest, Clock clock, QObject* parent = nullptr, WorkerPause pause = {});
    ~BreakReminder() override;

    // For every time the stopwatch shows: on a match a worker is started, and this (GUI)
    // thread is held for a second so that the same second cannot match again.
    void check(double elap);

    // After a break the threshold is the start-up interval again.
    void rearm();
    // The interval the user applied, from now on.
    void apply(qint64 minutes);
    qint64 threshold() const;

    // The user has dismissed reminder id: its worker may raise the threshold.
    void dismiss(quint64 id);

signals:
    // A worker's reminder, to be shown on this object's thread; minutes is the threshold it
    // read when it started.
    void reminderDue(quint64 id, qint64 minutes);
    // The worker of reminder id is done: it has raised the threshold, or left it to a break
    // or an interval applied in the meantime.
    void reminderRaised(quint64 id);

private:
    // What the workers share with this object; defined with them.
    struct Shared;
    // The body of a worker, on a detached thread whose own copy of the pointer keeps the
    // shared state alive after this object has gone.
    friend void message(const std::shared_ptr<Shared>& shared, quint64 id, quint64 actions);
    Q_INVOKABLE void deliver();

    const std::shared_ptr<Shared> shared;
    const qint64 rest;
    Clock clock;
    quint64 lastId = 0;
};

} // namespace ostrevi
