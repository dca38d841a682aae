// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "timer/clock.h"

#include <QBasicTimer>
#include <QFrame>

#include <functional>
#include <limits>

class QLineEdit;

namespace ostrevi {

// Measures the current work period on the wall clock and shows it as HH:MM:SS.
class StopWatch : public QFrame {
    Q_OBJECT

public:
    static constexpr int msec = 50;

    // Runs before each time is shown, with the elapsed seconds it stands for; it may hold this
    // thread, and what is shown is still elap. Handed in, not a signal: it runs on every tick,
    // twenty times a second all day, where a signal's emission cost more instructions and cache
    // misses than all the rest of the tick's own work.
    using Check = std::function<void(double elap)>;

    explicit StopWatch(Clock clock, Check check = {}, QWidget* parent = nullptr,
                       Qt::WindowFlags f = {});

    void Start();
    void Stop();

    QString text() const;

signals:
    // First thing on every Stop, running or not.
    void aboutToStop();
    // On every press, whether or not the stopwatch changes state.
    void working();
    void resting();

private:
    class Tick;

    void makeWidgets();
    void _update();
    void _setTime(double elap);

    Clock clock;
    Check check;
    double _start = 0.0;
    double _elapsedtime = 0.0;
    bool _running = false;
    QLineEdit* timestr = nullptr;
    // The whole second the display shows: a time in the same one shows the same text.
    double shownSecond = std::numeric_limits<double>::quiet_NaN();
    QBasicTimer timer;
    // Receives timer's events, in the frame's place.
    Tick* tick = nullptr;
};

} // namespace ostrevi
