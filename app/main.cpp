// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "app/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Ties the window to the desktop entry, so that docks and window lists show its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(OSTREVI_APP_ID));
    // The icon at the sizes built into the resources. Read as PNG and nothing else: left to
    // find out the format, Qt loads every image plugin it has, which costs more than these few
    // small pixmaps.
    QIcon icon;
    for (const QFileInfo& png : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files)) {
        QImageReader reader(png.filePath(), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    QApplication::setWindowIcon(icon);

    ostrevi::MainWindow window;
    window.show();
    return QApplication::exec();
}
