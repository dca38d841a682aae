// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QObject>

class QWidget;

namespace ostrevi {

// Whether an event is a key's: pressed, released, or asked about as a shortcut.
bool isKeyEvent(QEvent::Type type);

// Keeps a window from input for as long as it exists: clicks, keys, drops, touches and an input
// method's text. Input methods are told the window takes no text, so they show no candidates
// for it and hand its keys on as keys; a composition under way there is ended, its text
// dropped, as what the user was typing was not meant for a window that now takes nothing.
class InputBlock : public QObject {
    Q_OBJECT

public:
    explicit InputBlock(QWidget* window);
    ~InputBlock() override;
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

signals:
    // Input the window was kept from, as it came: the user turning to it.
    void heldBack(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window;
};

} // namespace ostrevi
