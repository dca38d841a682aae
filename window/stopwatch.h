// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "timer/clock.h"

#include <QBasicTimer>
#include <QFrame>

#include <limits>

class QLineEdit;

namespace ostrevi {

// Measures the current work period on the wall clock and shows it as HH:MM:SS.
class StopWatch : public QFrame {
    Q_OBJECT

public:
    static constexpr int msec = 50;

    explicit StopWatch(Clock clock, QWidget* parent = nullptr, Qt::WindowFlags f = {});

    void Start();
    void Stop();

    QString text() const;

signals:
    // Before a time is shown, with the elapsed seconds it stands for; a receiver connected
    // directly may hold this thread, and what is shown is still elap.
    void aboutToShow(double elap);
    // First thing on every Stop, running or not.
    void aboutToStop();
    // On every press, whether or not the stopwatch changes state.
    void working();
    void resting();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void makeWidgets();
    void _update();
    void _setTime(double elap);

    Clock clock;
    double _start = 0.0;
    double _elapsedtime = 0.0;
    bool _running = false;
    QLineEdit* timestr = nullptr;
    // The whole second the display shows: a time in the same one shows the same text.
    double shownSecond = std::numeric_limits<double>::quiet_NaN();
    QBasicTimer timer;
};

} // namespace ostrevi
