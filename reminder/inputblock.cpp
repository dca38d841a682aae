// SPDX-FileCopyrightText: 2026 The Ostrevi developers
// SPDX-License-Identifier: MIT
#include "reminder/inputblock.h"

#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QWidget>

namespace ostrevi {

namespace {

// Everything by which a user, a drop or an input method could change what a window holds.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return isKeyEvent(type);
    }
}

} // namespace

bool isKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride;
}

InputBlock::InputBlock(QWidget* window)
    : window(window)
{
    QWidget* typing = QApplication::focusWidget();
    if (typing && typing->window() == window) {
        QInputMethodEvent nothing;
        QCoreApplication::sendEvent(typing, &nothing);
    }
    qApp->installEventFilter(this);
    // Whatever an input method still had in hand, or commits as it lets go, is held back here
    // like any other input.
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    QGuiApplication::inputMethod()->reset();
}

InputBlock::~InputBlock()
{
    // The window composes again, with whatever input method the user has.
    qApp->removeEventFilter(this);
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool InputBlock::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window) {
        return false;
    }
    if (event->type() == QEvent::InputMethodQuery) {
        // Input methods ask the widget with the keyboard whether it takes text.
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries() & Qt::ImEnabled) {
            query->setValue(Qt::ImEnabled, false);
            return true;
        }
        return false;
    }
    if (!isInput(event->type())) {
        return false;
    }
    emit heldBack(event);
    return true;
}

} // namespace ostrevi
