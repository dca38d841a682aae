// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// What the tests share: config files staged and read back whole, folders that refuse a write,
// environment variables set for a while, a window's parts found by their object names, and a
// gate to hold threads at.
#include "timer/intervalfile.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QScopeGuard>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

inline QString configIn(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(ostrevi::configFileName));
}

// False when the file could not be made to hold exactly these bytes: check it.
[[nodiscard]] inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// "<unreadable>" stands out in a failed comparison, where an empty result would not.
inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Root ignores permission bits, so for root a failing write is staged with real mounts in a
// mount namespace of this process's own: a read-only bind mount, or a tmpfs too small to write
// to. Anyone else meets the trouble as a user does: a folder without write permission, or a
// file size limit that fails the write as a full disk would.
inline bool privateMounts()
{
    static const bool ok =
        unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

enum class Trouble { ReadOnly, DiskFull };

// Puts the trouble over the folder for as long as it lives; false when this machine does not
// let the test do so.
class TroubleOver {
public:
    TroubleOver(Trouble trouble, const QString& folder)
        : dir(QFile::encodeName(folder))
    {
        if (geteuid() != 0) {
            asAUser(trouble);
        } else if (privateMounts()) {
            mounted = trouble == Trouble::ReadOnly
                          ? mount(dir, dir, nullptr, MS_BIND, nullptr) == 0 &&
                                mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                                      nullptr) == 0
                          // One page: room for the old file, written after it, and nothing else.
                          : mount("tmpfs", dir, "tmpfs", 0, "size=4k") == 0;
            staged = mounted;
        }
    }
    ~TroubleOver()
    {
        if (mounted) {
            umount2(dir.constData(), MNT_DETACH);
        }
        if (oldMode) {
            chmod(dir.constData(), *oldMode);
        }
        if (oldLimit) {
            setrlimit(RLIMIT_FSIZE, &*oldLimit);
            sigaction(SIGXFSZ, &oldAction, nullptr);
        }
    }
    TroubleOver(const TroubleOver&) = delete;
    TroubleOver& operator=(const TroubleOver&) = delete;

    explicit operator bool() const { return staged; }

private:
    void asAUser(Trouble trouble)
    {
        if (trouble == Trouble::ReadOnly) {
            struct stat status {};
            if (stat(dir.constData(), &status) == 0 && chmod(dir.constData(), 0555) == 0) {
                oldMode = status.st_mode & 07777;
                staged = true;
            }
            return;
        }
        // Past the limit, here any byte, a write fails with EFBIG; the signal it also raises is
        // ignored.
        rlimit limit{};
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && sigaction(SIGXFSZ, &ignore, &oldAction) == 0) {
            oldLimit = limit;
            limit.rlim_cur = 0;
            staged = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
    }

    QByteArray dir;
    bool staged = false;
    bool mounted = false;
    std::optional<mode_t> oldMode;
    std::optional<rlimit> oldLimit;
    struct sigaction oldAction {};
};

Q_DECLARE_METATYPE(Trouble)

// Runs with an environment variable set to this value, as a program started so sees it, for as
// long as what this gives is kept. An empty value leaves the variable as it is, or with
// Empty::Unsets, unsets it.
enum class Empty { Keeps, Unsets };

[[nodiscard]] inline auto environmentSet(const char* name, const QByteArray& value,
                                         Empty empty = Empty::Keeps)
{
    const bool had = qEnvironmentVariableIsSet(name);
    QByteArray old = qgetenv(name);
    if (!value.isEmpty()) {
        qputenv(name, value);
    } else if (empty == Empty::Unsets) {
        qunsetenv(name);
    }
    return qScopeGuard([name, had, old = std::move(old)] {
        if (had) {
            qputenv(name, old);
        } else {
            qunsetenv(name);
        }
    });
}

template <typename T> T* part(const QObject& window, const char* name)
{
    auto* found = window.findChild<T*>(QLatin1StringView(name));
    if (!found) {
        // A renamed part: every test that reaches for it would fail on a null pointer.
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    }
    return found;
}

// Holds reminder workers between their dismissal and their raise until the test opens it.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex);
        ++waiting;
        opened.wait(lock, [this] { return open; });
    }
    void openUp()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    int arrived()
    {
        const std::lock_guard lock(mutex);
        return waiting;
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int waiting = 0;
};
