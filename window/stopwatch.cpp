// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "window/stopwatch.h"

#include "timer/timeformat.h"

#include <QLineEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

StopWatch::StopWatch(Clock clock, QWidget* parent, Qt::WindowFlags f)
    : QFrame(parent, f)
    , clock(std::move(clock))
{
    makeWidgets();
}

QString StopWatch::text() const
{
    return timestr->text();
}

void StopWatch::makeWidgets()
{
    timestr = new QLineEdit(this);
    timestr->setObjectName(u"timestr"_s);
    // A display, not an input: nothing typed there would ever be read.
    timestr->setReadOnly(true);
    // Out of the Tab order, which is for the controls, but named for screen readers.
    timestr->setFocusPolicy(Qt::ClickFocus);
    timestr->setAccessibleName(u"工作时间"_s);
    _setTime(_elapsedtime);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(timestr);
}

void StopWatch::Start()
{
    emit working();
    if (!_running) {
        // Kept able to resume, on purpose, although Stop always zeroes _elapsedtime.
        _start = clock.now() - _elapsedtime;
        _update();
        _running = true;
    }
}

void StopWatch::Stop()
{
    emit aboutToStop();
    emit resting();
    if (_running) {
        timer.stop();
        _elapsedtime = 0.0;
        _setTime(0.0);
        _running = false;
    }
}

void StopWatch::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer.timerId()) {
        QFrame::timerEvent(event);
        return;
    }
    // One-shot: the next tick is armed only once this one has done its work.
    timer.stop();
    _update();
}

void StopWatch::_update()
{
    // Recomputed from the clock every time, so late ticks never make the display drift.
    _elapsedtime = clock.now() - _start;
    _setTime(_elapsedtime);
    timer.start(msec, this);
}

void StopWatch::_setTime(double elap)
{
    emit aboutToShow(elap);
    // Twenty ticks a second but one new text a second: the display shows whole seconds, so the
    // other nineteen are spared the text and the widget alike. NaN never equals itself, and is
    // formatted afresh each time.
    const double second = std::trunc(elap);
    if (second == shownSecond) {
        return;
    }
    shownSecond = second;
    if (const QString text = formatElapsed(elap); text != timestr->text()) {
        timestr->setText(text);
    }
}

} // namespace ostrevi
