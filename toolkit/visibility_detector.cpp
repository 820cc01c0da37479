/*
 * Measures how much of a widget lies inside all its ancestors, and reports changes. The detector
 * installs itself as event filter on the target and each ancestor up to the window. Geometry and
 * visibility events there schedule one check on the next event loop turn, which emits only if the
 * fraction differs from the last one.
 */
#include "toolkit/visibility_detector.h"

#include <QEvent>
#include <QTimer>

namespace toolkit {

double visibleFraction(const QWidget* widget)
{
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return 0;
    // The widget's rectangle in each ancestor's coordinates, cut by that ancestor.
    QRect visible = widget->rect();
    QPoint origin(0, 0);   // the widget's top left in the current ancestor's coordinates
    const QWidget* w = widget;
    while (true) {
        const QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
        if (!parent)
            break;
        origin += w->pos();
        // The parent's rectangle is moved into the widget's coordinates. A 100x40 widget at (0,
        // -20) gives origin (0, -20), so the parent starts at y = 20 and 100x20 remains: 0.5.
        visible = visible.intersected(parent->rect().translated(-origin));
        if (visible.isEmpty())
            return 0;
        w = parent;
    }
    const double whole = double(widget->width()) * widget->height();
    return double(visible.width()) * visible.height() / whole;
}

VisibilityDetector::VisibilityDetector(QWidget* target)
    : QObject(target)
    , m_target(target)
{
    watchAncestors();
    schedule();
}

void VisibilityDetector::watchAncestors()
{
    for (const QPointer<QWidget>& w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget* w = m_target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

void VisibilityDetector::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        check();
    });
}

void VisibilityDetector::check()
{
    const double f = visibleFraction(m_target);
    // One is added to both sides because qFuzzyCompare cannot compare usefully against 0.
    if (qFuzzyCompare(f + 1, m_fraction + 1))
        return;
    m_fraction = f;
    Q_EMIT visibilityChanged(f);
}

bool VisibilityDetector::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // The chain of ancestors has changed, so filters on the old ones are removed and the new chain
    // is watched.
    case QEvent::ParentChange:
        watchAncestors();
        schedule();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit
