// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/attentionhint.h"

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
}

void AttentionHint::end()
{
    if (asked && x11::available()) {
        x11::demandAttention(static_cast<quint32>(window->winId()), false);
    }
    asked = false;
}

bool AttentionHint::nativeEventFilter(const QByteArray& eventType, void* message,
                                      qintptr* /*result*/)
{
    // sway reads the urgency only of a window it shows, and only as it changes: asked before
    // that, it is asked again as the compositor places the window, which it does as it shows it.
    if (asked && x11::configured(eventType, message, static_cast<quint32>(window->winId()))) {
        x11::demandAttention(static_cast<quint32>(window->winId()), true);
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
