// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
//
// The floor Ostrevi is measured against: a bare Qt Widgets window whose one read-only line
// edit has its text re-set from a 50 ms one-shot timer chain, and nothing else.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace {

class Floor : public QWidget {
public:
    Floor()
    {
        setWindowTitle(QStringLiteral("floor"));
        resize(400, 250);
        display->setReadOnly(true);
        display->move(160, 50);
        clock.start();
        tick();
    }

    void tick()
    {
        const qint64 seconds = clock.elapsed() / 1000;
        display->setText(QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600,
                                           seconds / 60 % 60, seconds % 60));
        QTimer::singleShot(50, this, &Floor::tick);
    }

private:
    QLineEdit* display = new QLineEdit(this);
    QElapsedTimer clock;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Floor floor;
    floor.show();
    return QApplication::exec();
}
