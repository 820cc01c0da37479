#pragma once
// A scrolling list of post cards built only near the viewport, for the pages
// that list posts outside the feeds (saved posts, an author's posts, search).
// Likes and saves made on a card stay in the list's data; a card whose post
// was deleted leaves the list.
#include "cloud/core/value.h"

#include <QStringList>
#include <QWidget>
#include <optional>

namespace toolkit {
class LazyListView;
}
class PostCard;

class PostCardList : public QWidget {
    Q_OBJECT
public:
    PostCardList(QString viewerUid, QString countryCode, QWidget* parent = nullptr);

    void setPosts(QList<cloud::ValueMap> posts);
    void appendPosts(const QList<cloud::ValueMap>& posts);
    const QList<cloud::ValueMap>& posts() const { return m_posts; }
    // The followed uids the cards get; the session's list when not given.
    void setFollowing(QStringList following) { m_following = std::move(following); }
    // Space above and below each card.
    void setCardSpacing(int pixels) { m_spacing = pixels; }
    // One more row after the cards with a centred progress indicator.
    void setTrailingProgress(bool on);
    bool hasTrailingProgress() const { return m_progress; }
    toolkit::LazyListView* list() const { return m_list; }

private:
    QWidget* buildRow(int index);
    int rowCount() const { return int(m_posts.size()) + (m_progress ? 1 : 0); }

    QString m_viewerUid;
    QString m_countryCode;
    QList<cloud::ValueMap> m_posts;
    std::optional<QStringList> m_following;
    int m_spacing = 0;
    bool m_progress = false;
    toolkit::LazyListView* m_list;
};

// Keeps `posts`, shown one a row in `list`, in step with `card`: a like or save
// made on the card replaces its post there, and a deleted post leaves both.
// `owner` holds `posts` and `list`; nothing happens once it is gone.
void keepPostsInStep(PostCard* card, QWidget* owner, QList<cloud::ValueMap>* posts, toolkit::LazyListView* list);
