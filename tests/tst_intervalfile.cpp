// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "helpers.h"
#include "settings/intervalfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace ostrevi;

namespace {

// Checks reading and saving of the reminder interval on real files in a temporary folder. Qt Test
// calls init() before each test function and each data row, so a row starts with an empty folder
// and a fresh config path, and cleanup() removes the folder again. The tables pair starting bytes
// with the expected interval and the bytes that must be on disk afterwards. That shows both halves
// of the contract: usable content is left untouched, while unusable content yields 60 and is
// replaced by "60" where saving is possible.
bool userLocaleExists()
{
    // An empty name makes newlocale() take the locale from the environment, so the result depends
    // on LC_ALL at the moment of the call. It returns null when that locale is not installed.
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (locale) {
        freelocale(locale);
    }
    return locale;
}

enum class Stand { NamedPipe, LinkToFile };

} // namespace

// Lets the enum travel through QTest columns as a QVariant. The macro specialises a template in
// the global namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(Stand)

class TstIntervalFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void load_data();
    void load();
    void loadFromFolderNamedLikeTheFile();
    void ownFolder_data();
    void ownFolder();
    void notAPlainFile_data();
    void notAPlainFile();
    void openRejectsBadBytes_data();
    void openRejectsBadBytes();
    void writeReplacesWithExactBytes();
    void failedWriteKeepsOldContent_data();
    void failedWriteKeepsOldContent();

private:
    // Optional so that init() can build a new folder for each row and cleanup() can delete it at a
    // chosen moment, after unmounting.
    std::optional<QTemporaryDir> dir;
    QString config;
};

void TstIntervalFile::init()
{
    dir.emplace();
    QVERIFY(dir->isValid());
    config = configIn(dir->path());
}

// The result of umount2() is ignored on purpose of the common case: rows that mounted nothing
// simply get an error from it.
void TstIntervalFile::cleanup()
{
    // A mount left over a folder would keep QTemporaryDir from removing it.
    umount2(QFile::encodeName(dir->path()).constData(), MNT_DETACH);
    dir.reset();
}

// In the "before" column an empty optional means that no file exists, which differs from a file of
// zero bytes. Both lead to 60.
void TstIntervalFile::load_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<std::optional<QByteArray>>("before");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<QByteArray>("after");

    // The write-back has no line end, so the comparison is with exactly two bytes.
    const QByteArray written = "60";
    const QByteArray asRun; // the locale this test runs in
    QTest::newRow("no file") << asRun << std::optional<QByteArray>() << 60LL << written;
    QTest::newRow("empty") << asRun << std::optional<QByteArray>("") << 60LL << written;
    QTest::newRow("letters") << asRun << std::optional<QByteArray>("abc") << 60LL << written;
    // The whole content has to be one number; the first line alone is not taken.
    QTest::newRow("two lines") << asRun << std::optional<QByteArray>("30\n40") << 60LL << written;
    // The literal is split because a hex escape swallows following hex digits: "\xbf45" would be
    // read as one oversized escape.
    QTest::newRow("BOM") << asRun
                         << std::optional<QByteArray>("\xef\xbb\xbf"
                                                      "45")
                         << 60LL << written;
    QTest::newRow("invalid UTF-8") << asRun
                                   << std::optional<QByteArray>("4\xff"
                                                                "5")
                                   << 60LL << written;
    // e3 80 is the start of a three-byte sequence whose last byte is absent. The valid "45" in
    // front does not rescue the file.
    QTest::newRow("cut-off UTF-8")
        << asRun << std::optional<QByteArray>("45 \xe3\x80") << 60LL << written;
    // The value fits a qint64 easily, so this row depends on a narrower limit than the type's own.
    QTest::newRow("too large") << asRun << std::optional<QByteArray>("1000000000001") << 60LL
                               << written;

    // From here on the content is valid, and "after" repeats "before": a line end, leading zeros
    // or unusual digits are not normalised on disk.
    QTest::newRow("45 with a line end")
        << asRun << std::optional<QByteArray>("45\n") << 45LL << "45\n"_ba;
    QTest::newRow("negative") << asRun << std::optional<QByteArray>("-5") << -5LL << "-5"_ba;
    QTest::newRow("leading zeros") << asRun << std::optional<QByteArray>("007") << 7LL << "007"_ba;
    // e3 80 80 is U+3000, which counts as white space around the number.
    QTest::newRow("ideographic space") << asRun
                                       << std::optional<QByteArray>("\xe3\x80\x80"
                                                                    "30")
                                       << 30LL
                                       << "\xe3\x80\x80"
                                          "30"_ba;
    // The bytes are U+FF14 and U+FF15, the full-width forms of 4 and 5.
    QTest::newRow("full-width digits")
        << asRun << std::optional<QByteArray>("\xef\xbc\x94\xef\xbc\x95") << 45LL
        << "\xef\xbc\x94\xef\xbc\x95"_ba;

    // Files in the encoding of a GB18030 locale (４５ is a3 b4 a3 b5 there) read as they are
    // meant; UTF-8, which is what the program writes, still comes first.
    const QByteArray gb18030 = "zh_CN.GB18030";
    QTest::newRow("GB18030 locale: GB18030 file")
        << gb18030 << std::optional<QByteArray>("\xa3\xb4\xa3\xb5") << 45LL
        << "\xa3\xb4\xa3\xb5"_ba;
    QTest::newRow("GB18030 locale: UTF-8 file")
        << gb18030 << std::optional<QByteArray>("\xef\xbc\x94\xef\xbc\x95") << 45LL
        << "\xef\xbc\x94\xef\xbc\x95"_ba;
    // The last a3 opens a two-byte character that never ends, so decoding fails here too.
    QTest::newRow("GB18030 locale: cut-off sequence")
        << gb18030 << std::optional<QByteArray>("\xa3\xb4\xa3") << 60LL << written;
    QTest::newRow("GB18030 locale: valid in neither")
        << gb18030 << std::optional<QByteArray>("4\xff") << 60LL << written;
    // 84 31 95 33 is U+FEFF in GB18030. A byte order mark is refused in this encoding as it is in
    // UTF-8, even with valid digits behind it.
    QTest::newRow("GB18030 locale: GB18030 BOM")
        << gb18030 << std::optional<QByteArray>("\x84\x31\x95\x33\xa3\xb4\xa3\xb5") << 60LL
        << written;
    // The same bytes give 45 under the GB18030 locale; here the locale offers no second encoding
    // that could read them.
    QTest::newRow("C.UTF-8 locale: GB18030 file")
        << "C.UTF-8"_ba << std::optional<QByteArray>("\xa3\xb4\xa3\xb5") << 60LL << written;
}

void TstIntervalFile::load()
{
    QFETCH(QByteArray, locale);
    QFETCH(std::optional<QByteArray>, before);
    QFETCH(qint64, interval);
    QFETCH(QByteArray, after);

    if (before) {
        QVERIFY(writeBytes(config, *before));
        // Backdated, so that a needless rewrite of a valid file would show in its time stamp.
        QFile file(config);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime()),
                                 QFileDevice::FileModificationTime));
    }
    // Taken after the backdating and before the load, so it is the 2001 stamp when a file was
    // written.
    const QDateTime stamp = QFileInfo(config).lastModified();

    // Must come before the locale check and the load, which are to see this row's locale.
    const EnvironmentScope scope("LC_ALL", locale);
    QVERIFY2(userLocaleExists(),
             "this locale is missing here: scripts/setup --for-tests makes it with localedef");
    QCOMPARE(loadInterval(config), interval);
    QCOMPARE(bytesOf(config), after);
    // A missing file never compares equal to "after", so the stamp is checked only where valid
    // content had to stay.
    if (after == before) {
        QCOMPARE(QFileInfo(config).lastModified(), stamp);
    }
}

// A folder cannot be read as a file or replaced by one: the interval falls back to 60 and the
// folder survives the attempted write-back.
void TstIntervalFile::loadFromFolderNamedLikeTheFile()
{
    QVERIFY(QDir(dir->path()).mkdir(QString::fromLatin1(configFileName)));
    QCOMPARE(open_txt(config), std::nullopt);
    QCOMPARE(loadInterval(config), 60LL);
    QVERIFY(QFileInfo(config).isDir());
}

void TstIntervalFile::ownFolder_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::newRow("made when missing") << false;
    // A file where the folder should be: nothing is read or saved, and nothing else is tried.
    QTest::newRow("cannot be made") << true;
}

void TstIntervalFile::ownFolder()
{
    QFETCH(bool, blocked);
    const QString configHome = dir->filePath(u"settings"_s);
    if (blocked) {
        QVERIFY(writeBytes(configHome, "someone else's"));
    }
    const EnvironmentScope scope("XDG_CONFIG_HOME", QFile::encodeName(configHome));

    // The call itself makes the folder, as the isDir() check before any load shows. The path comes
    // back the same even when the folder cannot be made.
    const QString path = ownConfigPath();
    QCOMPARE(path, configHome + u"/ostrevi/config.txt"_s);
    QCOMPARE(QFileInfo(configHome + u"/ostrevi"_s).isDir(), !blocked);
    QCOMPARE(loadInterval(path), 60LL);
    // "<unreadable>" is what bytesOf() gives for a file it cannot read, here because no config
    // file came into being.
    QCOMPARE(bytesOf(path), blocked ? "<unreadable>"_ba : "60"_ba);
    if (blocked) {
        QCOMPARE(bytesOf(configHome), "someone else's"_ba);
    }
}

void TstIntervalFile::notAPlainFile_data()
{
    QTest::addColumn<Stand>("stand");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<QByteArray>("after");

    // Unreadable, without waiting for a writer; the write-back then puts a file in its place.
    QTest::newRow("named pipe") << Stand::NamedPipe << QByteArray() << 60LL << "60"_ba;
    // Followed for reading, and kept when saving: the file it points to gets the new text.
    QTest::newRow("link to a valid file") << Stand::LinkToFile << "45"_ba << 45LL << "45"_ba;
    QTest::newRow("link to an invalid file") << Stand::LinkToFile << "abc"_ba << 60LL << "60"_ba;
}

void TstIntervalFile::notAPlainFile()
{
    QFETCH(Stand, stand);
    QFETCH(QByteArray, before);
    QFETCH(qint64, interval);
    QFETCH(QByteArray, after);

    const QString target = dir->filePath(u"elsewhere.txt"_s);
    if (stand == Stand::NamedPipe) {
        QCOMPARE(mkfifo(QFile::encodeName(config).constData(), 0600), 0);
    } else {
        QVERIFY(writeBytes(target, before));
        QVERIFY(QFile::link(target, config));
    }
    const bool linked = stand == Stand::LinkToFile;
    // Where the saved text must land: behind a link it is the target, while a pipe is itself
    // replaced by a plain file at the config path.
    const QString holder = linked ? target : config;

    QCOMPARE(loadInterval(config), interval);
    QCOMPARE(bytesOf(holder), after);
    QCOMPARE(QFileInfo(config).isSymLink(), linked);

    // Repeats the check with a direct save. In the pipe row the config is already a plain file by
    // now.
    QVERIFY(write_txt(config, u"30"_s));
    QCOMPARE(bytesOf(holder), "30"_ba);
    QCOMPARE(QFileInfo(config).isSymLink(), linked);
}

void TstIntervalFile::openRejectsBadBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<QString>>("text");

    QTest::newRow("plain") << "45"_ba << std::optional(u"45"_s);
    QTest::newRow("lines joined with their ends") << "1\n2\r\n"_ba << std::optional(u"1\n2\r\n"_s);
    // The mark stays in the text as U+FEFF, so refusing it is left to the interval parsing, as the
    // BOM row of load_data() expects.
    QTest::newRow("BOM kept") << "\xef\xbb\xbf"
                                 "45"_ba
                              << std::optional(u"\ufeff45"_s);
    QTest::newRow("invalid byte") << "\xff"_ba << std::optional<QString>();
    QTest::newRow("cut-off sequence") << "\xe4\xb8"_ba << std::optional<QString>();
    // c0 b1 would decode to 0x31, the digit 1, if the two-byte form were accepted for a character
    // that needs one byte.
    QTest::newRow("overlong form") << "\xc0\xb1"_ba << std::optional<QString>();
}

void TstIntervalFile::openRejectsBadBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<QString>, text);
    QVERIFY(writeBytes(config, bytes));
    QCOMPARE(open_txt(config), text);
}

void TstIntervalFile::writeReplacesWithExactBytes()
{
    QVERIFY(writeBytes(config, "a much longer old content\n"));
    // Neither the spaces nor the full-width zero is tidied up. The result is 6 bytes against 26
    // before, so a write without truncation would leave a visible tail.
    QVERIFY(write_txt(config, u" 3０ "_s));
    QCOMPARE(bytesOf(config), " 3\xef\xbc\x90 "_ba);
    // The temporary file of the atomic replace is gone.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(configFileName)});
}

void TstIntervalFile::failedWriteKeepsOldContent_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::newRow("read-only folder") << Trouble::ReadOnly;
    QTest::newRow("full disk") << Trouble::DiskFull;
}

void TstIntervalFile::failedWriteKeepsOldContent()
{
    QFETCH(Trouble, trouble);
    // Deliberately invalid, so that loadInterval() below also tries to save and meets the same
    // failure.
    const QByteArray old = "not an interval";
    // The order differs by trouble: a read-only folder must get its file before the mount, whereas
    // the full-disk case writes it afterwards, into the folder as staged.
    if (trouble == Trouble::ReadOnly) {
        QVERIFY(writeBytes(config, old));
    }
    if (!putOver(trouble, dir->path())) {
        QSKIP("needs a private mount namespace (root, single-threaded): cannot stage the failure");
    }
    if (trouble == Trouble::DiskFull) {
        QVERIFY(writeBytes(config, old));
    }
    if (trouble == Trouble::ReadOnly) {
        QVERIFY(!QFile(config).open(QIODevice::Append)); // the folder really is read-only
    }

    // Large enough that the full disk cannot take it, although the short old content did fit.
    QVERIFY(!write_txt(config, QString(4096, u'7')));
    QCOMPARE(bytesOf(config), old);
    // The failed write-back costs only the save: the caller still gets 60, and the bytes are
    // compared once more afterwards.
    QCOMPARE(loadInterval(config), 60LL);
    QCOMPARE(bytesOf(config), old);
}

QTEST_GUILESS_MAIN(TstIntervalFile)
#include "tst_intervalfile.moc"
