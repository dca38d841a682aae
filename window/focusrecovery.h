// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace ostrevi {

// Asks the window manager once more to give a window the keyboard, where X has let the keyboard
// go to the root while the window manager still holds that window active. The user's keys then
// reach the window only because the pointer is in it: Qt counts none of its windows focused, so
// there is no cursor, and an input method has nothing to compose for and hands the keys on raw.
// openbox was seen to leave it so after a reminder on a busy machine.
class FocusRecovery : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit FocusRecovery(QWidget* window);
    ~FocusRecovery() override;
    FocusRecovery(const FocusRecovery&) = delete;
    FocusRecovery& operator=(const FocusRecovery&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget* window;
};

} // namespace ostrevi
