// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/edgeline.h"

#include <QEvent>
#include <QPainter>

namespace ostrevi {

EdgeLine::EdgeLine(QWidget* window)
    : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Takes the window's present size; the filter installed next follows later resizes.
    setGeometry(window->rect());
    window->installEventFilter(this);
    show();
}

bool EdgeLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    } else if (watched == parent() && event->type() == QEvent::ChildAdded) {
        // A child added later is stacked above its siblings and would cover the line.
        raise();
    }
    return false;
}

void EdgeLine::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen draws one pixel past the width: 100 wide becomes 99, painting columns 0 to
    // 99, so the right and bottom edges aren't clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace ostrevi
