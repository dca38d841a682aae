// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "helpers.h"
#include "window/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using ostrevi::SingleInstance;

namespace {

// What XDG_RUNTIME_DIR is, and what is at Qt's stand-in for it, $TMPDIR/runtime-$USER.
enum class Runtime {
    OwnFolder,
    Unset,
    AnotherUsersFolder,
    AFile,
    OpenToOthers, // mode 0755
    UnsetStandInAnotherUsers,
    UnsetStandInOpenToOthers,
};

// Someone who is neither the user nor root.
constexpr uid_t anotherUser = 12345;

QString userName()
{
    // The entry lies in storage that later calls reuse, so the name is copied out at once; a user
    // without an entry gives an empty name.
    const passwd* user = getpwuid(geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

QStringList locksIn(const QString& folder)
{
    return QDir(folder).entryList({u"ostrevi-*.lock"_s}, QDir::Files | QDir::Hidden);
}

} // namespace

Q_DECLARE_METATYPE(Runtime)

// Which starts count as keeping the same interval file. The lock of a program that has gone is
// shown taken over by the end-to-end tests, with a real process killed.
class TstSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sameFile_data();
    void sameFile();
    void freedWhenTheFirstEnds();
    void runtimeFolders_data();
    void runtimeFolders();

private:
    // Optional, so that init can make new folders for each test and each data row, and cleanup can
    // delete them with all they hold.
    std::optional<QTemporaryDir> home;
    std::optional<QTemporaryDir> runtime;
};

void TstSingleInstance::init()
{
    home.emplace();
    runtime.emplace();
    QVERIFY(home->isValid() && runtime->isValid());
    QVERIFY(QFile::setPermissions(runtime->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    // Two links lead to the one file: link-to-work reaches it through its folder, while
    // other/config.txt is itself a link. work/sub stays without a config.txt, for the rows that
    // name a file not made yet.
    QVERIFY(QDir(home->path()).mkpath(u"work/sub"_s));
    QVERIFY(QDir(home->path()).mkpath(u"other"_s));
    QVERIFY(QFile::link(home->filePath(u"work"_s), home->filePath(u"link-to-work"_s)));
    QVERIFY(writeBytes(home->filePath(u"work/config.txt"_s), "45"));
    QVERIFY(
        QFile::link(home->filePath(u"work/config.txt"_s), home->filePath(u"other/config.txt"_s)));
}

void TstSingleInstance::cleanup()
{
    qunsetenv("XDG_RUNTIME_DIR");
    runtime.reset();
    home.reset();
}

void TstSingleInstance::sameFile_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("givesWay");

    QTest::newRow("the same folder") << u"work/config.txt"_s << u"work/config.txt"_s << true;
    QTest::newRow("the folder by another path")
        << u"work/config.txt"_s << u"work/sub/../config.txt"_s << true;
    QTest::newRow("the folder through a link")
        << u"work/config.txt"_s << u"link-to-work/config.txt"_s << true;
    // Here the folders truly differ and only the last part of the path is a link, so resolving the
    // folder alone would take these for two files.
    QTest::newRow("a link to the same file")
        << u"work/config.txt"_s << u"other/config.txt"_s << true;
    // No file exists to resolve, so the match has to come from the folder: link-to-work/sub and
    // work/sub are one, and the file name is the same.
    QTest::newRow("not made yet, by another path")
        << u"work/sub/config.txt"_s << u"link-to-work/sub/config.txt"_s << true;
    QTest::newRow("another folder") << u"work/config.txt"_s << u"work/sub/config.txt"_s << false;
}

void TstSingleInstance::sameFile()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, givesWay);

    // Two objects in one process stand for two programs. Both live to the end of the function, so
    // the first still holds its claim while the second looks.
    const SingleInstance running(home->filePath(first));
    QVERIFY(running.first());
    const SingleInstance started(home->filePath(second));
    QCOMPARE(!started.first(), givesWay);
}

void TstSingleInstance::freedWhenTheFirstEnds()
{
    const QString config = home->filePath(u"work/config.txt"_s);
    std::optional<SingleInstance> running(std::in_place, config);
    QVERIFY(running->first());
    // This instance is a temporary, gone by the end of the statement, so after the reset below
    // none is left when the last one starts.
    QVERIFY(!SingleInstance(config).first());
    running.reset();
    QVERIFY(SingleInstance(config).first());
}

void TstSingleInstance::runtimeFolders_data()
{
    QTest::addColumn<Runtime>("runtime");
    QTest::addColumn<bool>("known"); // and the lock kept in the folder Qt gives

    QTest::newRow("the user's own") << Runtime::OwnFolder << true;
    QTest::newRow("unset: Qt's stand-in") << Runtime::Unset << true;
    QTest::newRow("another user's: Qt's stand-in") << Runtime::AnotherUsersFolder << true;
    QTest::newRow("a file: Qt's stand-in") << Runtime::AFile << true;
    QTest::newRow("mode 0755: Qt's stand-in") << Runtime::OpenToOthers << true;
    QTest::newRow("unset, the stand-in another user's")
        << Runtime::UnsetStandInAnotherUsers << false;
    QTest::newRow("unset, the stand-in mode 0755") << Runtime::UnsetStandInOpenToOthers << false;
}

void TstSingleInstance::runtimeFolders()
{
    // Hides the member of the same name: from here runtime is the row's case, and the folder made
    // by init plays no part.
    QFETCH(Runtime, runtime);
    QFETCH(bool, known);
    const bool byAnotherUser =
        runtime == Runtime::AnotherUsersFolder || runtime == Runtime::UnsetStandInAnotherUsers;
    if (byAnotherUser && geteuid() != 0) {
        QSKIP("needs root, to give a folder to another user");
    }
    const QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const auto tmpdir = environmentSet("TMPDIR", QFile::encodeName(temporary.path()));
    const QString standIn = temporary.filePath(u"runtime-"_s + userName());
    const QString given = temporary.filePath(u"given"_s);
    const QByteArray givenName = QFile::encodeName(given);
    switch (runtime) {
    case Runtime::OwnFolder:
        QVERIFY(QDir().mkdir(given, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        break;
    case Runtime::AnotherUsersFolder:
        QVERIFY(QDir().mkdir(given, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The mode stays 0700, so the owner is all that is wrong with the folder.
        QCOMPARE(chown(givenName.constData(), anotherUser, anotherUser), 0);
        break;
    case Runtime::AFile:
        QVERIFY(writeBytes(given, ""));
        break;
    case Runtime::OpenToOthers:
        QVERIFY(QDir().mkdir(given));
        // The mode mkdir gives depends on the umask; chmod makes it exactly 0755, with the owner
        // still the user.
        QCOMPARE(chmod(givenName.constData(), 0755), 0);
        break;
    case Runtime::UnsetStandInAnotherUsers:
        QVERIFY(QDir().mkdir(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(chown(QFile::encodeName(standIn).constData(), anotherUser, anotherUser), 0);
        break;
    case Runtime::UnsetStandInOpenToOthers:
        QVERIFY(QDir().mkdir(standIn));
        QCOMPARE(chmod(QFile::encodeName(standIn).constData(), 0755), 0);
        break;
    case Runtime::Unset:
        break;
    }
    const bool set = runtime == Runtime::OwnFolder || runtime == Runtime::AnotherUsersFolder ||
                     runtime == Runtime::AFile || runtime == Runtime::OpenToOthers;
    const auto xdg =
        environmentSet("XDG_RUNTIME_DIR", set ? givenName : QByteArray(), Empty::Unsets);

    const QString config = home->filePath(u"work/config.txt"_s);
    const SingleInstance running(config);
    const SingleInstance started(config);
    QCOMPARE(running.known(), known);
    QVERIFY(running.first());
    if (known) {
        QVERIFY(!started.first());
        QCOMPARE(locksIn(runtime == Runtime::OwnFolder ? given : standIn).size(), 1);
    } else {
        // Nothing to tell by: both run, and no lock is made where one would be anyone's.
        QVERIFY(started.first());
        // An empty folder path joined to a slash and the lock's name would land in the root
        // folder.
        QVERIFY(locksIn(u"/"_s).isEmpty());
        QVERIFY(locksIn(standIn).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
