// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include <memory>

class QWidget;
class QWindow;

namespace ostrevi {

// Ties one of this program's windows to another program's window, the one the user works in,
// for as long as that one is on screen (and fullscreen, where it was tied for being so). Window
// managers keep a focused fullscreen window in a layer above those that only ask to stay on
// top, and some keep no window above others for asking, but stack a window tied to another
// (its transient, in X11's words) with it, over it. X11 only; elsewhere it ties nothing.
class TransientTie : public QAbstractNativeEventFilter {
public:
    // What the other window stays for the tie to hold.
    enum class While { Fullscreen, OnScreen };

    // Ties window to other, another program's window, unless that has gone. For a fullscreen
    // one, before window is shown: window managers look at the tie when a window first appears,
    // and some only then. Shown, it is tied where it is, for those that read the tie anew.
    TransientTie(QWidget* window, quint32 other, While holds = While::Fullscreen);
    ~TransientTie() override;
    TransientTie(const TransientTie&) = delete;
    TransientTie& operator=(const TransientTie&) = delete;

    // Whether the window is tied still: the other window has not gone, nor left what it was.
    bool tied() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Once the other window is minimised or gone, a window still tied to it would go with it.
    void untie();

    QWidget* window;
    While holds;
    // What the window was before it was made a dialog, to be again once untied.
    Qt::WindowFlags untied;
    std::unique_ptr<QWindow> tiedTo;
};

} // namespace ostrevi
