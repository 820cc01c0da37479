/*
 * Keeps the flags of a sideways drag and routes child events to the owner. watch() walks the
 * existing tree, and filter() extends it as widgets are added. The owner's handler then moves the
 * state on through press(), start() and release().
 */
#include "toolkit/horizontal_drag.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <cmath>

namespace toolkit {

void HorizontalDrag::watch(QObject* object)
{
    // Installing the same filter again does not double it, so a child may be watched twice.
    object->installEventFilter(m_owner);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

std::optional<bool> HorizontalDrag::filter(QObject* watched, QEvent* event,
                                           const std::function<bool(QMouseEvent*, QWidget*)>& handle)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            watch(child);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // The cancelling release goes through to the child.
        if (!m_cancelling && watched->isWidgetType())
            return handle(static_cast<QMouseEvent*>(event), static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return std::nullopt;
}

void HorizontalDrag::press(QPointF globalPos, QWidget* target)
{
    m_pressed = true;
    m_dragging = false;
    m_pressPos = globalPos;
    m_pressTarget = target;
}

bool HorizontalDrag::startsDrag(QPointF moved)
{
    // With a start distance of 10, a move of (12, 5) starts a drag and (12, 20) does not.
    return std::abs(moved.x()) >= QApplication::startDragDistance() && std::abs(moved.x()) >= std::abs(moved.y());
}

void HorizontalDrag::start(Qt::KeyboardModifiers modifiers)
{
    m_dragging = true;
    if (m_pressTarget && m_pressTarget != m_owner) {
        // sendEvent delivers before it returns, so the flag covers just this release, which
        // filter() would otherwise hand to the owner's handler.
        m_cancelling = true;
        QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                           Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(m_pressTarget, &cancel);
        m_cancelling = false;
    }
}

bool HorizontalDrag::release()
{
    if (!m_pressed)
        return false;
    m_pressed = false;
    if (!m_dragging)
        return false;
    m_dragging = false;
    return true;
}

} // namespace toolkit
