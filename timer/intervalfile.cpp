// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/intervalfile.h"

#include "timer/interval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <fcntl.h>
#include <functional>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

QByteArray nameOf(const QString& path)
{
    return QFile::encodeName(path);
}

// The name a path leads to once its links are followed, as the kernel follows them where
// fs.protected_symlinks is on: in a folder anyone may add names to but only their owners
// remove (sticky and world-writable, such as /tmp), a link is followed only when it is the
// user's own or the folder owner's; anyone else's may have been planted to lead the program
// to a file of the user's. Nothing when such a link is met, or links lead round in a loop.
// QSaveFile follows a link by reading it itself, so that rule would not reach it.
std::optional<QString> followLinks(const QString& path)
{
    constexpr int mostLinks = 40; // as the kernel allows
    QString name = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int hop = 0; hop < mostLinks; ++hop) {
        struct stat link {};
        if (lstat(nameOf(name).constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return name;
        }
        const QString folder = QFileInfo(name).absolutePath();
        struct stat shared {};
        if (stat(nameOf(folder).constData(), &shared) != 0) {
            return std::nullopt;
        }
        const bool othersAddNames = (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH);
        if (othersAddNames && link.st_uid != geteuid() && link.st_uid != shared.st_uid) {
            return std::nullopt;
        }
        // Some file systems give a link no size: room for the longest a path may be.
        QByteArray target(std::max<qsizetype>(link.st_size, PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t length =
            readlink(nameOf(name).constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0 || length >= target.size()) {
            return std::nullopt; // gone, or changed, since it was looked at
        }
        target.truncate(length);
        name = QDir::cleanPath(QDir(folder).absoluteFilePath(QFile::decodeName(target)));
    }
    return std::nullopt;
}

// How a config file turned out as it was opened for reading.
enum class Opened {
    Yes,
    Unusable, // missing, unreadable, or no regular file: the default replaces it
    Refused,  // reached through someone else's link: not to be touched at all
};

// The regular file a config file's name leads to, opened for reading in file. Opened without
// following a link at the end: one put there after the links were looked at is not followed.
// And without blocking: a named pipe in its place would otherwise hold start-up until
// something writes to it.
Opened openToRead(const QString& path, QFile& file)
{
    const auto target = followLinks(path);
    if (!target) {
        return Opened::Refused;
    }
    const int fd =
        ::open(nameOf(*target).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return Opened::Unusable;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Opened::Unusable;
    }
    return Opened::Yes;
}

// Far more than any interval needs, spaces, leading zeros and all; a longer file is no
// interval, and reading no further keeps a huge one from costing the start-up its memory.
constexpr qint64 readLimit = 1 << 20;

// What came of reading a config file.
struct Reading {
    Opened opened = Opened::Unusable;
    // Up to one past the limit; nothing when it could not be opened or read.
    std::optional<QByteArray> bytes;
    // The text, when the file was read whole and could be decoded.
    std::optional<QString> text;
};

// The one way the program reads a config file: opened in file, which stays open for a backup
// of the very bytes that were judged.
Reading readConfig(const QString& path, QFile& file)
{
    Reading reading;
    reading.opened = openToRead(path, file);
    if (reading.opened != Opened::Yes) {
        return reading;
    }
    QByteArray bytes = file.read(readLimit + 1);
    if (file.error() != QFileDevice::NoError) {
        return reading;
    }
    if (bytes.size() <= readLimit) {
        reading.text = decodeText(bytes);
    }
    reading.bytes = std::move(bytes);
    return reading;
}

// Whether the user could open what is at name for reading and writing, as the kernel judges
// it from its owner and permission bits (root may do both to anything); true where there is
// nothing. A save is a new file renamed over the old name, which asks only for the folder's
// permission: without this, a file the user may not write, another user's or one made
// read-only, would be replaced all the same, and so would one made write-only, whose bytes
// could not even be kept first.
bool mayReplace(const QString& name)
{
    struct stat status {};
    if (lstat(nameOf(name).constData(), &status) != 0) {
        return errno == ENOENT;
    }
    return faccessat(AT_FDCWD, nameOf(name).constData(), R_OK | W_OK,
                     AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

// A new file of a name no one else can have made: random, and made only if no such name was
// there. Opened for writing in file; mode is what a file that is new gets, less the umask.
bool makeUnique(const QString& beside, mode_t mode, QFile& file, QString& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = beside + u'.' + QString::number(QRandomGenerator::system()->generate64(), 36) +
               u".new"_s;
        const int fd = ::open(nameOf(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                return true;
            }
            ::close(fd);
            ::unlink(nameOf(name).constData());
            return false;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Replaces path atomically with what write puts into a new file beside it: on any failure
// the old file stays whole. The new one takes permissions, when given, as they are; otherwise
// those of the file it replaces, or those a new file gets. Whatever is at path is replaced,
// a link too: it is never written through. This is what QSaveFile does, but QSaveFile writes
// through a link, to the file it names, and gives a new file the mode of the one it replaces.
bool replace(const QString& path, std::optional<mode_t> permissions,
             const std::function<bool(QFile&)>& write)
{
    if (!mayReplace(path)) {
        return false;
    }
    struct stat old {};
    if (!permissions && lstat(nameOf(path).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        permissions = old.st_mode & 0777;
    }
    QFile file;
    QString temporary;
    if (!makeUnique(path, permissions.value_or(0666), file, temporary)) {
        return false;
    }
    // Made with the umask applied, which permissions from another file must not get.
    const bool done = (!permissions || fchmod(file.handle(), *permissions) == 0) && write(file) &&
                      file.flush() && fsync(file.handle()) == 0;
    file.close();
    if (done && ::rename(nameOf(temporary).constData(), nameOf(path).constData()) == 0) {
        return true;
    }
    ::unlink(nameOf(temporary).constData());
    return false;
}

// Copies all of the file that was read, whatever its size, to the backup: the very file that
// was judged, not another put at its name meanwhile. The copy is no more open to others than
// the file it keeps: another program's settings may be secret.
bool backUp(QFile& source, const QString& backup)
{
    struct stat status {};
    if (fstat(source.handle(), &status) != 0 || !source.seek(0)) {
        return false;
    }
    return replace(backup, status.st_mode & 0777, [&source](QFile& copy) {
        constexpr qint64 piece = qint64{64} * 1024;
        while (!source.atEnd()) {
            const QByteArray bytes = source.read(piece);
            if (source.error() != QFileDevice::NoError || copy.write(bytes) != bytes.size()) {
                return false;
            }
        }
        return true;
    });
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

std::optional<QString> decodeText(const QByteArray& bytes)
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

std::optional<QString> open_txt(const QString& path)
{
    QFile file;
    return readConfig(path, file).text;
}

bool write_txt(const QString& path, const QString& content)
{
    // A link the user made is kept: the file it leads to is replaced.
    const auto target = followLinks(path);
    if (!target) {
        return false;
    }
    const QByteArray bytes = content.toUtf8();
    return replace(*target, std::nullopt,
                   [&bytes](QFile& file) { return file.write(bytes) == bytes.size(); });
}

qint64 loadInterval(const QString& path)
{
    QFile file;
    const Reading reading = readConfig(path, file);
    if (reading.opened == Opened::Refused) {
        return defaultInterval;
    }
    if (reading.text) {
        if (const auto minutes = parseInterval(*reading.text)) {
            return *minutes;
        }
    }
    // A file the user may not read or write is left as it is, and so is its backup: the
    // default is in force for this run only.
    if (const auto target = followLinks(path); !target || !mayReplace(*target)) {
        return defaultInterval;
    }
    // What is replaced may have been another program's settings: its bytes are kept first,
    // whole, and without a copy of them nothing is replaced.
    if (reading.bytes && !reading.bytes->isEmpty() && !backUp(file, backupPath(path))) {
        return defaultInterval;
    }
    write_txt(path, QString::number(defaultInterval));
    return defaultInterval;
}

} // namespace ostrevi
