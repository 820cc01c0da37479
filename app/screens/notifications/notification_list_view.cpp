/*
 * Keeps one row per readable document in a vertical layout, followed by the loading row and a
 * stretch. Scrolling, resizing, showing and changes of rows all lead to checkRows, which resets
 * rows far from view and calls the load callback when the loading row appears. The owner answers
 * that call with append, which adds the rows and arms the check again.
 */
#include "screens/notifications/notification_list_view.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/notifications/notification_widget.h"

#include "toolkit/progress_indicator.h"
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How far beyond the visible part of the list rows are kept as they are.
constexpr int kCacheExtent = 250;

QWidget* makeLoadingRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("notificationsLoadingRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->addWidget(new toolkit::CircularProgressIndicator(row), 0, Qt::AlignCenter);
    return row;
}

} // namespace

NotificationListView::NotificationListView(QList<cloud::DocumentSnapshot> docs, std::function<void()> loadMore,
                                           QString countryCode, QString language, QWidget* parent)
    : QScrollArea(parent)
    , m_loadMore(std::move(loadMore))
    , m_countryCode(std::move(countryCode))
    , m_language(std::move(language))
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("NotificationListView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The loading row must exist before any document row is added, since addRow inserts in front
    // of it.
    m_loadingRow = makeLoadingRow(m_content);
    m_layout->addWidget(m_loadingRow);
    // The stretch takes up spare height, so a few rows stay together at the top.
    m_layout->addStretch(1);
    setWidget(m_content);
    for (const cloud::DocumentSnapshot& doc : docs)
        addRow(doc);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &NotificationListView::checkRows);
}

void NotificationListView::append(const QList<cloud::DocumentSnapshot>& docs, bool more)
{
    for (const cloud::DocumentSnapshot& doc : docs)
        addRow(doc);
    // The last row is built anew after every completed load.
    m_loadingRowWasVisible = false;
    setHasMore(more);
}

void NotificationListView::setHasMore(bool more)
{
    m_loadingRow->setVisible(more);
    // Let the layout place the new rows before looking at what is in view.
    QTimer::singleShot(0, this, &NotificationListView::checkRows);
}

QList<NotificationWidget*> NotificationListView::rows() const
{
    return m_content->findChildren<NotificationWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void NotificationListView::addRow(const cloud::DocumentSnapshot& doc)
{
    // A document that cannot be read is logged and gets no row, and the others still appear. There
    // can therefore be fewer rows than documents.
    try {
        auto* row = new NotificationWidget(NotificationItem::fromDocument(doc), m_countryCode, m_language, m_content);
        m_layout->insertWidget(m_layout->indexOf(m_loadingRow), row);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error reading notification: ") + velnor::currentExceptionText());
    }
}

void NotificationListView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    checkRows();
}

void NotificationListView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Checks made while hidden return at once, so one is needed after showing, put off until the
    // layout has settled.
    QTimer::singleShot(0, this, &NotificationListView::checkRows);
}

void NotificationListView::checkRows()
{
    if (!isVisible())
        return;
    const int top = verticalScrollBar()->value();
    const QRect visible(0, top, viewport()->width(), viewport()->height());
    // Scrolled to 500 in a viewport 600 high, visible covers 500 to 1099 and kept 250 to 1349; a
    // row starting at 1350 is rebuilt.
    const QRect kept = visible.adjusted(0, -kCacheExtent, 0, kCacheExtent);
    for (NotificationWidget* row : rows())
        if (!row->geometry().intersects(kept))
            row->rebuild();

    // isVisibleTo leaves out a loading row that setHasMore has hidden, whose old geometry could
    // still lie in view.
    const bool loadingRowVisible = m_loadingRow->isVisibleTo(m_content) && m_loadingRow->geometry().intersects(visible);
    // Only the change from out of view to in view asks for a page, so small scrolls with the row
    // in sight do not repeat the request. After a failed load append is not called, and the row
    // has to leave the view and return to ask again.
    if (loadingRowVisible && !m_loadingRowWasVisible && m_loadMore)
        m_loadMore();
    m_loadingRowWasVisible = loadingRowVisible;
}
