// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

// What the tests share: config files staged and read back whole, and a window's parts found by
// their object names.
#include "settings/intervalfile.h"

#include <QDir>
#include <QFile>
#include <QObject>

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

template <typename T> T* part(const QObject& window, const char* name)
{
    auto* found = window.findChild<T*>(QLatin1StringView(name));
    if (!found) {
        // A renamed part: every test that reaches for it would fail on a null pointer.
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    }
    return found;
}
