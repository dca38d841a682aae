// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "app/singleinstance.h"
#include "helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ostrevi::SingleInstance;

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

private:
    std::optional<QTemporaryDir> home;
    std::optional<QTemporaryDir> runtime;
};

void TstSingleInstance::init()
{
    // Qt Test runs init() before each data row, so no row meets files or locks left by another.
    home.emplace();
    runtime.emplace();
    QVERIFY(home->isValid() && runtime->isValid());
    // The XDG base directory specification asks for a runtime folder open to its owner alone, mode
    // 0700.
    QVERIFY(QFile::setPermissions(runtime->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    QVERIFY(QDir(home->path()).mkpath(u"work/sub"_s));
    QVERIFY(QDir(home->path()).mkpath(u"other"_s));
    QVERIFY(QFile::link(home->filePath(u"work"_s), home->filePath(u"link-to-work"_s)));
    QVERIFY(writeBytes(home->filePath(u"work/config.txt"_s), "45"));
    QVERIFY(
        QFile::link(home->filePath(u"work/config.txt"_s), home->filePath(u"other/config.txt"_s)));
}

void TstSingleInstance::cleanup()
{
    // Unset before the folder goes, so that the variable does not name a folder already removed.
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
    QTest::newRow("a link to the same file")
        << u"work/config.txt"_s << u"other/config.txt"_s << true;
    // The folder work/sub exists but holds no config.txt, so there is no file to compare: the two
    // paths can be matched by their folder alone.
    QTest::newRow("not made yet, by another path")
        << u"work/sub/config.txt"_s << u"link-to-work/sub/config.txt"_s << true;
    QTest::newRow("another folder") << u"work/config.txt"_s << u"work/sub/config.txt"_s << false;
}

void TstSingleInstance::sameFile()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, givesWay);

    // Kept in a named variable because the hold lasts as long as the object; it must still be
    // alive when the second one is made.
    const SingleInstance running(home->filePath(first));
    QVERIFY(running.first());
    const SingleInstance started(home->filePath(second));
    // The second start gives way exactly when it is not the first, hence the negation.
    QCOMPARE(!started.first(), givesWay);
}

void TstSingleInstance::freedWhenTheFirstEnds()
{
    const QString config = home->filePath(u"work/config.txt"_s);
    std::optional<SingleInstance> running(std::in_place, config);
    QVERIFY(running->first());
    // This temporary ends with the statement, so it is gone before the last check and cannot be
    // what that check runs into.
    QVERIFY(!SingleInstance(config).first());
    // Destroying the holder is what frees the file; the same path must then be granted again.
    running.reset();
    QVERIFY(SingleInstance(config).first());
}

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
