// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "platform/display.h"
#include "reminder/remindersound.h"
#include "window/mainwindow.h"
#include "window/singleinstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QResource>
#include <QTranslator>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// On Wayland a window can neither place itself nor stay in front of the one the user works
// in, and a reminder that opens behind it is no reminder. So, unless the user chose a platform
// (QT_QPA_PLATFORM here, or -platform, which Qt lets win over it), X11 comes first, through
// Xwayland on a Wayland session, and Wayland only where there is no X server to be had.
void preferX11()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM",
                qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland;xcb" : "xcb;wayland");
    }
}

// The program's own options. The desktop menu starts the program in the home folder, where a
// config.txt may well be another program's: the menu's entry asks for a folder of the
// program's own instead.
const QCommandLineOption& ownFolder()
{
    static const QCommandLineOption option(
        u"xdg-config"_s,
        u"Keep the interval in $XDG_CONFIG_HOME/ostrevi/config.txt (by default "
        "~/.config/ostrevi/config.txt) instead of config.txt in the current folder."_s);
    return option;
}

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(u"A work timer that tells you to get up and take a break."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(ownFolder());
}

// Where no display is to be had: help, the version and a mistyped option as ever, and a start
// says why it cannot, without touching config.txt.
int withoutDisplay(int argc, char** argv, const QString& why)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTREVI_VERSION));
    QCommandLineParser parser;
    describe(parser);
    // Qt's own options, which QApplication would have taken from the command line itself, and
    // written as Qt writes them: -platform is one option, not eight.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const auto* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                             "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "style",
                             "stylesheet", "session", "name", "title"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), u"value"_s);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const auto* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.process(app);
    std::fprintf(stderr, "ostrevi: cannot open a display (%s).\n", qPrintable(why));
    std::fprintf(stderr, "ostrevi: start it in a desktop session, or set DISPLAY or "
                         "WAYLAND_DISPLAY to one.\n");
    return 1;
}

// Qt's own texts, such as the reminder's button and the field's context menu, in Chinese like
// the program's own, whatever the system's locale. Without the file: Qt's English.
void translateToolkit(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
}

// The icon at the sizes built into the resources, as bare RGBA pixels named after the side of
// their square. Nothing is decoded, and the images read the pixels where they lie.
QIcon windowIcon()
{
    QIcon icon;
    for (const QFileInfo& file : QDir(u":/icons"_s).entryInfoList(QDir::Files)) {
        const QResource pixels(file.filePath());
        const int side = file.baseName().toInt();
        if (side > 0 && pixels.size() == qint64{side} * side * 4) {
            icon.addPixmap(
                QPixmap::fromImage(QImage(pixels.data(), side, side, QImage::Format_RGBA8888)));
        }
    }
    return icon;
}

} // namespace

int main(int argc, char* argv[])
{
    preferX11();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (const auto why = ostrevi::whyNoDisplay(arguments)) {
        return withoutDisplay(argc, argv, *why);
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTREVI_VERSION));
    // Ties the window to the desktop entry, so that docks and window lists show its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(OSTREVI_APP_ID));
    QApplication::setWindowIcon(windowIcon());

    QCommandLineParser parser;
    describe(parser);
    parser.process(app);
    const QString configPath = parser.isSet(ownFolder())
                                   ? ostrevi::ownConfigPath()
                                   : QString::fromLatin1(ostrevi::configFileName);
    // Before anything reads or writes the file.
    ostrevi::SingleInstance instance(configPath);
    if (!instance.known()) {
        std::fprintf(
            stderr,
            "ostrevi: cannot tell whether another Ostrevi keeps %s: there is no runtime "
            "folder of your own to keep the lock in (XDG_RUNTIME_DIR).\n",
            qPrintable(QDir::toNativeSeparators(QFileInfo(configPath).absoluteFilePath())));
    }
    if (!instance.first()) {
        instance.bringForwardTheRunningOne();
        return 0;
    }
    // After the command line, whose help is in English like the options it lists.
    translateToolkit(app);

    ostrevi::MainWindow window({}, configPath);
    ostrevi::ReminderSound sound;
    QObject::connect(&window, &ostrevi::MainWindow::reminderDue, &sound,
                     &ostrevi::ReminderSound::play);
    QObject::connect(&window, &ostrevi::MainWindow::reminderHeeded, &sound,
                     &ostrevi::ReminderSound::stop);
    window.show();
    return QApplication::exec();
}
