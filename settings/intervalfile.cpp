// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "settings/intervalfile.h"

#include "settings/interval.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace ostrevi {

std::optional<QString> open_txt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    // Stateless, so a sequence cut off at the end is an error rather than left pending; the
    // initial BOM is kept so that the interval rule can reject it.
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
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
