/*
 * Loads an edition's posts page by page and shows them in a lazily built list. loadPosts() and
 * loadMorePosts() turn loading on and spawn PageLoad::run(), which stores the answer in m_posts,
 * moves the cursor m_lastDocument and has the rows shown. While a request runs the list has one
 * extra row at its end for the spinner. refresh() raises m_generation, and a request that carries
 * an older number changes nothing when it comes back.
 */
#include "screens/feed/infinite_scroll_list_view.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/feed/feed_parts.h"
#include "services/feed_service.h"
#include "toolkit/lazy_list_view.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"
#include "utils/utils.h"
#include "widgets/post_card.h"
#include "widgets/post_card_list.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// One reader serves all lists of this kind. While it is empty, pages come from the store.
InfiniteScrollListView::PageReader& pageReader()
{
    static InfiniteScrollListView::PageReader reader;
    return reader;
}

} // namespace

// One page request, owned by no widget: it finds its list again through a
// guard when the answer comes, and drops the answer when a refresh came first.
struct PageLoad {
    // The arguments are taken by value, so they live in the coroutine while it waits, even if the
    // list is deleted meanwhile.
    static QCoro::Task<> run(QPointer<InfiniteScrollListView> self, cloud::Query query, bool more, quint64 generation)
    {
        QCoro::Task<feed_parts::PageRead> reading = feed_parts::tryReadPage(pageReader(), query);
        const feed_parts::PageRead read = co_await std::move(reading);
        const cloud::QuerySnapshot& page = read.page;
        const std::optional<QString>& failure = read.failure;
        // The list may have been deleted during the wait, so this test comes before any use of it.
        if (!self)
            co_return;
        // m_loading is left alone here: it now belongs to the request the refresh started.
        if (generation != self->m_generation) {
            Q_EMIT self->pageFinished();
            co_return;
        }
        if (failure) {
            toolkit::showSnackBar(self, *failure);
            self->setLoading(false);
            Q_EMIT self->pageFinished();
            co_return;
        }
        // Taken before the new posts go in: with 5 posts shown and 5 arriving, showRows() rebuilds
        // from row 5, which held the spinner.
        const int old = int(self->m_posts.size());
        // An empty later page means the end was reached; dropping the cursor makes loadMorePosts()
        // stop asking.
        if (!page.isEmpty())
            self->m_lastDocument = page.docs().last();
        else if (more)
            self->m_lastDocument.reset();
        if (!more)
            self->m_posts.clear();
        for (const cloud::DocumentSnapshot& doc : page.docs())
            self->m_posts.append(doc.data());
        // Set directly, not through setLoading(), because showRows() brings the count and the rows
        // up to date for the posts and the spinner together.
        self->m_loading = false;
        self->showRows(!more, old);
        Q_EMIT self->pageFinished();
    }
};

void InfiniteScrollListView::setPageReader(PageReader reader)
{
    pageReader() = std::move(reader);
}

InfiniteScrollListView::InfiniteScrollListView(QString countryCode, QWidget* parent)
    : QWidget(parent)
    , m_countryCode(std::move(countryCode))
    , m_list(new toolkit::LazyListView)
{
    setObjectName(QStringLiteral("InfiniteScrollListView") + m_countryCode);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    m_list->setEstimatedRowHeight(500);
    m_list->setCacheExtent(600);
    m_list->setBuilder([this](int index) { return buildRow(index); });
    connect(m_list, &toolkit::LazyListView::refreshRequested, this, &InfiniteScrollListView::refresh);

    m_currentUserUID = signedInUidOrEmpty();
    // The first page loads once the subclass is complete.
    QPointer<InfiniteScrollListView> self(this);
    // Queued, so it runs from the event loop after construction. Scrolling is connected only once
    // the first request has been started.
    QMetaObject::invokeMethod(this, [self] {
        if (!self)
            return;
        self->loadPosts();
        connect(self->m_list, &toolkit::LazyListView::scrolled, self, &InfiniteScrollListView::onScroll);
    }, Qt::QueuedConnection);
}

void InfiniteScrollListView::setHeader(QWidget* header)
{
    m_header = header;
    // The cast holds because the constructor installs a QVBoxLayout. Index 0 puts the header above
    // the list.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, header, 0, Qt::AlignHCenter);
}

cloud::Query InfiniteScrollListView::query() const
{
    return feed_service::latestPosts(m_countryCode, m_pageSize);
}

int InfiniteScrollListView::rowCount() const
{
    // The spinner takes the index after the last post: 5 posts while loading make 6 rows, and row
    // 5 is the spinner.
    return int(m_posts.size()) + (m_loading ? 1 : 0);
}

void InfiniteScrollListView::setLoading(bool loading)
{
    // The old count is kept so that the loop covers the spinner's row both when it appears and
    // when it goes. Rows of posts are not touched.
    const int before = rowCount();
    m_loading = loading;
    m_list->setCount(rowCount());
    for (int i = int(m_posts.size()); i < std::max(before, rowCount()); ++i)
        m_list->rebuildRow(i);
}

void InfiniteScrollListView::showRows(bool replaced, int oldPostCount)
{
    m_list->setCount(rowCount());
    // A replaced list needs every row built anew; an extended one keeps its earlier cards and
    // rebuilds only from the old end.
    if (replaced) {
        m_list->reset();
        return;
    }
    for (int i = oldPostCount; i < rowCount(); ++i)
        m_list->rebuildRow(i);
}

void InfiniteScrollListView::applyMargins(QWidget* row) const
{
    const int width = window() ? window()->width() : this->width();
    if (width > 600) {
        // For a window 1000 pixels wide this gives 300 on each side and leaves 400 for the card.
        const int side = int(width * 0.3);
        row->layout()->setContentsMargins(side, 15, side, 15);
    } else {
        row->layout()->setContentsMargins(0, 0, 0, 0);
    }
}

void InfiniteScrollListView::updateMargins()
{
    const int width = window() ? window()->width() : this->width();
    // A resize that changes only the height stops here. m_shownWidth starts at -1, so the first
    // call goes through.
    if (width == m_shownWidth)
        return;
    m_shownWidth = width;
    for (int i : m_list->builtRows())
        if (QWidget* row = m_list->rowWidget(i); row && row->layout())
            applyMargins(row);
}

void InfiniteScrollListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMargins();
}

QWidget* InfiniteScrollListView::buildRow(int index)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // An index past the posts is the spinner's row, as counted by rowCount().
    if (index >= m_posts.size()) {
        row->setObjectName(QStringLiteral("loadingRow"));
        layout->setContentsMargins(0, 12, 0, 12);
        layout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
        return row;
    }
    row->setObjectName(QStringLiteral("postRow"));
    auto* card = new PostCard(m_posts[index], m_currentUserUID, m_countryCode, session().following());
    layout->addWidget(card);
    applyMargins(row);
    keepPostsInStep(card, this, &m_posts, m_list);
    return row;
}

// Replaces what is shown once the page arrives. It does not look at m_loading, so a caller that
// may overlap another request has to go through refresh().
void InfiniteScrollListView::loadPosts()
{
    setLoading(true);
    velnor::spawn(PageLoad::run(QPointer<InfiniteScrollListView>(this), query(), false, m_generation),
                  QStringLiteral("Error loading posts"));
}

void InfiniteScrollListView::loadMorePosts()
{
    // There is no cursor before the first page has arrived or after an empty page; in both cases
    // there is nothing to continue from.
    if (!m_lastDocument || m_loading)
        return;
    setLoading(true);
    velnor::spawn(PageLoad::run(QPointer<InfiniteScrollListView>(this), query().startAfter(*m_lastDocument), true,
                                m_generation),
                  QStringLiteral("Error loading posts"));
}

void InfiniteScrollListView::onScroll()
{
    if (m_loading)
        return;
    // With a largest offset of 3000, loading starts from 2800 on.
    if (m_list->scrollOffset() >= m_list->maxScrollOffset() - 200)
        loadMorePosts();
}

void InfiniteScrollListView::refresh()
{
    // Pages still under way belong to the list before the refresh.
    ++m_generation;
    // The new generation must be in place before loadPosts() below, which hands the number to its
    // request.
    m_posts.clear();
    m_lastDocument.reset();
    m_loading = false;
    m_list->setCount(0);
    loadPosts();
}

InfiniteScrollListViewMA::InfiniteScrollListViewMA(QWidget* parent)
    : InfiniteScrollListView(QStringLiteral("MA"), parent)
{
}

InfiniteScrollListViewFR::InfiniteScrollListViewFR(QWidget* parent)
    : InfiniteScrollListView(QStringLiteral("FR"), parent)
{
    initBannerAd();
}

// Nothing is requested: the error is made here only for its log line, and no header is put above
// the list.
void InfiniteScrollListViewFR::initBannerAd()
{
    // The mobile-ads client has no implementation on the desktop: the banner
    // fails to load and the list stays without it.
    const cloud::Error failure(QStringLiteral("ads/unavailable"),
                               QStringLiteral("Mobile ads are not available on this platform."));
    velnor::logLine(QStringLiteral("Banner Ad failed to load: ") + failure.text());
    m_bannerLoaded = false;
}
