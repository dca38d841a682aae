// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include <memory>

class QWidget;
class QWindow;

namespace ostrevi {

// Ties one of this program's windows to another program's fullscreen window, the one the user
// works in, for as long as that one is on screen. Window managers keep a focused fullscreen
// window in a layer above those that only ask to stay on top, but stack a window tied to it
// (its transient, in X11's words) with it, over it. X11 only; elsewhere it ties nothing.
class TransientTie : public QAbstractNativeEventFilter {
public:
    // Ties window to other, another program's fullscreen window, unless that has gone. Before
    // window is shown: window managers look at the tie when a window first appears, and some
    // only then.
    TransientTie(QWidget* window, quint32 other);
    ~TransientTie() override;
    TransientTie(const TransientTie&) = delete;
    TransientTie& operator=(const TransientTie&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Once the other window is minimised or gone, a window still tied to it would go with it.
    void untie();

    QWidget* window;
    // What the window was before it was made a dialog, to be again once untied.
    Qt::WindowFlags untied;
    std::unique_ptr<QWindow> tiedTo;
};

} // namespace ostrevi
