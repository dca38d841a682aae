// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "settings/intervalfile.h"

#include "settings/interval.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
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

// The whole content of a regular file. Opened without blocking: a named pipe in its place would
// otherwise hold start-up until something writes to it.
std::optional<QByteArray> readRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    QFile file;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

QString ownConfigPath()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ostrevi"_s;
    // Should it fail, reading and saving fail there too and the program goes on with the
    // default: it never falls back to the folder it was started in.
    QDir().mkpath(folder);
    return folder + u'/' + QLatin1StringView(configFileName);
}

std::optional<QString> open_txt(const QString& path)
{
    const auto bytes = readRegularFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    // UTF-8 first, since that is what write_txt writes: read in GB18030, say, a saved ４５
    // would turn into other characters and the next start would lose the user's interval.
    if (auto text = decodeStrictly(QStringDecoder(QStringDecoder::Utf8, strict), *bytes)) {
        return text;
    }
    const QByteArray codeset = localeCodeset();
    if (codeset.isEmpty() ||
        QStringConverter::encodingForName(codeset.constData()) == QStringConverter::Utf8) {
        return std::nullopt;
    }
    return decodeStrictly(QStringDecoder(codeset.constData(), strict), *bytes);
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
    if (const auto text = open_txt(path)) {
        if (const auto minutes = parseInterval(*text)) {
            return *minutes;
        }
    }
    write_txt(path, QString::number(defaultInterval));
    return defaultInterval;
}

} // namespace ostrevi
