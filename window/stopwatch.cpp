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

// Where the ticks arrive: a plain object, not the frame, so that twenty times a second they
// skip what every event of a widget goes through (its layout's look, the frame's and the
// widget's handlers), code the rest of a tick never runs. The code that does run each tick is
// marked hot, which puts it on one page: a tick touches as few pages as it can.
class StopWatch::Tick : public QObject {
public:
    explicit Tick(StopWatch* sw)
        : QObject(sw)
        , sw(sw)
    {
        setObjectName(u"tick"_s);
    }

protected:
    [[gnu::hot]] void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != sw->timer.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        // One-shot: the next tick is armed only once this one has done its work.
        sw->timer.stop();
        sw->_update();
    }

private:
    StopWatch* const sw;
};

StopWatch::StopWatch(Clock clock, Check check, QWidget* parent, Qt::WindowFlags f)
    : QFrame(parent, f)
    , clock(std::move(clock))
    , check(std::move(check))
    , tick(new Tick(this))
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

[[gnu::hot]] void StopWatch::_update()
{
    // Recomputed from the clock every time, so late ticks never make the display drift.
    _elapsedtime = clock.now() - _start;
    _setTime(_elapsedtime);
    timer.start(msec, tick);
}

[[gnu::hot]] void StopWatch::_setTime(double elap)
{
    if (check) {
        check(elap);
    }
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
