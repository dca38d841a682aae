// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "helpers.h"
#include "reminder/rules/eventsounds.h"

#include <QDataStream>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

using ostrevi::EventSounds;
using ostrevi::XSettings;
using namespace Qt::Literals::StringLiterals;

namespace {

// An XSettings manager's property holding the two sound settings a desktop publishes, or
// those of them given.
QByteArray published(std::optional<qint32> enabled, std::optional<QByteArray> theme)
{
    // The entries follow a header of twelve bytes: the byte order, three bytes of padding, a
    // serial and the count of entries.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, so this has to come before the first
    // number. The leading zero byte below tells the reader that the least significant byte comes
    // first.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8(0) << quint8(0) << quint16(0) << quint32(1)
        << quint32(int(enabled.has_value()) + int(theme.has_value()));
    // The part before an entry's value. The name goes out raw, since streaming a QByteArray would
    // add a length of its own, and zeros then fill it to a multiple of four: the 21 bytes of
    // "Net/EnableEventSounds" take three, the 18 of "Net/SoundThemeName" two.
    const auto head = [&out](quint8 type, const QByteArray& name) {
        out << type << quint8(0) << quint16(name.size());
        out.writeRawData(name.constData(), static_cast<int>(name.size()));
        for (qsizetype i = name.size(); i % 4 != 0; ++i) {
            out << quint8(0);
        }
        out << quint32(1);
    };
    if (enabled) {
        head(0, "Net/EnableEventSounds");
        out << *enabled;
    }
    if (theme) {
        head(1, "Net/SoundThemeName");
        // The length stated is that of the text alone. "Chicago95" is written as 9 and then fills
        // twelve bytes.
        out << quint32(theme->size());
        out.writeRawData(theme->constData(), static_cast<int>(theme->size()));
        for (qsizetype i = theme->size(); i % 4 != 0; ++i) {
            out << quint8(0);
        }
    }
    return bytes;
}

} // namespace

class TstEventSounds : public QObject {
    Q_OBJECT

private slots:
    void chosen_data();
    void chosen();
};

void TstEventSounds::chosen_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QByteArray>("xsettings");
    // kdeglobals files, the system's first and the user's last; an empty one is left out.
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("theme");

    // Stands for no property in the manager's column and for no file in the other two.
    const QByteArray none;
    QTest::newRow("no manager, no desktop") << u""_s << none << none << none << true << u""_s;
    // The 0 is a setting that is present and off. Only std::nullopt leaves an entry out.
    QTest::newRow("GNOME with event sounds off")
        << u"GNOME"_s << published(0, "Yaru") << none << none << false << u"Yaru"_s;
    QTest::newRow("Xfce with its theme")
        << u"XFCE"_s << published(1, "Chicago95") << none << none << true << u"Chicago95"_s;
    QTest::newRow("a manager naming no theme")
        << u"MATE"_s << published(1, std::nullopt) << none << none << true << u""_s;
    // Unlike the row above, the entry is there, with a length of zero and no text. Both are
    // expected to give an empty theme.
    QTest::newRow("an empty theme name")
        << u"X-Cinnamon"_s << published(1, "") << none << none << true << u""_s;
    QTest::newRow("any non-zero is on")
        << u"GNOME"_s << published(-1, std::nullopt) << none << none << true << u""_s;
    QTest::newRow("kdeglobals left alone outside Plasma")
        << u"GNOME"_s << published(1, std::nullopt) << none
        << QByteArray("[Sounds]\nEnable=false\n") << true << u""_s;
    QTest::newRow("Plasma with sounds off")
        << u"KDE"_s << none << none << QByteArray("[Sounds]\nEnable=false\nTheme=ocean\n") << false
        << u"ocean"_s;
    QTest::newRow("Plasma's own setting over its GTK bridge's")
        << u"KDE"_s << published(1, "freedesktop") << none
        << QByteArray("[General]\nColorScheme=BreezeDark\n\n[Sounds]\nEnable=off\nTheme=Oxygen\n")
        << false << u"Oxygen"_s;
    // The files are merged key by key: the user's turns the sounds on, while the theme it does not
    // name is still the system's.
    QTest::newRow("Plasma: the user's file over the system's")
        << u"KDE"_s << none << QByteArray("[Sounds]\nEnable=false\nTheme=Site\n")
        << QByteArray("[Sounds]\nEnable=true\n") << true << u"Site"_s;
    QTest::newRow("Plasma's default theme, written nowhere")
        << u"KDE"_s << none << none << QByteArray("[General]\nName=x\n") << true << u"ocean"_s;
    // The manager's 0 stands because "maybe" is no answer. With a 1 published, or nothing, this
    // row could not tell a refused value from one read as false.
    QTest::newRow("Plasma, a value KDE would not take stays as it was")
        << u"KDE"_s << published(0, std::nullopt) << none << QByteArray("[Sounds]\nEnable=maybe\n")
        << false << u"ocean"_s;
    QTest::newRow("Plasma among several desktop names")
        << u"ubuntu:KDE"_s << none << none << QByteArray("[Sounds]\nEnable=0\n") << false
        << u"ocean"_s;
}

void TstEventSounds::chosen()
{
    QFETCH(QString, desktop);
    QFETCH(QByteArray, xsettings);
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, user);
    QFETCH(bool, enabled);
    QFETCH(QString, theme);

    // A new folder for each row, so that no file of an earlier row is found. It is removed with
    // this object, which therefore has to outlive the reading below.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList kdeglobals;
    // The order matters: the system's path goes in first, so that the user's file, read later, has
    // the last word.
    for (const auto& [name, content] : {std::pair{"system", system}, std::pair{"user", user}}) {
        if (!content.isEmpty()) {
            kdeglobals << folder.filePath(QString::fromLatin1(name));
            QVERIFY(writeBytes(kdeglobals.last(), content));
        }
    }
    const EventSounds sounds = EventSounds::chosen(desktop, XSettings::read(xsettings), kdeglobals);
    QCOMPARE(sounds.enabled, enabled);
    QCOMPARE(sounds.theme, theme);
}

QTEST_APPLESS_MAIN(TstEventSounds)
#include "tst_eventsounds.moc"
