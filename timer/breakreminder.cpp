// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/breakreminder.h"

#include "timer/interval.h"

#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {

// Every whole number below this is exact in a double.
constexpr qint64 exactInDouble = qint64{1} << 53;
// The interval limit keeps threshold × 60 such a number, with room for a trillion raises on
// top, so the check below never has to think about rounding or overflow.
static_assert((maxInterval + 1'000'000'000'000 * reminderRepeat) * 60 < exactInDouble);

bool due(double elap, qint64 threshold)
{
    // Exact equality, so a later second never matches, and NaN never does. A negative
    // threshold (a negative interval applied) could only match the negative elapsed time of a
    // clock set back before the start, and would name a negative number of minutes worked: it
    // never fires.
    return threshold >= 0 && std::trunc(elap) == static_cast<double>(threshold) * 60.0;
}

} // namespace

QString reminderText(qint64 minutes)
{
    return u"你已经工作了"_s + QString::number(minutes) + u"分钟啦，快起来走走吧~~"_s;
}

// Outlives the reminder object for as long as a worker still holds it, so a worker that wakes
// after the window has gone (the program ending) touches nothing that has been destroyed.
struct BreakReminder::Shared {
    enum class Kind { Due, Raised };
    struct Event {
        Kind kind;
        quint64 id;
        qint64 minutes;
    };

    explicit Shared(WorkerPause pause)
        : pause(std::move(pause))
    {}

    // Hands an event to the GUI thread, which takes every pending one at once.
    void post(const Event& event)
    {
        events.push_back(event);
        if (events.size() == 1) {
            // By name and with nothing attached: all that crosses the threads goes through
            // the mutex, where every checker (ThreadSanitizer too) can see it handed over.
            QMetaObject::invokeMethod(host, "deliver", Qt::QueuedConnection);
        }
    }

    std::atomic<qint64> rest_flag{reminderOff};
    const WorkerPause pause;
    std::mutex mutex;
    // Guarded by mutex. host is null once the GUI side is gone; actions counts the breaks and
    // applied intervals, each of which sets the threshold anew.
    BreakReminder* host = nullptr;
    quint64 actions = 0;
    std::vector<Event> events;
    std::map<quint64, std::promise<void>> waiting;
};

void message(const std::shared_ptr<BreakReminder::Shared>& shared, quint64 id, quint64 actions)
{
    const qint64 minutes = shared->rest_flag.load();
    std::future<void> dismissed;
    {
        const std::scoped_lock lock(shared->mutex);
        if (!shared->host) {
            return; // the program is ending: there is no one left to remind
        }
        dismissed = shared->waiting[id].get_future();
        shared->post({.kind = BreakReminder::Shared::Kind::Due, .id = id, .minutes = minutes});
    }
    dismissed.wait();
    if (shared->pause) {
        shared->pause();
    }
    const std::scoped_lock lock(shared->mutex);
    // A break taken or an interval applied since this reminder came, by whatever way it
    // reached the program (a screen reader's press gets past the main window's block), has
    // set the threshold on the user's word: the raise, meant for the threshold this reminder
    // was for, would undo it.
    if (shared->actions == actions) {
        shared->rest_flag += reminderRepeat;
    }
    if (shared->host) {
        shared->post({.kind = BreakReminder::Shared::Kind::Raised, .id = id, .minutes = 0});
    }
}

BreakReminder::BreakReminder(qint64 rest, Clock clock, QObject* parent, WorkerPause pause)
    : QObject(parent)
    , shared(std::make_shared<Shared>(std::move(pause)))
    , rest(rest)
    , clock(std::move(clock))
{
    shared->host = this;
}

BreakReminder::~BreakReminder()
{
    const std::scoped_lock lock(shared->mutex);
    shared->host = nullptr;
    shared->events.clear();
    // Every waiting worker goes on and ends on its own.
    for (auto& [id, waiting] : shared->waiting) {
        waiting.set_value();
    }
    shared->waiting.clear();
}

// Run on every tick: hot, on one page with the rest of the tick's code.
[[gnu::hot]] void BreakReminder::check(double elap)
{
    if (due(elap, shared->rest_flag.load())) {
        quint64 actions = 0;
        {
            const std::scoped_lock lock(shared->mutex);
            actions = shared->actions;
        }
        std::thread(message, shared, ++lastId, actions).detach();
        clock.sleep(1.0);
    }
}

void BreakReminder::rearm()
{
    apply(rest);
}

void BreakReminder::apply(qint64 minutes)
{
    const std::scoped_lock lock(shared->mutex);
    shared->rest_flag = minutes;
    ++shared->actions;
}

qint64 BreakReminder::threshold() const
{
    return shared->rest_flag.load();
}

void BreakReminder::dismiss(quint64 id)
{
    const std::scoped_lock lock(shared->mutex);
    if (const auto found = shared->waiting.find(id); found != shared->waiting.end()) {
        found->second.set_value();
        shared->waiting.erase(found);
    }
}

void BreakReminder::deliver()
{
    std::vector<Shared::Event> events;
    {
        const std::scoped_lock lock(shared->mutex);
        events.swap(shared->events);
    }
    for (const Shared::Event& event : events) {
        if (event.kind == Shared::Kind::Due) {
            emit reminderDue(event.id, event.minutes);
        } else {
            emit reminderRaised(event.id);
        }
    }
}

} // namespace ostrevi
