#pragma once
// The notifications addressed to one user, newest first, ten at a time. The
// first page loads when the list is created; the next one when the list's last
// row comes into view. One request runs at a time, and once a page comes back
// short no further page is asked for. A first page that cannot be read shows
// the failure's message and a button to try again.
#include "cloud/firestore/snapshots.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class NotificationListView;
class QStackedLayout;

class NotificationList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    // How a page is read: the query's get() unless another reader is set (tests
    // use a slower one to see what happens while a page is on its way).
    using PageReader = std::function<QCoro::Task<cloud::QuerySnapshot>(cloud::Query)>;
    static void setPageReader(PageReader reader);

    NotificationList(QString uid, QString countryCode, QString language, QWidget* parent = nullptr);

    const QList<cloud::DocumentSnapshot>& docs() const { return _docs; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool reachedEnd() const { return m_reachedEnd; }
    NotificationListView* listView() const { return m_view; }

    // Starts the next page unless one is running or the end was reached.
    void loadMoreNotifications();

private:
    static QCoro::Task<> _loadNotifications(QPointer<NotificationList> self);
    static QCoro::Task<> _loadMoreNotifications(QPointer<NotificationList> self);
    cloud::Query query() const;
    static QCoro::Task<cloud::QuerySnapshot> readPage(cloud::Query query);
    void showContent();
    // The first page failed: its message and a button that asks again.
    void showFailure(const QString& message);

    QString m_uid;
    QString m_countryCode;
    QString m_language;
    QList<cloud::DocumentSnapshot> _docs;
    bool m_isLoading = true;
    bool m_loadingMore = false;
    bool m_reachedEnd = false;
    QStackedLayout* m_stack;
    NotificationListView* m_view = nullptr;
};
