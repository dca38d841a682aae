// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/attentionhint.h"

#include "platform/x11.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace ostrevi {

AttentionHint::AttentionHint(QWidget* window)
    : QObject(window)
    , window(window)
{
    window->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

AttentionHint::~AttentionHint()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void AttentionHint::ask()
{
    asked = true;
    if (x11::available()) {
        // Both of X11's ways, as window managers read one or the other: Qt's alert sets only
        // EWMH's, and only on a window already mapped.
        x11::demandAttention(static_cast<quint32>(window->winId()), true);
    } else {
        QApplication::alert(window);
    }
    emit written();
}

void AttentionHint::end()
{
    if (asked && x11::available() && window->testAttribute(Qt::WA_WState_Created)) {
        x11::demandAttention(static_cast<quint32>(window->internalWinId()), false);
    }
    asked = false;
}

bool AttentionHint::nativeEventFilter(const QByteArray& eventType, void* message,
                                      qintptr* /*result*/)
{
    // Never made here: Qt takes the window's own away as it moves it off a screen that is going,
    // and one made in the middle of that is made for a screen no longer there.
    if (!asked || !window->testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    // sway reads the urgency only of a window it shows, and only as it changes: asked before
    // that, it is asked again as the compositor places the window, which it does as it shows it.
    // And ICCCM's way is asked for only once the window manager has taken the window on: so as
    // it says it has, too.
    const auto id = static_cast<quint32>(window->internalWinId());
    if (x11::configured(eventType, message, id) || x11::takenOn(eventType, message, id)) {
        x11::demandAttention(id, true);
        emit written();
    }
    return false;
}

bool AttentionHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window && event->type() == QEvent::WindowActivate) {
        end();
    }
    return false;
}

} // namespace ostrevi
