/*
 * Shows a long vertical list by building widgets only for the rows near the viewport and placing
 * them by hand. Row changes keep m_heights, m_rows and m_keepAlive in step, mark m_tops stale and
 * call scheduleLayout(), so a burst of changes can share one relayout(). That method builds,
 * measures, drops and positions rows while holding the anchor row in place; scrolling and resizing
 * run it at once. Mouse events from the viewport and from the filtered rows meet in pullMouse(),
 * the wheel feeds the same pull distance in wheelEvent(), and both end in finishPull().
 */
#include "toolkit/lazy_list_view.h"

#include "toolkit/progress_indicator.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace toolkit {

LazyListView::LazyListView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_indicator(new CircularProgressIndicator(viewport(), 28))
{
    setObjectName(QStringLiteral("lazyList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(40);
    m_indicator->setObjectName(QStringLiteral("pullIndicator"));
    m_indicator->hide();
    // A wheel sends no release, so 300 ms without another upward step at the top counts as the end
    // of its pull.
    m_wheelPullEnd.setSingleShot(true);
    m_wheelPullEnd.setInterval(300);
    connect(&m_wheelPullEnd, &QTimer::timeout, this, [this] { finishPull(); });
}

LazyListView::~LazyListView()
{
    for (auto& [index, row] : m_rows)
        if (row)
            row->removeEventFilter(this);
}

void LazyListView::setBuilder(Builder builder)
{
    m_builder = std::move(builder);
    reset();
}

// Surviving rows keep their measured heights and new ones start at the estimate. A negative count
// is taken as 0.
void LazyListView::setCount(int count)
{
    count = std::max(0, count);
    const int old = this->count();
    if (count < old) {
        for (int i = count; i < old; ++i) {
            releaseRow(i);
            // Forgotten here so that a later row given the same index does not inherit the mark.
            m_keepAlive.remove(i);
        }
    }
    m_heights.resize(size_t(count), m_estimate);
    if (m_anchor >= count)
        m_anchor = -1;
    m_topsDirty = true;
    scheduleLayout();
}

// An index out of range is clamped, so one past the end appends. With rows 3 and 4 built,
// inserting 2 rows before 4 leaves 3 alone and turns 4 into 6.
void LazyListView::insertRows(int index, int n)
{
    index = std::clamp(index, 0, count());
    if (n <= 0)
        return;
    std::map<int, QPointer<QWidget>> moved;
    for (auto& [i, row] : m_rows)
        moved.emplace(i >= index ? i + n : i, row);
    m_rows.swap(moved);
    QSet<int> kept;
    for (int i : std::as_const(m_keepAlive))
        kept.insert(i >= index ? i + n : i);
    m_keepAlive.swap(kept);
    m_heights.insert(m_heights.begin() + index, size_t(n), m_estimate);
    // The anchor follows its row, so rows inserted above it, or right at it, do not push what is
    // on screen. At offset 0 with no spacing, two 200 pixel rows inserted at 0 move the anchor to
    // row 2 and the offset to 400, as far as the content allows.
    if (m_anchor >= index)
        m_anchor += n;
    m_topsDirty = true;
    scheduleLayout();
}

void LazyListView::removeRow(int index)
{
    if (index < 0 || index >= count())
        return;
    // The row's entry must go before the shift below: emplace() does not replace an existing key,
    // so the next row, moving down to this index, would be lost.
    releaseRow(index);
    m_keepAlive.remove(index);
    std::map<int, QPointer<QWidget>> moved;
    for (auto& [i, row] : m_rows)
        moved.emplace(i > index ? i - 1 : i, row);
    m_rows.swap(moved);
    QSet<int> kept;
    for (int i : std::as_const(m_keepAlive))
        kept.insert(i > index ? i - 1 : i);
    m_keepAlive.swap(kept);
    m_heights.erase(m_heights.begin() + index);
    if (m_anchor > index)
        --m_anchor;
    else if (m_anchor == index)
        m_anchorDelta = 0;   // the next row takes the removed row's place
    if (m_anchor >= count())
        m_anchor = -1;
    m_topsDirty = true;
    scheduleLayout();
}

// The count, the keep-alive marks and the anchor survive; only widgets and measured heights are
// dropped.
void LazyListView::reset()
{
    const int n = count();
    for (int i = 0; i < n; ++i)
        releaseRow(i);
    m_rows.clear();
    std::fill(m_heights.begin(), m_heights.end(), m_estimate);
    m_topsDirty = true;
    scheduleLayout();
}

// The old height stands until the new widget is measured. Only rows near the viewport are built by
// a layout, so a kept row far away comes back when it gets near.
void LazyListView::rebuildRow(int index)
{
    if (m_rows.count(index) == 0)
        return;
    releaseRow(index);
    scheduleLayout();
}

void LazyListView::setCacheExtent(int pixels)
{
    m_cacheExtent = std::max(0, pixels);
    scheduleLayout();
}

void LazyListView::setSpacing(int pixels)
{
    m_spacing = std::max(0, pixels);
    m_topsDirty = true;
    scheduleLayout();
}

// Marking a row does not build it. Taking the mark away needs a layout, since that is where far
// rows are released.
void LazyListView::setKeepAlive(int index, bool keep)
{
    if (keep)
        m_keepAlive.insert(index);
    else if (m_keepAlive.remove(index))
        scheduleLayout();
}

QWidget* LazyListView::rowWidget(int index) const
{
    const auto it = m_rows.find(index);
    return it == m_rows.end() ? nullptr : it->second.data();
}

QList<int> LazyListView::builtRows() const
{
    QList<int> list;
    for (const auto& [i, row] : m_rows)
        if (row)
            list.append(i);
    return list;
}

// m_tops has one entry more than there are rows: the last is where a further row would start.
// Heights 100 and 50 with spacing 10 give 0, 110 and 170, and contentHeight() takes the trailing
// spacing off again to get 160.
void LazyListView::computeTops() const
{
    if (!m_topsDirty && m_tops.size() == m_heights.size() + 1)
        return;
    m_tops.resize(m_heights.size() + 1);
    qint64 y = 0;
    for (size_t i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = y;
        y += m_heights[i] + m_spacing;
    }
    m_tops[m_heights.size()] = y;
    m_topsDirty = false;
}

int LazyListView::rowTop(int index) const
{
    computeTops();
    return int(m_tops[size_t(std::clamp(index, 0, count()))]);
}

int LazyListView::contentHeight() const
{
    computeTops();
    return m_heights.empty() ? 0 : int(m_tops.back()) - m_spacing;
}

int LazyListView::indexAt(int y) const
{
    if (m_heights.empty())
        return -1;
    computeTops();
    // The last row whose top is at or above y; rows of no height just before
    // it share that top and count as there too, so they are built, shown (a
    // row that fills only once shown, as an ad slot, can fill) and kept in
    // place when they grow.
    auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, qint64(y));
    // A y above the content gives row 0 and one below it the last row; the space after a row
    // belongs to that row.
    int index = std::clamp(int(it - m_tops.begin()) - 1, 0, count() - 1);
    while (index > 0 && m_heights[size_t(index - 1)] == 0)
        --index;
    return index;
}

int LazyListView::scrollOffset() const
{
    return verticalScrollBar()->value();
}

int LazyListView::maxScrollOffset() const
{
    return std::max(0, contentHeight() - viewport()->height());
}

void LazyListView::setScrollOffset(int offset)
{
    // A pending layout may still change the heights and the range, so it runs first and the offset
    // is clamped against current numbers.
    if (m_layoutPending)
        layoutNow();
    verticalScrollBar()->setValue(std::clamp(offset, 0, maxScrollOffset()));
}

// A height for the viewport's width wins; the size hint serves when the widget has none or answers
// with a negative one. The widget's own minimum and maximum height limit either.
int LazyListView::measure(QWidget* row) const
{
    const int w = viewport()->width();
    int h = -1;
    if (row->hasHeightForWidth())
        h = row->heightForWidth(w);
    if (h < 0)
        h = row->sizeHint().height();
    h = std::clamp(h, row->minimumHeight(), row->maximumHeight());
    return std::max(0, h);
}

void LazyListView::releaseRow(int index)
{
    const auto it = m_rows.find(index);
    if (it == m_rows.end())
        return;
    QPointer<QWidget> row = it->second;
    m_rows.erase(it);
    if (!row)
        return;
    // The row may be asking for its own removal from one of its event handlers, so it is only
    // hidden now and deleted when control is back in the event loop.
    row->removeEventFilter(this);
    row->hide();
    row->deleteLater();
}

// At most one call is wanted at a time. relayout() clears the flag, so a queued call that finds
// its work already done by layoutNow() or a scroll does nothing.
void LazyListView::scheduleLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_layoutPending)
            relayout();
    }, Qt::QueuedConnection);
}

void LazyListView::layoutNow()
{
    relayout();
}

void LazyListView::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setRange(0, maxScrollOffset());
}

void LazyListView::relayout()
{
    // Building a row or moving the scroll bar can lead back here; the layout under way must not be
    // entered twice.
    if (m_inLayout)
        return;
    m_inLayout = true;
    m_layoutPending = false;

    const int w = viewport()->width();
    const int vh = viewport()->height();
    computeTops();
    int offset = verticalScrollBar()->value();
    // The row at the top of the viewport stays put while heights change and
    // rows come and go; a scroll of the user's picks a new one.
    int anchor = m_anchor;
    qint64 anchorDelta = m_anchorDelta;
    // An offset other than the one last laid out means the scroll bar was moved since, so the
    // anchor is taken afresh from what is now at the top.
    if (offset != m_laidOutOffset || anchor < 0 || anchor >= count()) {
        anchor = indexAt(offset);
        anchorDelta = anchor >= 0 ? offset - m_tops[size_t(anchor)] : 0;
    }

    int first = 0;
    int last = -1;
    // Measured heights shift the tops and so change which rows are near, hence several passes,
    // limited to six in case heights never settle. With 200 pixel estimates, a 600 pixel viewport,
    // a 400 pixel extent and offset 0, rows 0 to 5 are built first; if each measures 50, the
    // second pass reaches row 9.
    for (int pass = 0; pass < 6; ++pass) {
        computeTops();
        // The offset is derived from the anchor again in each pass. At offset 450 in row 2, whose
        // top is 400, the delta is 50; if a row above grows by 60, the top becomes 460 and the
        // offset 510.
        if (anchor >= 0 && anchor < count())
            offset = int(std::clamp<qint64>(m_tops[size_t(anchor)] + anchorDelta, 0, maxScrollOffset()));
        else
            offset = std::clamp(offset, 0, maxScrollOffset());
        if (count() == 0)
            break;
        first = indexAt(std::max(0, offset - m_cacheExtent));
        last = indexAt(offset + vh + m_cacheExtent);
        bool changed = false;
        for (int i = first; i <= last; ++i) {
            if (rowWidget(i) || !m_builder)
                continue;
            QWidget* row = m_builder(i);
            if (!row)
                continue;
            row->setParent(viewport());
            watchRow(row);
            m_rows[i] = row;
            Q_EMIT rowBuilt(i, row);
        }
        // Kept rows outside the range are measured too, since their heights count in the tops of
        // all rows below them.
        for (auto& [i, row] : m_rows) {
            if (!row)
                continue;
            const int h = measure(row);
            if (h != m_heights[size_t(i)]) {
                m_heights[size_t(i)] = h;
                changed = true;
            }
        }
        if (!changed)
            break;
        m_topsDirty = true;
    }

    // Rows far from the viewport go, with everything they hold.
    QList<int> far;
    // Collected first and released afterwards, because releaseRow() erases from the map being
    // walked. Entries whose widget was deleted elsewhere go as well.
    for (const auto& [i, row] : m_rows)
        if (!row || ((i < first || i > last) && !m_keepAlive.contains(i)))
            far.append(i);
    for (int i : far)
        releaseRow(i);

    // The range comes before the value, which the scroll bar would otherwise clamp to the old
    // range. m_inLayout is still set, so the resulting scrollContentsBy() does not start another
    // layout.
    updateScrollRange();
    verticalScrollBar()->setValue(offset);
    computeTops();
    for (auto& [i, row] : m_rows) {
        if (!row)
            continue;
        row->setGeometry(0, int(m_tops[size_t(i)] - offset), w, m_heights[size_t(i)]);
        if (!row->isVisible())
            row->show();
    }
    m_indicator->raise();
    m_anchor = indexAt(offset);
    m_anchorDelta = m_anchor >= 0 ? offset - m_tops[size_t(m_anchor)] : 0;
    m_laidOutOffset = offset;
    m_inLayout = false;

    // Emitted last, with the layout state complete and m_inLayout cleared, so a listener may
    // change the list or lay it out again.
    if (offset != m_lastReportedOffset) {
        m_lastReportedOffset = offset;
        m_lastReportedMax = maxScrollOffset();
        Q_EMIT scrolled(offset, m_lastReportedMax);
    }
}

void LazyListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void LazyListView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    scheduleLayout();
}

// Rows are not shifted by the distance: the layout places them from the new offset and builds
// those that came near.
void LazyListView::scrollContentsBy(int, int)
{
    if (!m_inLayout)
        relayout();
}

// Filters the widget and every widget below it, so a drag can be noticed wherever in the row it
// starts.
void LazyListView::watchRow(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watchRow(child);
}

bool LazyListView::eventFilter(QObject* watched, QEvent* event)
{
    const bool row = watched->isWidgetType() && static_cast<QWidget*>(watched)->parentWidget() == viewport();
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // Only a row itself, a direct child of the viewport, brings a new layout. Requests caused
        // by the layout's own work are dropped.
        if (row && !m_inLayout)
            scheduleLayout();
        break;
    case QEvent::ChildAdded:
        // Watching the new child also brings its own ChildAdded events here, so widgets nested
        // later are covered too.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            watchRow(child);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (watched->isWidgetType() && pullMouse(static_cast<QMouseEvent*>(event), static_cast<QWidget*>(watched)))
            return true;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// A press arms the pull only at the top of the list. It turns into a pull once the mouse has gone
// down by the drag distance and no farther sideways than down; a press on the bare viewport needs
// no such distance.
bool LazyListView::pullMouse(QMouseEvent* event, QWidget* target)
{
    if (m_cancelling)
        return false;   // the pressed widget's cancelling release goes through
    const QPointF pos = event->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // An ignored press comes up through the parents: the first one counts.
        if (event->button() != Qt::LeftButton || (m_pressed && pos == m_pressPos))
            return false;
        m_pressed = m_refreshEnabled && scrollOffset() == 0;
        m_pulling = false;
        m_pressPos = pos;
        m_pressTarget = target;
        if (m_pressed && target == viewport())
            return true;   // nothing under the press takes it: the pull owns it
        return false;
    case QEvent::MouseMove: {
        if (!m_pressed)
            return false;
        if (!(event->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (a pager took the drag): no pull is under way.
            m_pressed = false;
            m_pulling = false;
            setPull(0);
            return false;
        }
        const QPointF d = pos - m_pressPos;
        if (!m_pulling) {
            if (m_pressTarget != viewport()
                && (d.y() < QApplication::startDragDistance() || std::abs(d.x()) > d.y()))
                return false;
            m_pulling = true;
            if (m_pressTarget && m_pressTarget != viewport()) {
                // The pressed widget keeps no pressed state and sees no click.
                m_cancelling = true;
                QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                                   Qt::LeftButton, Qt::NoButton, event->modifiers());
                // sendEvent() delivers at once and passes through eventFilter() again;
                // m_cancelling makes this method let that release reach the widget.
                QApplication::sendEvent(m_pressTarget, &cancel);
                m_cancelling = false;
            }
        }
        // The pull is half the drag, so the threshold of 80 takes 160 pixels of mouse movement.
        // Moving back above the press brings it to 0 without ending the pull.
        setPull(d.y() > 0 ? int(d.y()) / 2 : 0);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed || event->button() != Qt::LeftButton)
            return false;
        m_pressed = false;
        if (!std::exchange(m_pulling, false)) {
            // A press on the bare viewport that never moved.
            return target == viewport();
        }
        finishPull();
        return true;
    }
    default:
        return false;
    }
}

void LazyListView::setPull(int pixels)
{
    m_pull = std::max(0, pixels);
    if (m_pull == 0) {
        m_indicator->hide();
        return;
    }
    const QSize s = m_indicator->sizeHint();
    m_indicator->resize(s);
    // The indicator's lower edge follows the pull down to the threshold, and its top stays at
    // least 4 pixels down. For one 28 pixels high, a pull of 20 gives 4, 60 gives 32, and 80 or
    // more gives 52.
    const int y = std::min(m_pull, m_pullThreshold) - s.height();
    m_indicator->move((viewport()->width() - s.width()) / 2, std::max(4, y));
    m_indicator->show();
    m_indicator->raise();
}

void LazyListView::finishPull()
{
    // Read before setPull() clears the distance. A pull of exactly the threshold counts.
    const bool reached = m_pull >= m_pullThreshold;
    setPull(0);
    if (reached)
        Q_EMIT refreshRequested();
}

void LazyListView::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    const bool vertical = std::abs(d.y()) >= std::abs(d.x());
    if (vertical && d.y() > 0 && m_refreshEnabled && scrollOffset() == 0) {
        // Past the top: the wheel pulls. The pull fires once it is far enough.
        if (m_pull >= 0 && !m_wheelPullEnd.property("spent").toBool()) {
            setPull(m_pull + d.y() / 2);
            if (m_pull >= m_pullThreshold) {
                finishPull();
                m_wheelPullEnd.setProperty("spent", true);
            }
        }
        m_wheelPullEnd.start();
        event->accept();
        return;
    }
    m_wheelPullEnd.setProperty("spent", false);
    if (vertical && d.y() < 0 && scrollOffset() >= maxScrollOffset()) {
        // Turning on at the end still tells the listeners the end was reached.
        event->accept();
        Q_EMIT scrolled(scrollOffset(), maxScrollOffset());
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

bool LazyListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Events that go to the viewport itself arrive here, those of the row widgets through
        // eventFilter().
        if (pullMouse(static_cast<QMouseEvent*>(event), viewport()))
            return true;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace toolkit
