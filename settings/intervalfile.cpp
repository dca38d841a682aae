// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "settings/intervalfile.h"

#include "settings/interval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <clocale>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrevi {

using namespace Qt::Literals::StringLiterals;

namespace {

// The encoding of the locale the user's environment names. Not the process's own: Qt may have
// switched that to UTF-8 at start-up.
QByteArray localeCodeset()
{
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (!locale) {
        return {};
    }
    QByteArray codeset(nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return codeset;
}

// Stateless, so a sequence cut off at the end is an error rather than left pending; the initial
// BOM is kept so that the interval rule can reject it.
std::optional<QString> decodeStrictly(QStringDecoder decoder, const QByteArray& bytes)
{
    if (!decoder.isValid()) {
        return std::nullopt;
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

constexpr QStringDecoder::Flags strict =
    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

// A regular file opened for reading; closed (not open) when it is missing, unreadable or no
// regular file. Opened without blocking: a named pipe in its place would otherwise hold
// start-up until something writes to it.
void openRegularFile(QFile& file)
{
    const int fd =
        ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
    }
}

// Far more than any interval needs, spaces, leading zeros and all; a longer file is no
// interval, and reading no further keeps a huge one from costing the start-up its memory.
constexpr qint64 readLimit = 1 << 20;

// What a file read for its interval holds: nothing when it cannot be read; its bytes, up to
// one past the limit, and whether that was all.
struct Content {
    QByteArray bytes;
    bool whole = true;
};

std::optional<Content> readContent(const QString& path)
{
    QFile file(path);
    openRegularFile(file);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    Content content{file.read(readLimit + 1)};
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    content.whole = content.bytes.size() <= readLimit;
    return content;
}

std::optional<QString> decode(const QByteArray& bytes)
{
    // UTF-8 first, since that is what write_txt writes: read in GB18030, say, a saved ４５
    // would turn into other characters and the next start would lose the user's interval.
    if (auto text = decodeStrictly(QStringDecoder(QStringDecoder::Utf8, strict), bytes)) {
        return text;
    }
    const QByteArray codeset = localeCodeset();
    if (codeset.isEmpty() ||
        QStringConverter::encodingForName(codeset.constData()) == QStringConverter::Utf8) {
        return std::nullopt;
    }
    return decodeStrictly(QStringDecoder(codeset.constData(), strict), bytes);
}

// Writes all of a file's bytes to another, atomically, as write_txt does; a piece at a time,
// for a file of any size.
bool copyWhole(const QString& from, const QString& to)
{
    QFile source(from);
    openRegularFile(source);
    QSaveFile copy(to);
    if (!source.isOpen() || !copy.open(QIODevice::WriteOnly)) {
        return false;
    }
    constexpr qint64 piece = qint64{64} * 1024;
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(piece);
        if (source.error() != QFileDevice::NoError || copy.write(bytes) != bytes.size()) {
            copy.cancelWriting();
            return false;
        }
    }
    if (!copy.flush()) {
        copy.cancelWriting();
        return false;
    }
    return copy.commit();
}

// Where the program makes a folder, only its user may look in (the base directory rules ask
// for 0700); a folder that is there keeps its mode.
bool makeFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (folder.isDir()) {
        return true;
    }
    return makeFolder(folder.absolutePath()) &&
           QDir().mkdir(path,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// $XDG_CONFIG_HOME, where it is an absolute path (the base directory rules ask to ignore a
// relative one), and otherwise ~/.config.
QString configHome()
{
    const QString chosen = qEnvironmentVariable("XDG_CONFIG_HOME");
    return QDir::isAbsolutePath(chosen) ? QDir::cleanPath(chosen)
                                        : QDir::homePath() + u"/.config"_s;
}

} // namespace

QString ownConfigPath()
{
    const QString folder = configHome() + u"/ostrevi"_s;
    // Should it fail, reading and saving fail there too and the program goes on with the
    // default: it never falls back to the folder it was started in.
    makeFolder(folder);
    return folder + u'/' + QLatin1StringView(configFileName);
}

QString backupPath(const QString& path)
{
    return path + u'~';
}

std::optional<QString> open_txt(const QString& path)
{
    const auto content = readContent(path);
    if (!content || !content->whole) {
        return std::nullopt;
    }
    return decode(content->bytes);
}

bool write_txt(const QString& path, const QString& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = content.toUtf8();
    // QSaveFile buffers: a full disk shows only at flush, and commit() may still report
    // success after a failed flush, so check it before committing.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

qint64 loadInterval(const QString& path)
{
    const auto content = readContent(path);
    if (content && content->whole) {
        if (const auto text = decode(content->bytes)) {
            if (const auto minutes = parseInterval(*text)) {
                return *minutes;
            }
        }
    }
    // What is replaced may have been another program's settings: its bytes are kept first,
    // whole, and without a copy of them nothing is replaced.
    if (content && !content->bytes.isEmpty() && !copyWhole(path, backupPath(path))) {
        return defaultInterval;
    }
    write_txt(path, QString::number(defaultInterval));
    return defaultInterval;
}

} // namespace ostrevi
