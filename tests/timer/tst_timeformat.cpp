// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/timeformat.h"

#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;

// Runs formatElapsed over a table of seconds and expected texts, one row at a time, comparing
// whole strings, so padding, sign and rounding all count.
class TstTimeFormat : public QObject {
    Q_OBJECT

private slots:
    void format_data();
    void format();
};

void TstTimeFormat::format_data()
{
    QTest::addColumn<double>("elap");
    QTest::addColumn<QString>("shown");

    QTest::newRow("zero") << 0.0 << u"00:00:00"_s;
    QTest::newRow("fraction of a second") << 0.999 << u"00:00:00"_s;
    QTest::newRow("59.99 s") << 59.99 << u"00:00:59"_s;
    QTest::newRow("one minute") << 60.0 << u"00:01:00"_s;
    // Fractions are dropped, not rounded: 3599.9 s rounded would show 01:00:00.
    QTest::newRow("59 min 59.9 s") << 59 * 60 + 59.9 << u"00:59:59"_s;
    QTest::newRow("one hour") << 3600.0 << u"01:00:00"_s;
    QTest::newRow("45 minutes") << 45 * 60.0 << u"00:45:00"_s;
    QTest::newRow("99 h 59 min 59 s") << 100 * 3600.0 - 1 << u"99:59:59"_s;
    QTest::newRow("100 hours") << 100 * 3600.0 << u"100:00:00"_s;
    // 6e8 s is 166666 h and 2400 s; hours never roll into days.
    QTest::newRow("19 years") << 1e7 * 60 << u"166666:40:00"_s;
    // Cut toward zero, -0.5 leaves no minus sign, and -90.5 gives 90 s back, not 91.
    QTest::newRow("less than a second back") << -0.5 << u"00:00:00"_s;
    QTest::newRow("90 s back") << -90.5 << u"-00:01:30"_s;
    QTest::newRow("an hour back") << -3600.0 << u"-01:00:00"_s;
    // This text is 2^53 seconds, expected for NaN and infinity alike.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << u"2501999792983:36:32"_s;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << u"2501999792983:36:32"_s;
}

void TstTimeFormat::format()
{
    QFETCH(double, elap);
    QFETCH(QString, shown);
    QCOMPARE(ostrevi::formatElapsed(elap), shown);
}

QTEST_APPLESS_MAIN(TstTimeFormat)
#include "tst_timeformat.moc"
