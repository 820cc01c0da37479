/*
 * Turns a submitted text into a chain of page reads, with at most one running at a time. submit
 * clears the list and raises the generation; searchPosts starts a read, or parks the text while
 * one is running; SearchRead::run brings the answer back to the screen. An answer whose generation
 * is out of date is dropped and the parked text read instead. Otherwise the posts are appended and
 * the last document marks where the next page starts.
 */
#include "screens/feed/search_posts_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "cloud/app.h"
#include "screens/feed/feed_parts.h"
#include "services/post_search_service.h"
#include "toolkit/lazy_list_view.h"
#include "widgets/post_card_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>

namespace {

// One reader shared by all search screens and looked up at each read, so setPageReader also
// affects screens that are already open.
SearchPostsScreen::PageReader& searchPageReader()
{
    static SearchPostsScreen::PageReader reader;
    return reader;
}

} // namespace

struct SearchRead {
    // The parameters are taken by value because the coroutine's frame must own them across the
    // wait; the QPointer tells whether the screen still exists afterwards.
    static QCoro::Task<> run(QPointer<SearchPostsScreen> screen, cloud::Query query, quint64 generation)
    {
        QCoro::Task<feed_parts::PageRead> reading = feed_parts::tryReadPage(searchPageReader(), query);
        const feed_parts::PageRead read = co_await std::move(reading);
        const cloud::QuerySnapshot& page = read.page;
        const std::optional<QString>& failure = read.failure;
        if (!screen)
            co_return;
        // Cleared before the generation check, since searchPosts would otherwise park the next
        // text again instead of reading it. Example: "a" is being read as generation 1, then "b"
        // and "c" are submitted; the answer finds 1 against 3, is dropped, and only "c" is read.
        screen->m_loading = false;
        if (generation != screen->m_generation) {
            // A newer search was submitted meanwhile: its text is read now.
            if (std::optional<QString> next = std::exchange(screen->m_pending, std::nullopt))
                screen->searchPosts(*next, true);
            else
                screen->redraw();
            co_return;
        }
        // A failure leaves m_more and m_lastDocument alone, so scrolling to the end of a filled
        // list asks for the same page again.
        if (failure) {
            velnor::logLine(QStringLiteral("Error fetching posts: ") + *failure);
        } else if (!page.isEmpty()) {
            screen->m_lastDocument = page.docs().last();
            QList<cloud::ValueMap> posts;
            for (const cloud::DocumentSnapshot& doc : page.docs())
                posts.append(doc.data());
            screen->m_results->appendPosts(posts);
            // Only a full page suggests that more follow. With 20 matches the reads give 15 and 5
            // and stop there; with 30 they give 15, 15 and an empty page, which ends the paging
            // below.
            screen->m_more = page.size() == screen->m_pageSize;
        } else {
            screen->m_more = false;
        }
        screen->redraw();
        Q_EMIT screen->searchFinished();
    }
};

void SearchPostsScreen::setPageReader(PageReader reader)
{
    searchPageReader() = std::move(reader);
}

// The card list gets m_uid because uid has already been moved from; this relies on m_uid being
// declared before m_results.
SearchPostsScreen::SearchPostsScreen(QString uid, QString countryCode, QStringList following, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_following(std::move(following))
    , m_field(new QLineEdit)
    , m_results(new PostCardList(m_uid, QStringLiteral("DZ")))
    , m_empty(new QLabel)
{
    setObjectName(QStringLiteral("SearchPostsScreen"));
    m_results->setFollowing(m_following);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("Search posts..."));
    appBar()->setTitleWidget(m_field);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(m_field->text()); });

    m_empty->setObjectName(QStringLiteral("noPosts"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setText(QStringLiteral("No posts found."));
    m_empty->setAlignment(Qt::AlignCenter);
    auto* body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_results);
    setBody(body);
    connect(m_results->list(), &toolkit::LazyListView::scrolled, this, &SearchPostsScreen::onScrolled);
    // Needs m_stack, so it comes last. Nothing is loading yet, so the empty text shows first.
    redraw();
}

bool SearchPostsScreen::showsList() const
{
    return m_stack->currentWidget() == m_results;
}

// A running read counts as a list, so that the progress row has a place to appear before the first
// post arrives.
void SearchPostsScreen::redraw()
{
    const bool list = !m_results->posts().isEmpty() || m_loading;
    m_stack->setCurrentWidget(list ? static_cast<QWidget*>(m_results) : m_empty);
    m_results->setTrailingProgress(list && m_more);
}

void SearchPostsScreen::submit(const QString& text)
{
    // Raised before searchPosts, so the new read carries the new number and a running one becomes
    // out of date.
    ++m_generation;
    m_query = text;
    m_results->setPosts({});
    m_lastDocument.reset();
    m_more = true;
    // Needed when a read is already running: searchPosts then returns early, without drawing the
    // cleared list.
    redraw();
    searchPosts(text, true);
}

void SearchPostsScreen::searchPosts(QString text, bool isInitial)
{
    if (m_loading) {
        if (isInitial)
            m_pending = text;
        return;
    }
    m_loading = true;
    redraw();
    cloud::Query query = post_search_service::postsStartingWith(text, m_pageSize);
    // The store keeps the last start bound: after the last document read.
    if (!isInitial && m_lastDocument)
        query = query.startAfter(*m_lastDocument);
    velnor::spawn(SearchRead::run(QPointer<SearchPostsScreen>(this), query, m_generation),
                  QStringLiteral("Error fetching posts"));
}

void SearchPostsScreen::onScrolled(int offset, int maxOffset)
{
    // The check for posts keeps a scroll on an empty list from starting a first page: m_more is
    // true even before anything was submitted.
    if (offset == maxOffset && !m_loading && m_more && !m_results->posts().isEmpty())
        searchPosts(m_query, false);
}
