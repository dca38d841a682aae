// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace ostrevi {

// The desktop's mark on a window that wants the user: a task bar's highlight or blinking, an
// urgent workspace. Asked for a window that appears without the keyboard, for a user who is
// not looking at it; it ends as the window gets the keyboard, or as it is ended here.
class AttentionHint : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit AttentionHint(QWidget* window);
    ~AttentionHint() override;
    AttentionHint(const AttentionHint&) = delete;
    AttentionHint& operator=(const AttentionHint&) = delete;

    // On X11 before the window is first shown too, so that window managers read it as they
    // take the window on.
    void ask();
    void end();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The hint was written for the window manager to read: some answer it by handing the
    // window the keyboard.
    void written();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
    bool asked = false;
};

} // namespace ostrevi
