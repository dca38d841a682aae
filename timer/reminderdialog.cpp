// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/reminderdialog.h"

#include "timer/reminderrule.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {
// Wakes the waiting worker however its dialog's life ends: dismissed by the user, or torn down
// unshown or open when the program ends.
struct Dismissal {
    std::promise<void> done;
    ~Dismissal() { done.set_value(); }
};
} // namespace

// Outlives the reminder object for as long as a worker still holds it, so a worker that wakes
// after the window has gone (the program ending) touches nothing that has been destroyed.
struct BreakReminder::Shared {
    struct Request {
        qint64 minutes;
        std::shared_ptr<void> dismissal;
    };

    std::atomic<qint64> rest_flag{reminderOff};
    std::mutex mutex;
    // Guarded by mutex. host is null once the GUI side is gone; requests wait for it there.
    BreakReminder* host = nullptr;
    std::vector<Request> requests;
};

// The body of a reminder worker. The dialog itself is raised on the GUI thread, the only one
// Qt lets touch widgets; the worker waits for it there.
void message(const std::shared_ptr<BreakReminder::Shared>& shared)
{
    const qint64 minutes = shared->rest_flag.load();
    auto dismissal = std::make_shared<Dismissal>();
    std::future<void> dismissed = dismissal->done.get_future();
    {
        const std::lock_guard lock(shared->mutex);
        if (shared->host) {
            shared->requests.push_back({minutes, std::move(dismissal)});
            // By name and with nothing attached: all that crosses the threads goes through
            // the mutex, where every checker (ThreadSanitizer too) can see it handed over.
            QMetaObject::invokeMethod(shared->host, "showRequested", Qt::QueuedConnection);
        }
    }
    dismissal.reset();
    dismissed.wait();
    shared->rest_flag += reminderRepeat;
}

BreakReminder::BreakReminder(qint64 rest, Clock clock, QWidget* window)
    : QObject(window)
    , shared(std::make_shared<Shared>())
    , rest(rest)
    , clock(std::move(clock))
    , window(window)
{
    shared->host = this;
}

BreakReminder::~BreakReminder()
{
    {
        const std::lock_guard lock(shared->mutex);
        shared->host = nullptr;
        // Releases the workers of reminders not shown yet...
        shared->requests.clear();
    }
    // ...and destroying the dialogs those of the open ones.
    dialogs.clear();
}

void BreakReminder::showRequested()
{
    std::vector<Shared::Request> requests;
    {
        const std::lock_guard lock(shared->mutex);
        requests.swap(shared->requests);
    }
    for (auto& request : requests) {
        show(request.minutes, std::move(request.dismissal));
    }
}

void BreakReminder::check(double elap)
{
    if (reminderDue(elap, shared->rest_flag.load())) {
        std::thread(message, shared).detach();
        clock.sleep(1.0);
    }
}

void BreakReminder::rearm()
{
    shared->rest_flag = rest;
}

void BreakReminder::apply(qint64 minutes)
{
    shared->rest_flag = minutes;
}

qint64 BreakReminder::threshold() const
{
    return shared->rest_flag.load();
}

void BreakReminder::show(qint64 minutes, std::shared_ptr<void> dismissal)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, u"休息提醒"_s,
                                             reminderText(minutes), QMessageBox::Ok);
    // Qt's modality would also swallow the main window's close request; the event filter
    // below keeps the main window from input instead. First: changing a message box's
    // modality sets its window flags anew, which would drop the ones set next.
    box->setWindowModality(Qt::NonModal);
    // A window of its own, not a dialog: X11 ties a dialog without a parent to the program's
    // other windows, and window managers then hide it along with a minimised main window.
    box->setWindowFlags((box->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window |
                        Qt::WindowStaysOnTopHint);
    // Keys meant for the window the user is typing into must not dismiss it.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window still ends the program while a reminder is up.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    connect(box.get(), &QDialog::finished, this,
            [this, box = box.get(), dismissal = std::move(dismissal)] { dismissed(box); });
    box->adjustSize();
    box->move(window->frameGeometry().center() - box->rect().center());

    if (dialogs.empty()) {
        qApp->installEventFilter(this);
    }
    box->show();
    dialogs.push_back(std::move(box));
}

void BreakReminder::dismissed(QMessageBox* box)
{
    // Not deleted inside its own signal; until then the list still owns it, and if the
    // program ends first the destructor deletes it. Its worker wakes when it is deleted.
    QTimer::singleShot(0, this, [this, box] {
        std::erase_if(dialogs, [box](const auto& open) { return open.get() == box; });
        if (dialogs.empty()) {
            qApp->removeEventFilter(this);
        }
    });
}

bool BreakReminder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window) {
        return false;
    }
    // As with a modal dialog, a click on the window it blocks brings the reminder forward.
    if (event->type() == QEvent::MouseButtonPress && !dialogs.empty()) {
        dialogs.back()->raise();
        dialogs.back()->activateWindow();
    }
    return true;
}

} // namespace ostrevi
