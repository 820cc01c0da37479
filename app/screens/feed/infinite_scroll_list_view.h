#pragma once
// The post lists of the Moroccan and French feeds: the edition's posts, newest
// first, five at a time; the next five load when the user comes within 200
// pixels of the end; pulling the list down loads it anew. Each post is a
// PostCard; wider than 600 pixels the cards keep 30 % of the window's width
// free on each side.
//
// A refresh makes every page request still under way stale: what such a
// request brings is dropped, so the list never mixes pages from before and
// after the refresh.
#include "cloud/firestore/firestore.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace toolkit {
class LazyListView;
}

class InfiniteScrollListView : public QWidget {
    Q_OBJECT
public:
    // How a page is read; tests put their own reader in to hold or fail pages.
    using PageReader = std::function<QCoro::Task<cloud::QuerySnapshot>(cloud::Query)>;

    explicit InfiniteScrollListView(QString countryCode, QWidget* parent = nullptr);

    static void setPageReader(PageReader reader);

    QString countryCode() const { return m_countryCode; }
    bool isLoading() const { return m_loading; }
    bool hasCursor() const { return m_lastDocument.has_value(); }
    const QList<cloud::ValueMap>& posts() const { return m_posts; }
    QString currentUserUID() const { return m_currentUserUID; }
    toolkit::LazyListView* list() const { return m_list; }
    int pageSize() const { return m_pageSize; }
    // The widget above the list (the French banner), or nullptr.
    QWidget* header() const { return m_header; }

    void loadPosts();
    void loadMorePosts();
    void onScroll();
    void refresh();

Q_SIGNALS:
    // A page request ended (stored, failed or dropped as stale).
    void pageFinished();

protected:
    void setHeader(QWidget* header);
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct PageLoad;
    cloud::Query query() const;
    QWidget* buildRow(int index);
    void setLoading(bool loading);
    void showRows(bool replaced, int oldPostCount);
    void applyMargins(QWidget* row) const;
    void updateMargins();
    int rowCount() const;
    QCoro::Task<> runPage(bool more);

    QString m_countryCode;
    QString m_currentUserUID;
    bool m_loading = false;
    const int m_pageSize = 5;
    QList<cloud::ValueMap> m_posts;
    std::optional<cloud::DocumentSnapshot> m_lastDocument;
    quint64 m_generation = 0;
    int m_shownWidth = -1;
    toolkit::LazyListView* m_list;
    QWidget* m_header = nullptr;
};

class InfiniteScrollListViewMA : public InfiniteScrollListView {
    Q_OBJECT
public:
    explicit InfiniteScrollListViewMA(QWidget* parent = nullptr);
};

class InfiniteScrollListViewFR : public InfiniteScrollListView {
    Q_OBJECT
public:
    explicit InfiniteScrollListViewFR(QWidget* parent = nullptr);

    bool bannerLoaded() const { return m_bannerLoaded; }

private:
    void initBannerAd();
    bool m_bannerLoaded = false;
};
