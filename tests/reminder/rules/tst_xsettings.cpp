// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/rules/xsettings.h"

#include <QDataStream>
#include <QIODevice>
#include <QTest>

#include <optional>

namespace {

// A manager's property, written in the byte order it chooses, as a manager would write it.
class Property {
public:
    // The stream writes into the bytes member through a pointer, and the entries are then appended
    // by chained calls.
    explicit Property(QDataStream::ByteOrder order)
        : out(&bytes, QIODevice::WriteOnly)
    {
        out.setByteOrder(order);
        // The first byte names the order in which all later numbers are written, so it has to
        // agree with the one set on the stream. With the padding and the serial it puts the count
        // at offset 8.
        out << quint8(order == QDataStream::LittleEndian ? 0 : 1) << quint8(0) << quint16(0)
            << quint32(7);
        out << quint32(0); // the count, filled in by data()
    }

    // The value is always four bytes, so it needs no padding.
    Property& integer(const QByteArray& name, qint32 value)
    {
        head(0, name);
        out << value;
        return *this;
    }
    // A stated length other than zero replaces the true one, while the bytes and padding written
    // remain those of the value. Zero means the true length, so a false length of zero can't be
    // asked for.
    Property& string(const QByteArray& name, const QByteArray& value, quint32 stated = 0)
    {
        head(1, name);
        out << (stated ? stated : quint32(value.size()));
        padded(value);
        return *this;
    }
    // Four numbers of two bytes each: a reader has to step over eight bytes to find the next
    // entry.
    Property& colour(const QByteArray& name)
    {
        head(2, name);
        out << quint16(0xffff) << quint16(0) << quint16(0) << quint16(0xffff);
        return *this;
    }
    // A type the reader does not know. The four bytes of value that follow don't tell it where the
    // entry ends.
    Property& unknown(const QByteArray& name)
    {
        head(9, name);
        out << quint32(1);
        return *this;
    }
    // Replaces the count of entries really written. Being optional, it can state zero as well.
    Property& count(quint32 stated)
    {
        statedCount = stated;
        return *this;
    }

    // Works on a copy, so the property itself keeps its placeholder and could still take more
    // entries.
    QByteArray data() const
    {
        QByteArray whole = bytes;
        QDataStream count(&whole, QIODevice::ReadWrite);
        count.setByteOrder(out.byteOrder());
        // Past the order, padding and serial, 1 + 1 + 2 + 4 bytes. Only the four bytes of the
        // count are overwritten, in the same byte order as the rest.
        count.device()->seek(8);
        count << (statedCount ? *statedCount : entries);
        return whole;
    }

private:
    void head(quint8 type, const QByteArray& name)
    {
        // Every kind of entry passes through here, so the count data() writes is right unless
        // another is stated.
        ++entries;
        out << type << quint8(0) << quint16(name.size());
        padded(name);
        out << quint32(3); // the serial of its last change
    }
    // The padding is not part of any length written: "Adwaita" is stated as 7 and fills eight
    // bytes.
    void padded(const QByteArray& text)
    {
        out.writeRawData(text.constData(), static_cast<int>(text.size()));
        for (qsizetype i = text.size(); i % 4 != 0; ++i) {
            out << quint8(0);
        }
    }

    // Declared before the stream, which takes its address when constructed. Members are made in
    // the order they are declared.
    QByteArray bytes;
    QDataStream out;
    quint32 entries = 0;
    std::optional<quint32> statedCount;
};

using Integer = std::optional<qint32>;
using String = std::optional<QByteArray>;

} // namespace

Q_DECLARE_METATYPE(Integer)
Q_DECLARE_METATYPE(String)

class TstXSettings : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

// What a desktop's manager publishes, and what a broken or hostile one might: each row reads
// Net/EnableEventSounds and Net/SoundThemeName from it.
void TstXSettings::read_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<Integer>("sounds");
    QTest::addColumn<String>("theme");

    // The entries ahead of the two wanted are a string and a colour, so a wrong step over either
    // would lose what follows.
    for (const auto order : {QDataStream::LittleEndian, QDataStream::BigEndian}) {
        const char* name = order == QDataStream::LittleEndian ? "least" : "most";
        QTest::addRow("%s significant byte first, among others", name)
            << Property(order)
                   .string("Net/ThemeName", "Adwaita")
                   .colour("Gtk/Colour")
                   .integer("Net/EnableEventSounds", 0)
                   .string("Net/SoundThemeName", "Yaru")
                   .data()
            << Integer(0) << String("Yaru");
    }
    // The four bytes of "ocea" take no padding, so the property ends with the value itself.
    QTest::newRow("a name and a value already a multiple of four")
        << Property(QDataStream::LittleEndian)
               .integer("Net/EnableEventSounds", 1)
               .string("Net/SoundThemeName", "ocea")
               .data()
        << Integer(1) << String("ocea");
    // Present but empty is not the same as absent: the result holds an empty string. The next
    // entry starts right after the zero length.
    QTest::newRow("an empty theme") << Property(QDataStream::LittleEndian)
                                           .string("Net/SoundThemeName", "")
                                           .integer("Net/EnableEventSounds", 1)
                                           .data()
                                    << Integer(1) << String("");
    QTest::newRow("none published") << QByteArray() << Integer() << String();
    QTest::newRow("nothing but the header")
        << Property(QDataStream::LittleEndian).data().left(12) << Integer() << String();
    // The length stated is 4294967280, with four bytes of text behind it. The entry is dropped
    // whole, not cut short.
    QTest::newRow("a string's length past the end: what came before stands")
        << Property(QDataStream::LittleEndian)
               .integer("Net/EnableEventSounds", 0)
               .string("Net/SoundThemeName", "Yaru", 0xfffffff0)
               .data()
        << Integer(0) << String();
    // Two of the integer's four bytes are left, and half a value counts as none.
    QTest::newRow("cut off in the middle of a value")
        << Property(QDataStream::BigEndian)
               .string("Net/SoundThemeName", "freedesktop")
               .integer("Net/EnableEventSounds", 0)
               .data()
               .chopped(2)
        << Integer() << String("freedesktop");
    // The theme is well formed, but nothing says where the entry before it ends, so it is not
    // looked for.
    QTest::newRow("a type of no known length ends the reading")
        << Property(QDataStream::LittleEndian)
               .integer("Net/EnableEventSounds", 0)
               .unknown("Gtk/Future")
               .string("Net/SoundThemeName", "Yaru")
               .data()
        << Integer(0) << String();
    // The reading has to stop where the bytes do, not at the count, and keep the one entry it
    // found.
    QTest::newRow("more entries stated than there are") << Property(QDataStream::LittleEndian)
                                                               .integer("Net/EnableEventSounds", 0)
                                                               .count(1'000'000'000)
                                                               .data()
                                                        << Integer(0) << String();
    // Twelve bytes of header and four of type, padding and length leave two of the name's 21.
    QTest::newRow("a name's length past the end")
        << Property(QDataStream::LittleEndian).integer("Net/EnableEventSounds", 1).data().left(18)
        << Integer() << String();
}

void TstXSettings::read()
{
    QFETCH(QByteArray, property);
    QFETCH(Integer, sounds);
    QFETCH(String, theme);

    const auto settings = ostrevi::XSettings::read(property);
    // Both sides are optionals, so a setting that is off, Integer(0), differs from one that was
    // not read.
    QCOMPARE(settings.integer("Net/EnableEventSounds"), sounds);
    QCOMPARE(settings.string("Net/SoundThemeName"), theme);
    // A setting by its name and its type: the theme is no integer.
    QCOMPARE(settings.integer("Net/SoundThemeName"), Integer());
}

QTEST_APPLESS_MAIN(TstXSettings)
#include "tst_xsettings.moc"
