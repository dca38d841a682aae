// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/transienttie.h"

#include "platform/x11.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace ostrevi {

TransientTie::TransientTie(QWidget* window, quint32 other, While holds)
    : window(window)
    , holds(holds)
    , untied(window->windowFlags())
{
    if (!x11::watch(other, true)) {
        return;
    }
    tiedTo.reset(QWindow::fromWinId(other));
    QCoreApplication::instance()->installNativeEventFilter(this);
    if (window->isVisible()) {
        x11::setTransientFor(static_cast<quint32>(window->winId()), other);
        return;
    }
    // Qt writes the tie (WM_TRANSIENT_FOR) as it maps a window, for a dialog only, and takes
    // it away from any other kind of window as it maps it: only a dialog can be tied before the
    // window manager first sees it. Nothing in Qt unties a window once shown.
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    window->winId();
    window->windowHandle()->setTransientParent(tiedTo.get());
}

TransientTie::~TransientTie()
{
    untie();
}

bool TransientTie::tied() const
{
    return tiedTo != nullptr;
}

bool TransientTie::nativeEventFilter(const QByteArray& eventType, void* message,
                                     qintptr* /*result*/)
{
    if (!tiedTo) {
        return false;
    }
    const auto id = static_cast<quint32>(tiedTo->winId());
    switch (x11::changeOf(eventType, message, id)) {
    case x11::Change::Gone:
        untie();
        break;
    case x11::Change::State:
        if (holds == While::Fullscreen ? !x11::fullscreenOnScreen(id) : !x11::onScreen(id)) {
            untie();
        }
        break;
    case x11::Change::None:
        break;
    }
    return false;
}

void TransientTie::untie()
{
    if (!tiedTo) {
        return;
    }
    QCoreApplication::instance()->removeNativeEventFilter(this);
    x11::watch(static_cast<quint32>(tiedTo->winId()), false);
    // A window of its own is not made again to be untied: it has gone with the reminder, or
    // for a moment as Qt moves it off a screen that is going, and Qt makes it again as it was.
    const bool made = window->testAttribute(Qt::WA_WState_Created);
    const auto id = static_cast<quint32>(window->internalWinId());
    QWindow* handle = window->windowHandle();
    if (made) {
        x11::dropTransientFor(id);
    }
    if (handle) {
        handle->setTransientParent(nullptr);
    }
    tiedTo.reset();
    // A dialog, even one tied to nothing, is kept out of the task list by some window managers
    // (metacity, mutter): it becomes again what it was, and Qt writes its window type anew.
    // On the window, not the widget, which would hide and show it again to change its flags.
    window->overrideWindowFlags(untied);
    if (handle) {
        handle->setFlags(untied);
    }
    if (made) {
        x11::listInTaskList(id);
    }
}

} // namespace ostrevi
