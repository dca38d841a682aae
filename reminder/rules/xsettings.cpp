// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/rules/xsettings.h"

#include <QDataStream>
#include <QIODevice>

#include <utility>

namespace ostrevi {

namespace {

enum Type : quint8 { Integer = 0, String = 1, Colour = 2 };

// Names and strings are padded to a multiple of four bytes.
int padding(quint32 length)
{
    return static_cast<int>((4 - length % 4) % 4);
}

bool skip(QDataStream& in, qint64 bytes)
{
    return in.skipRawData(static_cast<int>(bytes)) == bytes;
}

// Bytes of a stated length, none when the data ends first: a length is the manager's word,
// and no more is asked for than there is.
std::optional<QByteArray> bytes(QDataStream& in, quint32 length, qint64 left)
{
    if (std::cmp_greater(length, left)) {
        return std::nullopt;
    }
    QByteArray read(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (in.readRawData(read.data(), static_cast<int>(length)) != static_cast<int>(length) ||
        !skip(in, padding(length))) {
        return std::nullopt;
    }
    return read;
}

} // namespace

XSettings XSettings::read(QByteArrayView data)
{
    XSettings settings;
    const QByteArray copy = data.toByteArray();
    QDataStream in(copy);
    quint8 order = 0;
    in >> order;
    // The manager's own byte order: LSBFirst is 0, MSBFirst 1.
    in.setByteOrder(order == 0 ? QDataStream::LittleEndian : QDataStream::BigEndian);
    quint32 serial = 0;
    quint32 count = 0;
    if (!skip(in, 3)) {
        return settings;
    }
    in >> serial >> count;
    const auto left = [&in] { return in.device()->bytesAvailable(); };
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint8 type = 0;
        quint16 nameLength = 0;
        in >> type;
        if (!skip(in, 1)) {
            break;
        }
        in >> nameLength;
        const auto name = bytes(in, nameLength, left());
        quint32 changed = 0;
        in >> changed;
        if (!name || in.status() != QDataStream::Ok) {
            break;
        }
        if (type == Integer) {
            qint32 value = 0;
            in >> value;
            if (in.status() == QDataStream::Ok) {
                settings.integers.insert(*name, value);
            }
        } else if (type == String) {
            quint32 length = 0;
            in >> length;
            const auto value = bytes(in, length, left());
            if (!value) {
                break;
            }
            settings.strings.insert(*name, *value);
        } else if (type != Colour || !skip(in, 8)) {
            // An unknown type has a length no one can tell: nothing after it can be read.
            break;
        }
    }
    return settings;
}

std::optional<qint32> XSettings::integer(QByteArrayView name) const
{
    const auto found = integers.constFind(name.toByteArray());
    return found == integers.cend() ? std::nullopt : std::optional(*found);
}

std::optional<QByteArray> XSettings::string(QByteArrayView name) const
{
    const auto found = strings.constFind(name.toByteArray());
    return found == strings.cend() ? std::nullopt : std::optional(*found);
}

} // namespace ostrevi
