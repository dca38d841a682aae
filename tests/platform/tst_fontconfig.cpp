// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/fontconfig.h"

#include <QFontDatabase>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Under the tests' font configuration (tests/fonts.conf): what it says of hinting, which Qt
// drops, and the fonts made from it.
class TstFontconfig : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot with its _data slot by name alone, and runs it once for each row;
    // renaming one without the other leaves the test without its rows.
    void hinted_data();
    void hinted();
    void asConfigured_data();
    void asConfigured();
};

void TstFontconfig::initTestCase()
{
    // A failure here stops the whole run before its first row: the rows that expect no hinting
    // hold only under this configuration.
    QVERIFY2(qEnvironmentVariable("FONTCONFIG_FILE").endsWith(u"tests/fonts.conf"_s),
             "run under the tests' font configuration, as ctest does");
    // Without such a font the Chinese samples would have no fallback to be drawn in, and their
    // rows would fail for the machine's sake.
    QVERIFY2(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty(),
             "no font for Chinese: scripts/setup installs one");
}

void TstFontconfig::hinted_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<bool>("hinted");

    QTest::newRow("a font no rule unhints") << u"DejaVu Sans"_s << 12 << u"Aa"_s << true;
    // DejaVu has no Chinese: the font that has it, which the configuration has unhinted.
    QTest::newRow("a fallback configured unhinted") << u"DejaVu Sans"_s << 12 << u"工作"_s << false;
    QTest::newRow("below the size configured unhinted")
        << u"DejaVu Sans"_s << 8 << u"Aa"_s << false;
    // With the row before, this pins the edge: 8 pixels is unhinted, 9 already hinted.
    QTest::newRow("at that size") << u"DejaVu Sans"_s << 9 << u"Aa"_s << true;
    // U+0378 is no character yet: Qt draws it as a box, hinted as ever.
    QTest::newRow("what no font has") << u"DejaVu Sans"_s << 12 << u"\u0378"_s << true;
}

void TstFontconfig::hinted()
{
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(QString, sample);
    QFETCH(bool, hinted);

    QFont font(family);
    // In pixels, since a size in points would depend on the screen's resolution and could cross
    // the edge between 8 and 9.
    font.setPixelSize(pixelSize);
    QCOMPARE(ostrevi::fontconfig::hinted(font, sample), hinted);
}

void TstFontconfig::asConfigured_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QFont::HintingPreference>("chosen");
    QTest::addColumn<QFont::HintingPreference>("made");

    // Where hinting stays on, the preference is left at the default, not raised to full hinting.
    QTest::newRow("digits, their font hinted")
        << u"00:00:00"_s << 12 << QFont::PreferDefaultHinting << QFont::PreferDefaultHinting;
    QTest::newRow("Chinese, its font unhinted")
        << u"工作时间"_s << 12 << QFont::PreferDefaultHinting << QFont::PreferNoHinting;
    QTest::newRow("digits at a size unhinted")
        << u"00:00:00"_s << 8 << QFont::PreferDefaultHinting << QFont::PreferNoHinting;
    QTest::newRow("nothing to draw")
        << QString() << 12 << QFont::PreferDefaultHinting << QFont::PreferDefaultHinting;
    // Same sample and size as the unhinted Chinese row above, so only the preference set
    // beforehand can account for the different result: it is kept.
    QTest::newRow("a preference chosen already")
        << u"工作时间"_s << 12 << QFont::PreferFullHinting << QFont::PreferFullHinting;
}

void TstFontconfig::asConfigured()
{
    QFETCH(QString, sample);
    QFETCH(int, pixelSize);
    QFETCH(QFont::HintingPreference, chosen);
    QFETCH(QFont::HintingPreference, made);

    // No family is named, so the configuration also decides which default font the digits are
    // drawn in.
    QFont font;
    font.setPixelSize(pixelSize);
    font.setHintingPreference(chosen);
    const QFont configured = ostrevi::fontconfig::asConfigured(font, sample);
    QCOMPARE(configured.hintingPreference(), made);
    // Nothing else of the font changes.
    QFont expected = font;
    expected.setHintingPreference(made);
    QCOMPARE(configured, expected);
}

// Fonts need a GUI application object, which this main creates before the tests run.
QTEST_MAIN(TstFontconfig)
#include "tst_fontconfig.moc"
