// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "app/singleinstance.h"

#include "platform/x11.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {

// The same file by whatever name it is reached: through a link, or by another path to its
// folder. A file not made yet is named by its folder's real path.
QString identity(const QString& configPath)
{
    const QFileInfo file(configPath);
    if (QString real = file.canonicalFilePath(); !real.isEmpty()) {
        return real;
    }
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : folder + u'/' + file.fileName();
}

QString lockPath(const QString& configPath)
{
    const QByteArray key =
        QCryptographicHash::hash(identity(configPath).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u"/ostrevi-"_s +
           QString::fromLatin1(key) + u".lock"_s;
}

// The window of a running program on X11, among those the window manager keeps; without a
// window manager nothing is in front of anything.
quint32 windowOf(qint64 pid)
{
    std::vector<quint32> windows = x11::property(x11::root(), x11::atom("_NET_CLIENT_LIST"));
    const quint32 wmPid = x11::atom("_NET_WM_PID");
    for (const quint32 window : windows) {
        const auto owner = x11::property(window, wmPid);
        if (!owner.empty() && owner.front() == pid) {
            return window;
        }
    }
    return 0;
}

} // namespace

SingleInstance::SingleInstance(const QString& configPath)
    : lock(lockPath(configPath))
{
    // Kept for as long as the program runs: only a process gone makes a lock stale.
    lock.setStaleLockTime(0);
    heldElsewhere = !lock.tryLock() && lock.error() == QLockFile::LockFailedError;
}

void SingleInstance::bringForwardTheRunningOne()
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application)) {
        return;
    }
    constexpr quint32 fromATaskBar = 2;
    QDeadlineTimer startingUp(2000);
    while (x11::connection()) {
        if (const quint32 window = windowOf(pid)) {
            x11::request(window, x11::atom("_NET_ACTIVE_WINDOW"), {fromATaskBar, 0, 0});
            return;
        }
        if (startingUp.hasExpired()) {
            return;
        }
        QThread::msleep(100);
    }
}

} // namespace ostrevi
