// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace ostrevi {

// A line of the text's colour round the edge of a window the desktop draws no frame for, which
// would otherwise melt into a window of its colour under it, the main window first of all. It
// lies over the whole window and lets every click through.
class EdgeLine : public QWidget {
    Q_OBJECT

public:
    explicit EdgeLine(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ostrevi
