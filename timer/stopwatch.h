// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "timer/clock.h"

#include <QBasicTimer>
#include <QFrame>

class QLineEdit;

namespace ostrevi {

class BreakReminder;

// Measures the current work period on the wall clock and shows it as HH:MM:SS.
class StopWatch : public QFrame {
    Q_OBJECT

public:
    static constexpr int msec = 50;

    // Every shown time goes through the reminder's check, and every break re-arms it.
    StopWatch(BreakReminder& reminder, Clock clock, QWidget* parent = nullptr,
              Qt::WindowFlags f = {});

    void Start();
    void Stop();

    QString text() const;

signals:
    // Emitted on every press, whether or not the stopwatch changes state.
    void working();
    void resting();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void makeWidgets();
    void _update();
    void _setTime(double elap);

    BreakReminder& reminder;
    Clock clock;
    double _start = 0.0;
    double _elapsedtime = 0.0;
    bool _running = false;
    QLineEdit* timestr = nullptr;
    QBasicTimer timer;
};

} // namespace ostrevi
