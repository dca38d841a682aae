// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
//
// The Qt floor Ostrevi is measured against: the least a Qt Widgets work timer can do. A bare
// window with one read-only line edit, a 50 ms one-shot timer chain of the kind Ostrevi's is,
// a QBasicTimer (coarse: Qt may move it by up to 5 %, to wake up together with other timers),
// and the text set only when the shown second changes, as Ostrevi sets it.
#include <QApplication>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimerEvent>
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
        if (const qint64 seconds = clock.elapsed() / 1000; seconds != shown) {
            shown = seconds;
            display->setText(QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600,
                                               seconds / 60 % 60, seconds % 60));
        }
        timer.start(50, this);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == timer.timerId()) {
            timer.stop();
            tick();
        }
    }

private:
    QLineEdit* display = new QLineEdit(this);
    QElapsedTimer clock;
    QBasicTimer timer;
    qint64 shown = -1;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Floor floor;
    floor.show();
    return QApplication::exec();
}
