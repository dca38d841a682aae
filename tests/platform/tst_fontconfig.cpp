// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/fontconfig.h"

#include <QRawFont>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The font Qt draws Simplified Chinese with here, whichever is installed.
QString chineseFamily()
{
    return QRawFont::fromFont(QFont(), QFontDatabase::SimplifiedChinese).familyName();
}

} // namespace

// Under the tests' font configuration (tests/fonts.conf): what it says of hinting, which Qt
// drops, and the fonts made from it.
class TstFontconfig : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hinted_data();
    void hinted();
    void asConfigured_data();
    void asConfigured();
};

void TstFontconfig::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("FONTCONFIG_FILE").endsWith(u"tests/fonts.conf"_s),
             "run under the tests' font configuration, as ctest does");
    QVERIFY2(!chineseFamily().isEmpty(), "no font for Chinese: scripts/setup installs one");
}

void TstFontconfig::hinted_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("pixelSize");
    QTest::addColumn<bool>("hinted");

    QTest::newRow("a font no rule unhints") << u"DejaVu Sans"_s << 12.0 << true;
    QTest::newRow("a font configured unhinted") << chineseFamily() << 12.0 << false;
    QTest::newRow("below the size configured unhinted") << u"DejaVu Sans"_s << 8.0 << false;
    QTest::newRow("at that size") << u"DejaVu Sans"_s << 9.0 << true;
}

void TstFontconfig::hinted()
{
    QFETCH(QString, family);
    QFETCH(qreal, pixelSize);
    QFETCH(bool, hinted);

    QCOMPARE(ostrevi::fontconfig::hinted(family, pixelSize), hinted);
}

void TstFontconfig::asConfigured_data()
{
    QTest::addColumn<QFontDatabase::WritingSystem>("system");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QFont::HintingPreference>("chosen");
    QTest::addColumn<QFont::HintingPreference>("made");

    QTest::newRow("Latin, its font hinted")
        << QFontDatabase::Latin << 12 << QFont::PreferDefaultHinting << QFont::PreferDefaultHinting;
    QTest::newRow("Chinese, its font unhinted")
        << QFontDatabase::SimplifiedChinese << 12 << QFont::PreferDefaultHinting
        << QFont::PreferNoHinting;
    QTest::newRow("Latin, at a size unhinted")
        << QFontDatabase::Latin << 8 << QFont::PreferDefaultHinting << QFont::PreferNoHinting;
    QTest::newRow("a preference chosen already")
        << QFontDatabase::SimplifiedChinese << 12 << QFont::PreferFullHinting
        << QFont::PreferFullHinting;
}

void TstFontconfig::asConfigured()
{
    QFETCH(QFontDatabase::WritingSystem, system);
    QFETCH(int, pixelSize);
    QFETCH(QFont::HintingPreference, chosen);
    QFETCH(QFont::HintingPreference, made);

    QFont font;
    font.setPixelSize(pixelSize);
    font.setHintingPreference(chosen);
    const QFont configured = ostrevi::fontconfig::asConfigured(font, system);
    QCOMPARE(configured.hintingPreference(), made);
    // Nothing else of the font changes.
    QFont expected = font;
    expected.setHintingPreference(made);
    QCOMPARE(configured, expected);
}

QTEST_MAIN(TstFontconfig)
#include "tst_fontconfig.moc"
