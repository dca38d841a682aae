// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
//
// A leak planted on purpose, of the kind a reminder lost without its parent would be: an
// object of the program's own never freed, in an X11 application that leaks Qt's own
// allocations too. Built only with LeakSanitizer, whose report on it shows that the
// suppressions for Qt's leaks still let one of the program's own through.
#include <QGuiApplication>
#include <QObject>

namespace {

Q_NEVER_INLINE QObject* plantedLeak()
{
    return new QObject; // NOLINT: the leak is the point
}

} // namespace

int main(int argc, char* argv[])
{
    const QGuiApplication app(argc, argv);
    plantedLeak()->setObjectName(QStringLiteral("lost"));
    return 0;
}
