// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/display.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the reason whyNoDisplay gives for having no display to open. The data function lists the
// cases by platforms, DISPLAY, WAYLAND_DISPLAY and arguments. The test function turns a case into
// an environment, with a Listener in the compositor's place where one is wanted, and only then
// asks. An empty value means the variable is unset, so nothing of the caller's environment or of
// the case before shows through.
void setOrUnset(const char* name, const QByteArray& value)
{
    if (value.isEmpty()) {
        qunsetenv(name);
    } else {
        qputenv(name, value);
    }
}

// A Wayland compositor as far as finding one goes: something listening on its socket.
class Listener {
public:
    explicit Listener(const QByteArray& path)
        : fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), address.sun_path);
        // The chain stops at the first call that fails. Nothing here accepts: on a listening Unix
        // socket the kernel completes a connection by itself.
        listening = fd >= 0 &&
                    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                    listen(fd, 1) == 0;
    }
    // Closing leaves the socket's file behind; the temporary folder, which outlives the listener,
    // takes it along.
    ~Listener()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listening = false;

private:
    int fd;
};

} // namespace

// Which starts have a display to open, as far as the platforms Qt is about to try go. That a
// real X server is found is shown by every end-to-end test.
class TstDisplay : public QObject {
    Q_OBJECT

private slots:
    void whyNoDisplay_data();
    void whyNoDisplay();
};

void TstDisplay::whyNoDisplay_data()
{
    QTest::addColumn<QByteArray>("platforms"); // QT_QPA_PLATFORM
    QTest::addColumn<QByteArray>("display");   // DISPLAY
    QTest::addColumn<QByteArray>("wayland");   // WAYLAND_DISPLAY; "listening" is a live one
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why"); // empty: a display is to be had

    const QStringList plain{u"ostrevi"_s};
    // The reasons come in the order of the platforms, and wayland-0 is the name tried when none is
    // set.
    QTest::newRow("nothing set") << "wayland;xcb"_ba << QByteArray() << QByteArray() << plain
                                 << u"no Wayland compositor at wayland-0; DISPLAY is not set"_s;
    QTest::newRow("DISPLAY at no server")
        << "xcb;wayland"_ba
        << ":987"_ba << QByteArray() << plain
        << u"no X server lets this program in at :987; no Wayland compositor at wayland-0"_s;
    QTest::newRow("a Wayland compositor by name")
        << "wayland;xcb"_ba << QByteArray() << "listening"_ba << plain << QString();
    QTest::newRow("a Wayland compositor by path")
        << "wayland"_ba << QByteArray() << "listening at a path"_ba << plain << QString();
    // One platform that works is enough: :987 fails, the compositor answers, so there is no reason
    // to give.
    QTest::newRow("X11 missing, Wayland there") << "xcb;wayland"_ba
                                                << ":987"_ba
                                                << "listening"_ba << plain << QString();
    QTest::newRow("WAYLAND_DISPLAY at nothing")
        << "wayland"_ba << QByteArray() << "wayland-gone"_ba << plain
        << u"no Wayland compositor at wayland-gone"_s;
    QTest::newRow("a platform left to Qt")
        << "offscreen"_ba << QByteArray() << QByteArray() << plain << QString();
    QTest::newRow("its options after a colon")
        << "xcb:nograb"_ba
        << ":987"_ba << QByteArray() << plain << u"no X server lets this program in at :987"_s;
    QTest::newRow("-platform wins over the variable")
        << "offscreen"_ba << QByteArray() << QByteArray()
        << QStringList{u"ostrevi"_s, u"-platform"_s, u"xcb"_s} << u"DISPLAY is not set"_s;
    // The variable's xcb would give "DISPLAY is not set"; no reason at all shows that offscreen
    // was taken.
    QTest::newRow("--platform too")
        << "xcb"_ba << QByteArray() << QByteArray()
        << QStringList{u"ostrevi"_s, u"--platform"_s, u"offscreen"_s} << QString();
    // The numbers differ so that the message tells which was tried: :987, not :986.
    QTest::newRow("-display wins over DISPLAY")
        << "xcb"_ba
        << ":986"_ba << QByteArray() << QStringList{u"ostrevi"_s, u"-display"_s, u":987"_s}
        << u"no X server lets this program in at :987"_s;
}

void TstDisplay::whyNoDisplay()
{
    QFETCH(QByteArray, platforms);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    std::optional<Listener> compositor;
    if (wayland.startsWith("listening")) {
        const QByteArray path = QFile::encodeName(runtime.filePath(u"wayland-test"_s));
        // A bare name is looked for in XDG_RUNTIME_DIR, set below to this same folder; a path is
        // taken as it is.
        wayland = wayland == "listening" ? "wayland-test"_ba : path;
        compositor.emplace(path);
        QVERIFY(compositor->listening);
    }
    setOrUnset("QT_QPA_PLATFORM", platforms);
    setOrUnset("DISPLAY", display);
    setOrUnset("WAYLAND_DISPLAY", wayland);
    // A fresh folder, so that a compositor running on the desktop at wayland-0 is not found.
    setOrUnset("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));

    QCOMPARE(ostrevi::whyNoDisplay(arguments).value_or(QString()), why);
}

// No application object is made, so the question is asked before Qt has opened a platform.
QTEST_APPLESS_MAIN(TstDisplay)
#include "tst_display.moc"
