// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include "timer/clock.h"
#include "timer/intervalfile.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrevi {

class BreakReminder;
class StopWatch;

// Top-left corner for a window of the given size on a screen, from the screen's own corner:
// centred across, a third of the free height above it. Either offset may be negative on a
// screen smaller than the window.
QPoint windowOrigin(QSize screen, QSize window);

// The one window: the work time, the interval field, the three buttons and two indicators.
// Each part has an object name (its member's, where it is one), for tests and tools to find it
// by.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize windowSize{400, 250};
    // The texts' size, in pixels like every position in the window, which it is made to fit:
    // at the desktop's own size (10 pt under Plasma, 11 under GNOME) the interval label would
    // run into the field, and the field and the time display under the indicators. The family
    // is still the desktop's, and scaling (a HiDPI screen, QT_SCALE_FACTOR) scales these pixels
    // with all the others.
    static constexpr int textPixels = 12;

    explicit MainWindow(const Clock& clock = {},
                        const QString& configPath = QString::fromLatin1(configFileName),
                        QWidget* parent = nullptr);

    // The 开启提醒 button's action: applies the interval field's text to the break reminder,
    // when it is valid, and saves it as typed.
    void set_rest();

signals:
    // A break reminder is due and appears, once for each.
    void reminderDue();
    // The user has turned to a reminder, or dismissed it.
    void reminderHeeded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <typename W> W* place(W* widget, const char* name, int x, int y);
    void showStatus(QLabel* indicator, const QString& text, const QColor& colour);

    const QString configPath;
    BreakReminder* reminder = nullptr;
    StopWatch* sw = nullptr;
    // The interval field; the name is an old one that stays on purpose.
    QLineEdit* entry_usr_pwd = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* breakButton = nullptr;
    QPushButton* enableButton = nullptr;
    QLabel* workStatus = nullptr;
    QLabel* reminderStatus = nullptr;
};

} // namespace ostrevi
