// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "app/mainwindow.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Ties the window to the desktop entry, so that docks and window lists show its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(OSTREVI_APP_ID));
    // The icon at every size rendered into the resources at build time.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
    while (sizes.hasNext()) {
        icon.addFile(sizes.next());
    }
    QApplication::setWindowIcon(icon);

    ostrevi::MainWindow window;
    window.show();
    return QApplication::exec();
}
