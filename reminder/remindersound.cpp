// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/remindersound.h"

#include "platform/x11.h"
#include "reminder/rules/eventsounds.h"

#include <QLibrary>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <canberra.h>
#include <cstdint>

namespace ostrevi {

// libcanberra, opened on its thread and used there alone. Its types come from its header;
// its code only from the library found at run time, which a system without it does without.
class SoundPlayer : public QObject {
    Q_OBJECT

public:
    ~SoundPlayer() override
    {
        if (context) {
            destroy(context);
        }
    }

    void play(const QString& theme)
    {
        if (!context && !open()) {
            return;
        }
        cancel(context, playing);
        const QByteArray themeName = theme.toUtf8();
        // Each looked up in the user's theme with the freedesktop one behind it. An alarm
        // clock's, seconds long, is what a user who has looked away hears; the short message
        // sound where no theme installed has it.
        for (const char* const event : {"alarm-clock-elapsed", "dialog-information"}) {
            const char* const description = "休息提醒";
            const char* const end = nullptr;
            if (playSound(context, playing, CA_PROP_EVENT_ID, event, CA_PROP_EVENT_DESCRIPTION,
                          description, CA_PROP_CANBERRA_XDG_THEME_NAME, themeName.constData(),
                          end) != CA_ERROR_NOTFOUND) {
                return;
            }
        }
    }

    void stop()
    {
        if (context) {
            cancel(context, playing);
        }
    }

private:
    bool open()
    {
        if (tried) {
            return false;
        }
        tried = true;
        library.setFileNameAndVersion(QStringLiteral("canberra"), 0);
        create = reinterpret_cast<decltype(create)>(library.resolve("ca_context_create"));
        setDriver = reinterpret_cast<decltype(setDriver)>(library.resolve("ca_context_set_driver"));
        changeProps =
            reinterpret_cast<decltype(changeProps)>(library.resolve("ca_context_change_props"));
        playSound = reinterpret_cast<decltype(playSound)>(library.resolve("ca_context_play"));
        cancel = reinterpret_cast<decltype(cancel)>(library.resolve("ca_context_cancel"));
        destroy = reinterpret_cast<decltype(destroy)>(library.resolve("ca_context_destroy"));
        if (!create || !setDriver || !changeProps || !playSound || !cancel || !destroy ||
            create(&context) != CA_SUCCESS) {
            context = nullptr;
            return false;
        }
        // Through the session's sound server alone, as the desktop's own sounds go: without
        // one, the others would open the sound card itself.
        setDriver(context, "pulse");
        const char* const end = nullptr;
        changeProps(context, CA_PROP_APPLICATION_NAME, "Ostrevi", CA_PROP_APPLICATION_ID,
                    OSTREVI_APP_ID, CA_PROP_APPLICATION_ICON_NAME, OSTREVI_APP_ID, end);
        return true;
    }

    // The id the sound plays under, by which it is ended.
    static constexpr std::uint32_t playing = 1;

    QLibrary library;
    bool tried = false;
    ca_context* context = nullptr;
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_set_driver) setDriver = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) playSound = nullptr;
    decltype(&ca_context_cancel) cancel = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
};

ReminderSound::ReminderSound(QObject* parent)
    : QObject(parent)
{}

ReminderSound::~ReminderSound()
{
    if (thread) {
        thread->quit();
        thread->wait();
    }
}

void ReminderSound::play()
{
    // Read here, on the thread that holds Qt's X11 connection, and each time: the user may
    // have changed it since.
    QStringList kdeglobals = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                                       QStringLiteral("kdeglobals"));
    std::ranges::reverse(kdeglobals);
    const EventSounds sounds = EventSounds::chosen(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                                   XSettings::read(x11::xsettings()), kdeglobals);
    if (!sounds.enabled) {
        return;
    }
    if (!thread) {
        thread = new QThread(this);
        thread->setObjectName(QStringLiteral("sound"));
        player = new SoundPlayer;
        player->moveToThread(thread);
        connect(thread, &QThread::finished, player, &QObject::deleteLater);
        thread->start();
    }
    QMetaObject::invokeMethod(player,
                              [player = player, theme = sounds.theme] { player->play(theme); });
}

void ReminderSound::stop()
{
    if (player) {
        QMetaObject::invokeMethod(player, [player = player] { player->stop(); });
    }
}

} // namespace ostrevi

#include "remindersound.moc"
