// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "app/mainwindow.h"
#include "faketime.h"
#include "timer/stopwatch.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using ostrevi::MainWindow;

class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void origin_data();
    void origin();
    void window();
    void widgets_data();
    void widgets();
    void fieldShowsTheStartUpInterval();
    void accessibleNames_data();
    void accessibleNames();
    void tabGoesThroughTheControlsInReadingOrder();
    void indicatorsShowTheLatestPress_data();
    void indicatorsShowTheLatestPress();

private:
    QWidget* widgetAt(int x, int y) const;

    QTemporaryDir dir;
    FakeTime time;
    std::optional<MainWindow> window_;
};

void TstMainWindow::init()
{
    QVERIFY(dir.isValid());
    window_.emplace(time.clock(), dir.filePath(u"config.txt"_s));
}

void TstMainWindow::cleanup()
{
    window_.reset();
}

QWidget* TstMainWindow::widgetAt(int x, int y) const
{
    for (auto* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->pos() == QPoint(x, y)) {
            return child;
        }
    }
    return nullptr;
}

void TstMainWindow::origin_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("origin");

    QTest::newRow("800 x 600: 350 / 3 truncates") << QSize(800, 600) << QPoint(200, 116);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QPoint(760, 276);
    QTest::newRow("just fits") << QSize(400, 250) << QPoint(0, 0);
    QTest::newRow("narrower than the window") << QSize(360, 600) << QPoint(-20, 116);
    // Toward zero, not down: -25 / 2 is -12 and -50 / 3 is -16.
    QTest::newRow("smaller both ways, odd") << QSize(375, 200) << QPoint(-12, -16);
}

void TstMainWindow::origin()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, origin);
    QCOMPARE(ostrevi::windowOrigin(screen, MainWindow::windowSize), origin);
}

void TstMainWindow::window()
{
    QCOMPARE(window_->windowTitle(), u"Ostrevi"_s);
    QCOMPARE(window_->size(), QSize(400, 250));
    // Run on offscreen screens of both sizes (see the test registration).
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (screen == QSize(800, 600)) {
        QCOMPARE(window_->pos(), QPoint(200, 116));
    } else if (screen == QSize(360, 600)) {
        QCOMPARE(window_->pos(), QPoint(-20, 116));
    } else {
        QFAIL(qPrintable(u"no expected position for a %1 x %2 screen"_s.arg(screen.width())
                             .arg(screen.height())));
    }
}

void TstMainWindow::widgets_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");

    // In creation order, which is also stacking order.
    QTest::newRow("work-time label") << 0 << QPoint(50, 50) << u"QLabel"_s << u"工作时间: "_s;
    QTest::newRow("interval label")
        << 1 << QPoint(50, 90) << u"QLabel"_s << u"提醒时间\uff08分钟\uff09: "_s;
    QTest::newRow("interval field") << 2 << QPoint(160, 90) << u"QLineEdit"_s << u"60"_s;
    QTest::newRow("stopwatch") << 3 << QPoint(160, 50) << u"ostrevi::StopWatch"_s << u"00:00:00"_s;
    QTest::newRow("start") << 4 << QPoint(50, 150) << u"QPushButton"_s << u"开始工作"_s;
    QTest::newRow("break") << 5 << QPoint(150, 150) << u"QPushButton"_s << u"起来走走"_s;
    QTest::newRow("enable") << 6 << QPoint(250, 150) << u"QPushButton"_s << u"开启提醒"_s;
    QTest::newRow("work status") << 7 << QPoint(310, 50) << u"QLabel"_s << QString();
    QTest::newRow("reminder status") << 8 << QPoint(310, 90) << u"QLabel"_s << QString();
}

void TstMainWindow::widgets()
{
    QFETCH(int, order);
    QFETCH(QPoint, pos);
    QFETCH(QString, kind);
    QFETCH(QString, text);

    const auto children = window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(children.size(), 9);
    QWidget* widget = children.at(order);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->pos(), pos);
    QCOMPARE(widget->size(), widget->sizeHint());

    QString shown;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        shown = label->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        shown = edit->text();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        shown = button->text();
    } else if (auto* sw = qobject_cast<ostrevi::StopWatch*>(widget)) {
        shown = sw->text();
    }
    QCOMPARE(shown, text);
}

void TstMainWindow::fieldShowsTheStartUpInterval()
{
    window_.reset();
    QFile file(dir.filePath(u"config.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(" +0045\n");
    file.close();

    window_.emplace(time.clock(), file.fileName());
    QCOMPARE(window_->entry_usr_pwd->text(), u"45"_s);
}

void TstMainWindow::indicatorsShowTheLatestPress_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("start") << u"S"_s << u"工作中"_s << QColor(0x0000ff);
    QTest::newRow("break") << u"B"_s << u"休息中"_s << QColor(0xff0000);
    QTest::newRow("start, break") << u"SB"_s << u"休息中"_s << QColor(0xff0000);
    QTest::newRow("break, start") << u"BS"_s << u"工作中"_s << QColor(0x0000ff);
    QTest::newRow("start twice") << u"SS"_s << u"工作中"_s << QColor(0x0000ff);
    QTest::newRow("start, break, break") << u"SBB"_s << u"休息中"_s << QColor(0xff0000);
}

void TstMainWindow::indicatorsShowTheLatestPress()
{
    QFETCH(QString, presses);
    QFETCH(QString, text);
    QFETCH(QColor, colour);

    for (QChar press : presses) {
        QTest::mouseClick(press == u'S' ? window_->startButton : window_->breakButton,
                          Qt::LeftButton);
    }
    QCOMPARE(window_->workStatus->text(), text);
    QCOMPARE(window_->workStatus->palette().color(QPalette::WindowText), colour);
    QCOMPARE(window_->workStatus->size(), window_->workStatus->sizeHint());
    QCOMPARE(window_->reminderStatus->text(), QString());
    QCOMPARE(window_->sw->text(), u"00:00:00"_s);
}

void TstMainWindow::accessibleNames_data()
{
    // The widgets do not exist yet when the table is built: say which, and pick it later.
    using Pick = QWidget* (*)(MainWindow&);
    QTest::addColumn<Pick>("widget");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("window") << Pick([](MainWindow& w) -> QWidget* { return &w; })
                            << QAccessible::Window << u"Ostrevi"_s;
    QTest::newRow("interval field, by its label")
        << Pick([](MainWindow& w) -> QWidget* { return w.entry_usr_pwd; })
        << QAccessible::EditableText << u"提醒时间（分钟）: "_s;
    QTest::newRow("work-time display")
        << Pick([](MainWindow& w) -> QWidget* { return w.sw->findChild<QLineEdit*>(); })
        << QAccessible::EditableText << u"工作时间"_s;
    QTest::newRow("start") << Pick([](MainWindow& w) -> QWidget* { return w.startButton; })
                           << QAccessible::Button << u"开始工作"_s;
    QTest::newRow("break") << Pick([](MainWindow& w) -> QWidget* { return w.breakButton; })
                           << QAccessible::Button << u"起来走走"_s;
    QTest::newRow("enable") << Pick([](MainWindow& w) -> QWidget* { return w.enableButton; })
                            << QAccessible::Button << u"开启提醒"_s;
}

void TstMainWindow::accessibleNames()
{
    using Pick = QWidget* (*)(MainWindow&);
    QFETCH(Pick, widget);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget(*window_));
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TstMainWindow::tabGoesThroughTheControlsInReadingOrder()
{
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&*window_));
    window_->entry_usr_pwd->setFocus();
    const QList<QWidget*> order{window_->startButton, window_->breakButton, window_->enableButton,
                                window_->entry_usr_pwd};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
