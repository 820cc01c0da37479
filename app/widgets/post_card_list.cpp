/*
 * Builds rows of post cards on demand and keeps m_posts as the data they are rebuilt from. The
 * constructor hands buildRow to the lazy list; setPosts, appendPosts and setTrailingProgress
 * change the data first, then the row count, then the rows concerned. Cards report back through
 * keepPostsInStep, which stores changed posts and takes deleted ones out of data and view.
 */
#include "widgets/post_card_list.h"

#include "toolkit/lazy_list_view.h"
#include "toolkit/progress_indicator.h"
#include "utils/session.h"
#include "widgets/post_card.h"

#include <QPointer>
#include <QVBoxLayout>

PostCardList::PostCardList(QString viewerUid, QString countryCode, QWidget* parent)
    : QWidget(parent)
    , m_viewerUid(std::move(viewerUid))
    , m_countryCode(std::move(countryCode))
    , m_list(new toolkit::LazyListView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setRefreshEnabled(false);
    m_list->setEstimatedRowHeight(500);
    m_list->setCacheExtent(600);
    m_list->setBuilder([this](int index) { return buildRow(index); });
}

void PostCardList::setPosts(QList<cloud::ValueMap> posts)
{
    m_posts = std::move(posts);
    m_list->setCount(rowCount());
    m_list->reset();
}

void PostCardList::appendPosts(const QList<cloud::ValueMap>& posts)
{
    const int old = int(m_posts.size());
    m_posts.append(posts);
    m_list->setCount(rowCount());
    // Starts at the old size because that row may have shown the progress indicator: with 10 posts
    // and progress on, adding 5 turns row 10 into a card and makes row 15 the indicator.
    for (int i = old; i < rowCount(); ++i)
        m_list->rebuildRow(i);
}

void PostCardList::setTrailingProgress(bool on)
{
    if (on == m_progress)
        return;
    m_progress = on;
    m_list->setCount(rowCount());
    m_list->rebuildRow(int(m_posts.size()));
}

QWidget* PostCardList::buildRow(int index)
{
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    // An index past the posts is the trailing progress row, so m_posts must not be read for it.
    if (index >= m_posts.size()) {
        row->setObjectName(QStringLiteral("loadingRow"));
        layout->setContentsMargins(0, 12, 0, 12);
        layout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
        return row;
    }
    row->setObjectName(QStringLiteral("postRow"));
    layout->setContentsMargins(0, m_spacing, 0, m_spacing);
    auto* card = new PostCard(m_posts[index], m_viewerUid, m_countryCode, m_following.value_or(session().following()));
    layout->addWidget(card);
    keepPostsInStep(card, this, &m_posts, m_list);
    return row;
}

void keepPostsInStep(PostCard* card, QWidget* owner, QList<cloud::ValueMap>* posts, toolkit::LazyListView* list)
{
    // Posts are found by id, not by row, because indices shift when an earlier post is removed.
    const QString postId = card->postId();
    QPointer<QWidget> self(owner);
    QObject::connect(card, &PostCard::postChanged, owner, [self, posts, postId](const cloud::ValueMap& post) {
        if (!self)
            return;
        for (cloud::ValueMap& p : *posts)
            if (postText(p, QStringLiteral("postId")) == postId)
                p = post;
    });
    QObject::connect(card, &PostCard::removed, owner, [self, posts, list, postId] {
        if (!self)
            return;
        for (int i = 0; i < posts->size(); ++i) {
            if (postText((*posts)[i], QStringLiteral("postId")) == postId) {
                posts->removeAt(i);
                // The same index serves both, as row i shows post i.
                list->removeRow(i);
                return;
            }
        }
    });
}
