// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "timer/interval.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ostrevi::maxInterval;
using ostrevi::parseInterval;

// Checks parseInterval from both sides: text it must turn into one exact number of minutes, and
// text it must refuse. Each test runs once for each row of the _data slot that bears its name, so
// a new case needs only a new row.
class TstInterval : public QObject {
    Q_OBJECT

private slots:
    void valid_data();
    void valid();
    void invalid_data();
    void invalid();
};

void TstInterval::valid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("minutes");

    QTest::newRow("plain") << u"45"_s << 45LL;
    QTest::newRow("zero") << u"0"_s << 0LL;
    QTest::newRow("leading zeros") << u"007"_s << 7LL;
    // Longer than any 64-bit number, yet still 45: the length of the text alone must not count as
    // overflow.
    QTest::newRow("many leading zeros") << u"000000000000000000000000045"_s << 45LL;
    QTest::newRow("line end") << u"45\n"_s << 45LL;
    QTest::newRow("CRLF") << u"45\r\n"_s << 45LL;
    QTest::newRow("spaces around") << u" 30 "_s << 30LL;
    QTest::newRow("tabs and lines") << u"\t\n 12 \r\n\t"_s << 12LL;
    QTest::newRow("ideographic space") << u"\u300030\u3000"_s << 30LL;
    QTest::newRow("no-break space") << u"\u00a030\u00a0"_s << 30LL;
    QTest::newRow("plus") << u"+5"_s << 5LL;
    QTest::newRow("minus") << u"-5"_s << -5LL;
    QTest::newRow("minus zero") << u"-0"_s << 0LL;
    // A single underscore between two digits is skipped, so 1_0 is 10; at either end, after a sign
    // or doubled, it makes the text invalid.
    QTest::newRow("underscore") << u"1_0"_s << 10LL;
    QTest::newRow("underscores") << u"1_000_000"_s << 1000000LL;
    QTest::newRow("full-width digits") << u"４５"_s << 45LL;
    QTest::newRow("Arabic-Indic digits") << u"٤٥"_s << 45LL;
    QTest::newRow("Devanagari digits") << u"४५"_s << 45LL;
    QTest::newRow("mixed scripts") << u"4٥"_s << 45LL;
    // Each of these digits is a surrogate pair in UTF-16, so the two take four QChars and cannot
    // be read one QChar at a time.
    QTest::newRow("digits outside the BMP") << u"𝟒𝟓"_s << 45LL; // MATHEMATICAL BOLD DIGITs
    QTest::newRow("limit") << u"1000000000000"_s << maxInterval;
    QTest::newRow("minus limit") << u"-1_000_000_000_000"_s << -maxInterval;
}

void TstInterval::valid()
{
    QFETCH(QString, text);
    QFETCH(qint64, minutes);
    // An empty optional compares unequal to any number, so refused text fails here too.
    QCOMPARE(parseInterval(text), std::optional(minutes));
}

void TstInterval::invalid_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << u" \t\n\u3000"_s;
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("digits then letters") << u"45min"_s;
    QTest::newRow("fraction") << u"4.5"_s;
    QTest::newRow("exponent") << u"1e3"_s;
    QTest::newRow("hex") << u"0x10"_s;
    QTest::newRow("two numbers") << u"30 40"_s;
    QTest::newRow("two lines") << u"30\n40"_s;
    QTest::newRow("sign alone") << u"-"_s;
    QTest::newRow("two signs") << u"+-5"_s;
    QTest::newRow("space after sign") << u"- 5"_s;
    // Only the sign is at fault: full-width digits are accepted.
    QTest::newRow("full-width minus") << u"－5"_s;
    QTest::newRow("leading underscore") << u"_10"_s;
    QTest::newRow("trailing underscore") << u"10_"_s;
    QTest::newRow("underscore after sign") << u"-_10"_s;
    QTest::newRow("two underscores") << u"1__0"_s;
    // Neither this mark nor the zero-width space is white space in Unicode, unlike the ideographic
    // and no-break spaces, which are trimmed.
    QTest::newRow("byte-order mark") << u"\ufeff45"_s;
    QTest::newRow("zero-width space") << u"\u200b45"_s;
    // Unicode gives this and the roman numeral a numeric value, but neither is a decimal digit.
    QTest::newRow("superscript digit") << u"²"_s;
    QTest::newRow("roman numeral") << u"Ⅻ"_s;
    // Still fits in 64 bits, so the limit itself must refuse it.
    QTest::newRow("one past the limit") << u"1000000000001"_s;
    QTest::newRow("minus one past the limit") << u"-1000000000001"_s;
    QTest::newRow("beyond 64 bits") << u"99999999999999999999999"_s;
    // The first half of a surrogate pair, with no second half to complete a digit.
    QTest::newRow("lone surrogate") << QString(QChar(0xd835));
}

void TstInterval::invalid()
{
    QFETCH(QString, text);
    // Refusal is nullopt, not 0, as zero is a valid interval.
    QCOMPARE(parseInterval(text), std::nullopt);
}

QTEST_APPLESS_MAIN(TstInterval)
#include "tst_interval.moc"
