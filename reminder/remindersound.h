// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QThread;

namespace ostrevi {

class SoundPlayer;

// The sound theme's alarm clock going off, played once as each reminder appears and ended as
// the user heeds it, as the user set the desktop's event sounds: through libcanberra and the
// session's sound server (PulseAudio, or PipeWire's). The library is loaded with the first
// sound, on a thread of its own: start-up never touches it, and no reminder waits for a sound
// server, there or not.
class ReminderSound : public QObject {
    Q_OBJECT

public:
    explicit ReminderSound(QObject* parent = nullptr);
    ~ReminderSound() override;
    ReminderSound(const ReminderSound&) = delete;
    ReminderSound& operator=(const ReminderSound&) = delete;

    void play();
    void stop();

private:
    QThread* thread = nullptr;
    SoundPlayer* player = nullptr;
};

} // namespace ostrevi
