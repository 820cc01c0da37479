/*
 * Lays pages side by side in equal slots and slides them by wheel, keys or mouse drag. Two values
 * carry the state: m_current is the chosen page, and m_offset is the fractional position on view,
 * which lags behind during a slide and follows the pointer during a drag. Index changes go through
 * setCurrentIndex and slideTo, which animate or set m_offset, and relayout turns m_offset into
 * page geometry. Mouse events of the view and those the drag helper reports for watched children
 * meet in handleMouse.
 */
#include "toolkit/page_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace toolkit {

PageView::PageView(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pageView"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step only moves the offset; m_current already holds the destination when the
    // slide starts.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_offset = v.toReal();
        relayout();
    });
}

void PageView::setViewportFraction(qreal fraction)
{
    m_fraction = std::clamp(fraction, 0.05, 1.0);
    relayout();
}

void PageView::setPageMargin(int pixels)
{
    m_margin = std::max(0, pixels);
    relayout();
}

int PageView::addPage(QWidget* page)
{
    page->setParent(this);
    m_pages.append(page);
    m_drag.watch(page);
    // setParent hides a widget, so it is shown again here; relayout then hides it if its slot is
    // out of view.
    page->show();
    if (m_current < 0) {
        m_current = 0;
        m_offset = 0;
    }
    relayout();
    return int(m_pages.size()) - 1;
}

QWidget* PageView::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].data() : nullptr;
}

void PageView::setCurrentIndex(int index, bool animated)
{
    // Besides having nothing to show, an empty list would give std::clamp an upper bound of -1
    // below its lower bound of 0, which is undefined.
    if (m_pages.isEmpty())
        return;
    slideTo(std::clamp(index, 0, int(m_pages.size()) - 1), animated);
}

void PageView::slideTo(int index, bool animated)
{
    const bool changed = index != m_current;
    m_current = index;
    // A slide still running would go on overwriting m_offset. The new one starts from wherever the
    // pages are now, so there is no jump.
    m_animation->stop();
    // qFuzzyCompare is unreliable when a value is zero, as page 0 is, hence the 1 added to both
    // sides.
    if (animated && m_duration > 0 && !qFuzzyCompare(m_offset + 1, qreal(index) + 1)) {
        m_animation->setDuration(m_duration);
        m_animation->setStartValue(m_offset);
        m_animation->setEndValue(qreal(index));
        m_animation->start();
    } else {
        m_offset = index;
        relayout();
    }
    // Emitted as soon as the slide begins, not when it ends, and not when sliding back to the same
    // page.
    if (changed)
        Q_EMIT currentChanged(index);
}

qreal PageView::slotWidth() const
{
    // The minimum of 1 keeps handleMouse from dividing by zero while the view has no width.
    return std::max<qreal>(1, width() * m_fraction);
}

void PageView::relayout()
{
    const qreal slot = slotWidth();
    // Centres the current slot. With width 400 and fraction 0.8 a slot is 320 wide and starts at
    // 40; at offset 1, page 0 starts at -280 and page 2 at 360, so 40 pixels of each neighbour
    // show. Right to left, the two sides swap.
    const qreal first = (width() - slot) / 2;
    for (int i = 0; i < m_pages.size(); ++i) {
        QWidget* p = m_pages[i];
        if (!p)
            continue;
        const qreal shift = (i - m_offset) * slot;
        const qreal left = rightToLeft() ? first - shift : first + shift;
        const QRect r(int(std::lround(left)) + m_margin, 0, std::max(0, int(slot) - 2 * m_margin), height());
        p->setGeometry(r);
        // Pages wholly outside the view are hidden so they take no input.
        p->setVisible(r.right() >= 0 && r.left() < width());
    }
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PageView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
}

// Whether the view lies inside a scroll area, whose scrolling the vertical wheel keeps.
static bool insideScrollArea(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

void PageView::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    // Ignoring the event passes it to the parent, so a surrounding scroll area can scroll.
    if (std::abs(d.y()) >= std::abs(d.x()) && (!m_verticalWheel || insideScrollArea(this))) {
        event->ignore();
        return;
    }
    const int delta = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
    // Fine-grained devices send less than a full notch of 120 at a time, so the parts add up:
    // three events of 50 make one step and leave 30. Division rounds toward zero, so negative sums
    // behave alike.
    m_wheelRemainder += delta;
    const int steps = m_wheelRemainder / 120;
    if (steps != 0 && !m_pages.isEmpty()) {
        m_wheelRemainder -= steps * 120;
        // Scrolling down (negative delta) goes to the next page.
        setCurrentIndex(m_current - steps);
    }
    event->accept();
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    // Only the arrow keys follow the reading direction; the other keys go by page order.
    const int forward = rightToLeft() ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Right:
        setCurrentIndex(m_current + forward);
        break;
    case Qt::Key_Left:
        setCurrentIndex(m_current - forward);
        break;
    case Qt::Key_PageDown:
        setCurrentIndex(m_current + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentIndex(m_current - 1);
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        break;
    case Qt::Key_End:
        setCurrentIndex(int(m_pages.size()) - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool PageView::eventFilter(QObject* watched, QEvent* event)
{
    // An empty result means the event does not concern the drag and gets the default handling.
    if (const std::optional<bool> handled = m_drag.filter(
            watched, event, [this](QMouseEvent* e, QWidget* target) { return handleMouse(e, target); }))
        return *handled;
    return QWidget::eventFilter(watched, event);
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    handleMouse(event, this);
    event->accept();
}

void PageView::mouseMoveEvent(QMouseEvent* event)
{
    handleMouse(event, this);
}

void PageView::mouseReleaseEvent(QMouseEvent* event)
{
    handleMouse(event, this);
}

// Returns true when the event is used up by the drag. A press returns false, so a child under the
// pointer still receives it and can be clicked.
bool PageView::handleMouse(QMouseEvent* event, QWidget* target)
{
    // The cancelling release sent to the pressed child may come back to us
    // through its parents: it is no release of the user's.
    if (m_drag.isCancelling())
        return true;
    // Global coordinates, because the pages move under the pointer and positions local to them
    // would shift during the drag.
    const QPointF pos = event->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton || m_pages.isEmpty())
            return false;
        m_drag.press(pos, target);
        m_animation->stop();
        // Moves are measured from the press against this offset, so a slide caught midway
        // continues from where it stopped.
        m_pressOffset = m_offset;
        return false;
    case QEvent::MouseMove: {
        if (!m_drag.isPressed() || !(event->buttons() & Qt::LeftButton))
            return false;
        const QPointF d = pos - m_drag.pressPos();
        if (!m_drag.isDragging()) {
            if (!m_swipeEnabled || !HorizontalDrag::startsDrag(d))
                return false;
            // The child keeps no pressed state: it gets a release far outside itself.
            m_drag.start(event->modifiers());
        }
        // In slots: with 320-pixel slots, 80 pixels to the left gives -0.25, which left to right
        // raises the offset by 0.25. The clamp stops the drag at the first and last page.
        const qreal moved = d.x() / slotWidth();
        const qreal last = qreal(m_pages.size() - 1);
        m_offset = std::clamp(rightToLeft() ? m_pressOffset + moved : m_pressOffset - moved, 0.0, last);
        relayout();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (event->button() != Qt::LeftButton || !m_drag.release())
            return false;
        // A fifth of a page is enough to move on; farther drags move by as many pages.
        const qreal delta = m_offset - m_current;
        int target = m_current;
        // An offset 0.3 past the current page rounds to 0 but is raised to one page; 1.6 moves two
        // pages.
        if (delta > 0.2)
            target = m_current + std::max(1, int(std::lround(delta)));
        else if (delta < -0.2)
            target = m_current - std::max(1, int(std::lround(-delta)));
        setCurrentIndex(target);   // also slides back when the drag was too short
        return true;
    }
    default:
        return false;
    }
}

} // namespace toolkit
