// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "window/singleinstance.h"

#include "platform/x11.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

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

// The user's runtime folder, where it is a folder of their own that no one else may write to.
// Qt gives up on one that is not and tries a stand-in, and gives an empty path when that will
// not do either: a lock made from it would land in the filesystem's root. Qt 6.4 refuses every
// such folder itself, so no test reaches the checks below; they stay so that the lock's safety
// rests on this program's own rule, not on what one version of Qt happens to check.
std::optional<QString> runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    struct stat status {};
    if (!QDir::isAbsolutePath(folder) ||
        lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::nullopt;
    }
    return folder;
}

QString lockName(const QString& configPath)
{
    const QByteArray key =
        QCryptographicHash::hash(identity(configPath).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return u"/ostrevi-"_s + QString::fromLatin1(key) + u".lock"_s;
}

} // namespace

SingleInstance::SingleInstance(const QString& configPath)
{
    const auto folder = runtimeFolder();
    if (!folder) {
        return;
    }
    lock.emplace(*folder + lockName(configPath));
    // Kept for as long as the program runs: only a process gone makes a lock stale.
    lock->setStaleLockTime(0);
    heldElsewhere = !lock->tryLock() && lock->error() == QLockFile::LockFailedError;
}

void SingleInstance::bringForwardTheRunningOne()
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock || !lock->getLockInfo(&pid, &host, &application)) {
        return;
    }
    if (!x11::available()) {
        return;
    }
    for (QDeadlineTimer startingUp(2000);; QThread::msleep(100)) {
        if (const quint32 window = x11::windowOfProcess(pid)) {
            x11::activate(window);
            return;
        }
        if (startingUp.hasExpired()) {
            return;
        }
    }
}

} // namespace ostrevi
