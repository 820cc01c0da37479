#pragma once
// Loads the rooms of a list page by page (7 a page, fewest pending requests
// first) with one-time reads of the edition's room collection:
// - one request at a time: asking again while a page is on its way does nothing;
// - a new filter starts over, and a page of an older filter is dropped;
// - a room that arrives twice (a counter moved between two pages) is listed once;
// - a failed first page is reported (failed()) until retry() or a new filter.
#include "cloud/firestore/snapshots.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class RoomPager : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        MyRooms,   // rooms whose members hold the uid; pages go on until one comes back empty
        Discover,  // every room (or those the uid asked to join); more only after a full page
    };
    static constexpr int kPageSize = 7;

    RoomPager(QString uid, QString countryCode, Kind kind, QObject* parent = nullptr);

    // Starts over with the first page; pendingOnly (Discover) keeps to the
    // rooms the user has a pending request for.
    void start(bool pendingOnly = false);
    void retry() { start(m_pendingOnly); }
    // Asks for the next page when there is one and nothing is on its way.
    void loadMore();

    const QList<cloud::DocumentSnapshot>& docs() const { return m_docs; }
    bool loading() const { return m_loading; }        // the first page is on its way
    bool hasMore() const { return m_hasMore; }
    bool failed() const { return m_failed; }          // the first page failed
    bool busy() const { return m_busy; }              // a page is on its way
    int requests() const { return m_requests; }       // pages asked for so far (tests)

Q_SIGNALS:
    void changed();

private:
    cloud::Query query() const;
    QCoro::Task<> fetch(quint64 generation, std::optional<cloud::DocumentSnapshot> after);

    QString m_uid;
    QString m_countryCode;
    Kind m_kind;
    bool m_pendingOnly = false;
    quint64 m_generation = 0;
    QList<cloud::DocumentSnapshot> m_docs;
    bool m_loading = true;
    bool m_hasMore = false;
    bool m_failed = false;
    bool m_busy = false;
    int m_requests = 0;
};
