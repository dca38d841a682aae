// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrevi {

// Relative on purpose: started from a terminal, the interval lives in whatever folder the
// program was started in.
inline constexpr auto configFileName = "config.txt";

// Where a start from the desktop menu keeps the interval instead: config.txt in a folder of the
// program's own in $XDG_CONFIG_HOME (by default ~/.config), which is made, only its user let
// in, when it is missing.
QString ownConfigPath();

// Where an interval file's old bytes are kept when start-up replaces them: beside it, with a
// tilde after its name.
QString backupPath(const QString& path);

// A config file's bytes decoded strictly, as UTF-8 when they are valid UTF-8 and otherwise in
// the encoding of the user's locale, a byte-order mark kept as a character; nothing when they
// cannot be decoded. Any program may have written them.
std::optional<QString> decodeText(const QByteArray& bytes);

// The whole of a regular file, decoded as decodeText decodes it, read as loadInterval reads it;
// nothing when it is not a regular file, cannot be opened, read or decoded, or is longer than
// any interval (a mebibyte).
std::optional<QString> open_txt(const QString& path);

// Replaces the file with content in UTF-8, atomically: on failure the old file stays whole. A
// file the user could not open for writing is not replaced.
bool write_txt(const QString& path, const QString& content);

// The start-up interval: the file's value when it holds a valid interval; otherwise the
// default, which is written back (a failed write-back leaves the default in force). A file with
// something else in it is kept whole in backupPath first, replacing an older backup; when that
// copy cannot be made, the file is left as it is. So is a file, or a backup, that the user
// could not open for writing.
qint64 loadInterval(const QString& path);

} // namespace ostrevi
