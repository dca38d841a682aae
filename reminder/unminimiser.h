// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace ostrevi {

// Brings a window back on its own whenever it is minimised all the same: by a window manager
// that offers it anyway, or along with the window it is tied to. A reminder minimised would be
// lost.
class Unminimiser : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit Unminimiser(QWidget* window);
    ~Unminimiser() override;
    Unminimiser(const Unminimiser&) = delete;
    Unminimiser& operator=(const Unminimiser&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // Just before it is brought back.
    void minimised();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
};

} // namespace ostrevi
