// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "helpers.h"
#include "timer/intervalfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace ostrevi;

namespace {

bool userLocaleExists()
{
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (locale) {
        freelocale(locale);
    }
    return locale;
}

enum class Stand { NamedPipe, LinkToFile };

// Who owns a link named config.txt, in a folder anyone may add names to.
enum class LinkOwner { AnotherUser, TheUser, TheFoldersOwner };

// Someone who is neither the user nor root.
constexpr uid_t anotherUser = 12345;

mode_t modeOf(const QString& path)
{
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                    : 07777;
}

// An ordinary user, as the program is run, whom the kernel holds to permission bits: nobody when
// the tests run as root, else the one running them.
const uid_t theUser = geteuid() == 0 ? 65534 : geteuid();

// What a file is made as for that user: whose it is, its mode, and what it holds.
struct Staged {
    uid_t owner;
    mode_t mode;
    QByteArray bytes;
};

// Puts the file at path as staged; false when it could not be.
bool stage(const QString& path, const Staged& file)
{
    const QByteArray name = QFile::encodeName(path);
    return writeBytes(path, file.bytes) && chown(name.constData(), file.owner, file.owner) == 0 &&
           chmod(name.constData(), file.mode) == 0;
}

enum class Action { Load, Save };

// What the action gives back as the user, in a child process of that user's: the interval
// loaded, or 1 and 0 for a save done or not; nothing when the child could not be made that
// user or did not end.
std::optional<qint64> asTheUser(Action action, const QString& path)
{
    int report[2];
    if (pipe(report) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        ::close(report[0]);
        if (geteuid() != theUser &&
            (setgroups(0, nullptr) != 0 || setresgid(theUser, theUser, theUser) != 0 ||
             setresuid(theUser, theUser, theUser) != 0)) {
            _exit(1);
        }
        const qint64 result =
            action == Action::Load ? loadInterval(path) : qint64{write_txt(path, u"30"_s)};
        const bool said = write(report[1], &result, sizeof result) == sizeof result;
        _exit(said ? 0 : 1);
    }
    ::close(report[1]);
    qint64 result = 0;
    const bool heard = child > 0 && read(report[0], &result, sizeof result) == sizeof result;
    ::close(report[0]);
    int status = 0;
    const bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
    return heard && ended ? std::optional(result) : std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(Stand)
Q_DECLARE_METATYPE(LinkOwner)
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Staged)
Q_DECLARE_METATYPE(std::optional<Staged>)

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
    void ownFolderCannotBeMade();
    void backup_data();
    void backup();
    void backupNoMoreOpenThanTheFile_data();
    void backupNoMoreOpenThanTheFile();
    void aLinkNamedLikeTheBackupIsReplaced();
    void linksInAFolderOthersAddNamesTo_data();
    void linksInAFolderOthersAddNamesTo();
    void notAPlainFile_data();
    void notAPlainFile();
    void openRejectsBadBytes_data();
    void openRejectsBadBytes();
    void writeReplacesWithExactBytes();
    void failedWriteKeepsOldContent_data();
    void failedWriteKeepsOldContent();
    void filesTheUserMayNotWrite_data();
    void filesTheUserMayNotWrite();

private:
    std::optional<QTemporaryDir> dir;
    QString config;
};

void TstIntervalFile::init()
{
    dir.emplace();
    QVERIFY(dir->isValid());
    config = configIn(dir->path());
}

void TstIntervalFile::cleanup()
{
    // A mount left over a folder would keep QTemporaryDir from removing it.
    umount2(QFile::encodeName(dir->path()).constData(), MNT_DETACH);
    dir.reset();
}

void TstIntervalFile::load_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<std::optional<QByteArray>>("before");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<QByteArray>("after");

    const QByteArray written = "60";
    const QByteArray asRun; // the locale this test runs in
    QTest::newRow("no file") << asRun << std::optional<QByteArray>() << 60LL << written;
    QTest::newRow("empty") << asRun << std::optional<QByteArray>("") << 60LL << written;
    QTest::newRow("letters") << asRun << std::optional<QByteArray>("abc") << 60LL << written;
    QTest::newRow("two lines") << asRun << std::optional<QByteArray>("30\n40") << 60LL << written;
    QTest::newRow("BOM") << asRun
                         << std::optional<QByteArray>("\xef\xbb\xbf"
                                                      "45")
                         << 60LL << written;
    QTest::newRow("invalid UTF-8") << asRun
                                   << std::optional<QByteArray>("4\xff"
                                                                "5")
                                   << 60LL << written;
    QTest::newRow("cut-off UTF-8")
        << asRun << std::optional<QByteArray>("45 \xe3\x80") << 60LL << written;
    QTest::newRow("too large") << asRun << std::optional<QByteArray>("1000000000001") << 60LL
                               << written;

    QTest::newRow("45 with a line end")
        << asRun << std::optional<QByteArray>("45\n") << 45LL << "45\n"_ba;
    QTest::newRow("negative") << asRun << std::optional<QByteArray>("-5") << -5LL << "-5"_ba;
    QTest::newRow("leading zeros") << asRun << std::optional<QByteArray>("007") << 7LL << "007"_ba;
    QTest::newRow("ideographic space") << asRun
                                       << std::optional<QByteArray>("\xe3\x80\x80"
                                                                    "30")
                                       << 30LL
                                       << "\xe3\x80\x80"
                                          "30"_ba;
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
    QTest::newRow("GB18030 locale: cut-off sequence")
        << gb18030 << std::optional<QByteArray>("\xa3\xb4\xa3") << 60LL << written;
    QTest::newRow("GB18030 locale: valid in neither")
        << gb18030 << std::optional<QByteArray>("4\xff") << 60LL << written;
    QTest::newRow("GB18030 locale: GB18030 BOM")
        << gb18030 << std::optional<QByteArray>("\x84\x31\x95\x33\xa3\xb4\xa3\xb5") << 60LL
        << written;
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
    const QDateTime stamp = QFileInfo(config).lastModified();

    const auto scope = environmentSet("LC_ALL", locale);
    QVERIFY2(userLocaleExists(),
             "this locale is missing here: scripts/setup --for-tests makes it with localedef");
    QCOMPARE(loadInterval(config), interval);
    QCOMPARE(bytesOf(config), after);
    if (after == before) {
        QCOMPARE(QFileInfo(config).lastModified(), stamp);
    }
}

void TstIntervalFile::loadFromFolderNamedLikeTheFile()
{
    QVERIFY(QDir(dir->path()).mkdir(QString::fromLatin1(configFileName)));
    QCOMPARE(open_txt(config), std::nullopt);
    QCOMPARE(loadInterval(config), 60LL);
    QVERIFY(QFileInfo(config).isDir());
}

void TstIntervalFile::ownFolder_data()
{
    QTest::addColumn<QByteArray>("configHome"); // XDG_CONFIG_HOME; "@" is the test's folder
    QTest::addColumn<bool>("existing");         // made beforehand, with mode 0755
    QTest::addColumn<QString>("folder");        // where config.txt goes, in the test's folder
    QTest::addColumn<QStringList>("made");      // the folders made for it, only its user's

    QTest::newRow("made when missing") << "@/settings"_ba << false << u"settings/ostrevi"_s
                                       << QStringList{u"settings"_s, u"settings/ostrevi"_s};
    QTest::newRow("an existing folder keeps its mode")
        << "@/settings"_ba << true << u"settings/ostrevi"_s << QStringList{u"settings/ostrevi"_s};
    QTest::newRow("unset: ~/.config") << QByteArray() << false << u"home/.config/ostrevi"_s
                                      << QStringList{u"home/.config"_s, u"home/.config/ostrevi"_s};
    // Relative to whatever folder the program was started in: not a place to keep settings.
    QTest::newRow("relative: ignored") << "settings"_ba << false << u"home/.config/ostrevi"_s
                                       << QStringList{u"home/.config"_s, u"home/.config/ostrevi"_s};
}

void TstIntervalFile::ownFolder()
{
    QFETCH(QByteArray, configHome);
    QFETCH(bool, existing);
    QFETCH(QString, folder);
    QFETCH(QStringList, made);

    QVERIFY(QDir(dir->path()).mkdir(u"home"_s));
    const QString chosen = QString::fromUtf8(configHome).replace(u'@', dir->path());
    if (existing) {
        QVERIFY(QDir().mkdir(chosen, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther));
    }
    const auto home = environmentSet("HOME", QFile::encodeName(dir->filePath(u"home"_s)));
    const auto scope = environmentSet("XDG_CONFIG_HOME", QFile::encodeName(chosen), Empty::Unsets);
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    const QString path = ownConfigPath();
    QVERIFY(QDir::setCurrent(started));

    QCOMPARE(path, dir->filePath(folder + u"/config.txt"_s));
    QCOMPARE(loadInterval(path), 60LL);
    QCOMPARE(bytesOf(path), "60"_ba);
    // The User flags say the same as the Owner ones, to whoever runs the test.
    const auto owner = ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    for (const QString& folderMade : made) {
        QCOMPARE(QFileInfo(dir->filePath(folderMade)).permissions() & owner,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (existing) {
        QVERIFY(QFileInfo(chosen).permissions().testFlag(QFile::ReadOther));
    }
    // Nothing made in the folder the program was started in.
    if (!configHome.isEmpty() && !configHome.startsWith('@')) {
        QVERIFY(!QFileInfo::exists(dir->filePath(QString::fromUtf8(configHome))));
    }
}

void TstIntervalFile::ownFolderCannotBeMade()
{
    // A file where the folder should be: nothing is read or saved, and nothing else is tried.
    const QString configHome = dir->filePath(u"settings"_s);
    QVERIFY(writeBytes(configHome, "someone else's"));
    const auto scope = environmentSet("XDG_CONFIG_HOME", QFile::encodeName(configHome));

    const QString path = ownConfigPath();
    QCOMPARE(path, configHome + u"/ostrevi/config.txt"_s);
    QCOMPARE(loadInterval(path), 60LL);
    QCOMPARE(bytesOf(path), "<unreadable>"_ba);
    QCOMPARE(bytesOf(configHome), "someone else's"_ba);
}

void TstIntervalFile::backup_data()
{
    QTest::addColumn<std::optional<QByteArray>>("before");
    QTest::addColumn<std::optional<QByteArray>>("olderBackup");
    QTest::addColumn<std::optional<QByteArray>>("backup"); // none: no config.txt~ after

    const std::optional<QByteArray> none;
    const auto bytes = [](const QByteArray& value) { return std::optional(value); };
    QTest::newRow("another program's settings")
        << bytes("server=example\nport=8080\n") << none << bytes("server=example\nport=8080\n");
    QTest::newRow("two numbers") << bytes("30\n40") << none << bytes("30\n40");
    QTest::newRow("binary") << bytes("\x00\xff\xfe\x01\x89PNG"_ba) << none
                            << bytes("\x00\xff\xfe\x01\x89PNG"_ba);
    QTest::newRow("BOM before digits") << bytes("\xef\xbb\xbf"
                                                "45")
                                       << none
                                       << bytes("\xef\xbb\xbf"
                                                "45");
    // Longer than any interval: not read whole, but kept whole.
    const QByteArray huge = QByteArray(3 << 20, '0') + "45";
    QTest::newRow("three mebibytes") << bytes(huge) << none << bytes(huge);
    QTest::newRow("an older backup replaced") << bytes("abc") << bytes("older") << bytes("abc");
    QTest::newRow("valid: none") << bytes("45") << none << none;
    QTest::newRow("valid: an older one left") << bytes("45") << bytes("older") << bytes("older");
    QTest::newRow("missing: none") << none << none << none;
    QTest::newRow("empty: none") << bytes("") << none << none;
}

void TstIntervalFile::backup()
{
    QFETCH(std::optional<QByteArray>, before);
    QFETCH(std::optional<QByteArray>, olderBackup);
    QFETCH(std::optional<QByteArray>, backup);

    const QString kept = config + u'~';
    if (before) {
        QVERIFY(writeBytes(config, *before));
    }
    if (olderBackup) {
        QVERIFY(writeBytes(kept, *olderBackup));
    }
    const qint64 interval = loadInterval(config);
    QCOMPARE(QFileInfo::exists(kept), backup.has_value());
    if (backup) {
        QCOMPARE(bytesOf(kept), *backup);
    }
    if (before != std::optional<QByteArray>("45")) {
        QCOMPARE(interval, 60LL);
        QCOMPARE(bytesOf(config), "60"_ba);
    }
}

void TstIntervalFile::backupNoMoreOpenThanTheFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("olderBackup"); // its mode; 0 for none

    QTest::newRow("0600") << 0600 << 0;
    QTest::newRow("0640") << 0640 << 0;
    QTest::newRow("0644") << 0644 << 0;
    // Modes the umask of 022 would narrow: the copy takes the file's own all the same.
    QTest::newRow("0664") << 0664 << 0;
    QTest::newRow("0666") << 0666 << 0;
    QTest::newRow("0600 over an older 0644") << 0600 << 0644;
    QTest::newRow("0644 over an older 0600") << 0644 << 0600;
}

void TstIntervalFile::backupNoMoreOpenThanTheFile()
{
    QFETCH(int, mode);
    QFETCH(int, olderBackup);
    // Files made as under the usual umask.
    const auto usual = qScopeGuard([old = umask(022)] { umask(old); });
    const QString kept = config + u'~';
    const QByteArray secret = "password=hunter2\n";
    QVERIFY(writeBytes(config, secret));
    QCOMPARE(chmod(QFile::encodeName(config).constData(), static_cast<mode_t>(mode)), 0);
    if (olderBackup != 0) {
        QVERIFY(writeBytes(kept, "older"));
        QCOMPARE(chmod(QFile::encodeName(kept).constData(), static_cast<mode_t>(olderBackup)), 0);
    }

    QCOMPARE(loadInterval(config), 60LL);
    QCOMPARE(bytesOf(kept), secret);
    QCOMPARE(modeOf(kept), static_cast<mode_t>(mode));
    // The default written back keeps the mode of the file it replaces.
    QCOMPARE(bytesOf(config), "60"_ba);
    QCOMPARE(modeOf(config), static_cast<mode_t>(mode));
}

void TstIntervalFile::aLinkNamedLikeTheBackupIsReplaced()
{
    const QString other = dir->filePath(u"someone-elses.txt"_s);
    QVERIFY(writeBytes(other, "theirs"));
    QVERIFY(QFile::link(other, config + u'~'));
    QVERIFY(writeBytes(config, "abc"));

    QCOMPARE(loadInterval(config), 60LL);
    QCOMPARE(bytesOf(other), "theirs"_ba);
    QVERIFY(!QFileInfo(config + u'~').isSymLink());
    QCOMPARE(bytesOf(config + u'~'), "abc"_ba);
    QCOMPARE(bytesOf(config), "60"_ba);
}

void TstIntervalFile::linksInAFolderOthersAddNamesTo_data()
{
    QTest::addColumn<LinkOwner>("owner");
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<QByteArray>("target"); // what the file the link leads to holds
    QTest::addColumn<bool>("followed");

    // As /tmp is: anyone may add a name, only its owner remove it.
    QTest::newRow("another user's, to a valid file")
        << LinkOwner::AnotherUser << true << "45"_ba << false;
    QTest::newRow("another user's, to an invalid file")
        << LinkOwner::AnotherUser << true << "abc"_ba << false;
    QTest::newRow("the user's own") << LinkOwner::TheUser << true << "abc"_ba << true;
    QTest::newRow("the folder owner's") << LinkOwner::TheFoldersOwner << true << "abc"_ba << true;
    // Without the sticky bit anyone may remove or replace any name there too, and no link is
    // safer than another: the rule, like the kernel's, is for sticky folders.
    QTest::newRow("another user's, folder not sticky")
        << LinkOwner::AnotherUser << false << "abc"_ba << true;
}

void TstIntervalFile::linksInAFolderOthersAddNamesTo()
{
    QFETCH(LinkOwner, owner);
    QFETCH(bool, sticky);
    QFETCH(QByteArray, target);
    QFETCH(bool, followed);
    // The user's own link, in a sticky folder of the user's own, needs no other user.
    if (geteuid() != 0 && owner != LinkOwner::TheUser) {
        QSKIP("needs root, to give a link and a folder to another user");
    }
    const QString shared = dir->filePath(u"shared"_s);
    QVERIFY(QDir().mkdir(shared));
    QCOMPARE(chmod(QFile::encodeName(shared).constData(), sticky ? 01777 : 0777), 0);
    if (owner == LinkOwner::TheFoldersOwner) {
        QCOMPARE(chown(QFile::encodeName(shared).constData(), anotherUser, anotherUser), 0);
    }
    const QString file = dir->filePath(u"the-users-own.txt"_s);
    QVERIFY(writeBytes(file, target));
    const QString link = configIn(shared);
    QVERIFY(QFile::link(file, link));
    if (owner != LinkOwner::TheUser) {
        QCOMPARE(lchown(QFile::encodeName(link).constData(), anotherUser, anotherUser), 0);
    }

    const qint64 interval = loadInterval(link);
    QVERIFY(QFileInfo(link).isSymLink());
    if (!followed) {
        // Nothing read, backed up or written: the default is in force for this run.
        QCOMPARE(interval, 60LL);
        QCOMPARE(bytesOf(file), target);
        QVERIFY(!QFileInfo::exists(link + u'~'));
        QVERIFY(!write_txt(link, u"30"_s));
        QCOMPARE(bytesOf(file), target);
        return;
    }
    QCOMPARE(interval, 60LL);
    QCOMPARE(bytesOf(link + u'~'), target);
    QCOMPARE(bytesOf(file), "60"_ba);
    QVERIFY(write_txt(link, u"30"_s));
    QCOMPARE(bytesOf(file), "30"_ba);
    QVERIFY(QFileInfo(link).isSymLink());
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
    const QString holder = linked ? target : config;

    QCOMPARE(loadInterval(config), interval);
    QCOMPARE(bytesOf(holder), after);
    QCOMPARE(QFileInfo(config).isSymLink(), linked);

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
    QTest::newRow("BOM kept") << "\xef\xbb\xbf"
                                 "45"_ba
                              << std::optional(u"\ufeff45"_s);
    QTest::newRow("invalid byte") << "\xff"_ba << std::optional<QString>();
    QTest::newRow("cut-off sequence") << "\xe4\xb8"_ba << std::optional<QString>();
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
    const QByteArray old = "not an interval";
    QVERIFY(writeBytes(config, old));
    const TroubleOver over(trouble, dir->path());
    if (!over) {
        QSKIP("cannot stage the failure: as root, needs a private mount namespace");
    }
    if (!QFileInfo::exists(config)) { // hidden by a file system mounted over the folder
        QVERIFY(writeBytes(config, old));
    }
    if (trouble == Trouble::ReadOnly) {
        // The folder really takes no new name.
        QVERIFY(!QFile(dir->filePath(u"probe"_s)).open(QIODevice::WriteOnly));
    }

    QVERIFY(!write_txt(config, QString(4096, u'7')));
    QCOMPARE(bytesOf(config), old);
    QCOMPARE(loadInterval(config), 60LL);
    QCOMPARE(bytesOf(config), old);
}

QTEST_GUILESS_MAIN(TstIntervalFile)
#include "tst_intervalfile.moc"

void TstIntervalFile::filesTheUserMayNotWrite_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Staged>("file");
    QTest::addColumn<std::optional<Staged>>("backup");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("backupAfter");

    const auto load = Action::Load;
    const auto save = Action::Save;
    const std::optional<Staged> noBackup;
    const QByteArray none = "<unreadable>";
    const QByteArray secret = "password=hunter2";
    // In a folder anyone may write to, another user's files are not the user's to replace, and
    // neither are the user's own made read-only or unreadable: the default is in force for this
    // run, nothing is written, nothing is copied.
    QTest::newRow("load: another user's, only theirs to read")
        << load << Staged{anotherUser, 0600, secret} << noBackup << 60LL << secret << none;
    QTest::newRow("load: another user's, for all to read")
        << load << Staged{anotherUser, 0644, "abc"_ba} << noBackup << 60LL << "abc"_ba << none;
    QTest::newRow("load: the user's own, unreadable")
        << load << Staged{theUser, 0000, "25"_ba} << noBackup << 60LL << "25"_ba << none;
    QTest::newRow("load: the user's own, read-only")
        << load << Staged{theUser, 0444, "abc"_ba} << noBackup << 60LL << "abc"_ba << none;
    // Writable but not readable: there are no bytes to keep a copy of, so replacing it would
    // lose it.
    QTest::newRow("load: the user's own, write-only")
        << load << Staged{theUser, 0200, "mine: keep me"_ba} << noBackup << 60LL
        << "mine: keep me"_ba << none;
    QTest::newRow("load: the user's own write-only backup beside it")
        << load << Staged{theUser, 0644, "abc"_ba} << std::optional(Staged{theUser, 0200, secret})
        << 60LL << "abc"_ba << secret;
    // With no copy to be made, the file itself is left too.
    QTest::newRow("load: another user's backup beside it")
        << load << Staged{theUser, 0644, "abc"_ba}
        << std::optional(Staged{anotherUser, 0600, secret}) << 60LL << "abc"_ba << secret;
    QTest::newRow("load: the user's own, writable")
        << load << Staged{theUser, 0644, "abc"_ba} << noBackup << 60LL << "60"_ba
        << "abc"_ba;
    QTest::newRow("load: the user's own, valid, read-only")
        << load << Staged{theUser, 0444, "45"_ba} << noBackup << 45LL << "45"_ba << none;

    QTest::newRow("save: another user's")
        << save << Staged{anotherUser, 0644, "45"_ba} << noBackup << 0LL << "45"_ba << none;
    QTest::newRow("save: the user's own, read-only")
        << save << Staged{theUser, 0444, "45"_ba} << noBackup << 0LL << "45"_ba << none;
    QTest::newRow("save: the user's own, unreadable")
        << save << Staged{theUser, 0000, "25"_ba} << noBackup << 0LL << "25"_ba << none;
    QTest::newRow("save: the user's own, write-only")
        << save << Staged{theUser, 0200, "25"_ba} << noBackup << 0LL << "25"_ba << none;
    QTest::newRow("save: the user's own, writable")
        << save << Staged{theUser, 0644, "45"_ba} << noBackup << 1LL << "30"_ba << none;
}

void TstIntervalFile::filesTheUserMayNotWrite()
{
    QFETCH(Action, action);
    QFETCH(Staged, file);
    QFETCH(std::optional<Staged>, backup);
    QFETCH(qint64, result);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, backupAfter);
    if (geteuid() != 0 && (file.owner != theUser || (backup && backup->owner != theUser))) {
        QSKIP("needs root, to stage a file of another user's");
    }
    // Anyone may add or remove names in it; nobody must also reach it.
    const QString shared = dir->filePath(u"shared"_s);
    QVERIFY(QDir().mkdir(shared));
    QCOMPARE(chmod(QFile::encodeName(dir->path()).constData(), 0755), 0);
    QCOMPARE(chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QString path = configIn(shared);
    QVERIFY(stage(path, file));
    if (backup) {
        QVERIFY(stage(backupPath(path), *backup));
    }

    QCOMPARE(asTheUser(action, path), std::optional(result));
    if (after == file.bytes) {
        QCOMPARE(modeOf(path), file.mode);
    }
    // Root reads whatever the modes say; the user, as the owner, lets themself read first.
    QCOMPARE(chmod(QFile::encodeName(path).constData(), modeOf(path) | S_IRUSR), 0);
    if (backup && backup->owner == theUser) {
        const QByteArray kept = QFile::encodeName(backupPath(path));
        QCOMPARE(chmod(kept.constData(), modeOf(backupPath(path)) | S_IRUSR), 0);
    }
    QCOMPARE(bytesOf(path), after);
    QCOMPARE(bytesOf(backupPath(path)), backupAfter);
}
