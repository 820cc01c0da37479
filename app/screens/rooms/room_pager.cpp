/*
 * Reads a room list page by page, using the last document held as the cursor for the next read.
 * start() and loadMore() set the flags and spawn fetch(), which fills m_docs after the await and
 * emits changed(). m_generation ties each read to the start() it belongs to.
 */
#include "screens/rooms/room_pager.h"

#include "common/log.h"
#include "common/spawn.h"
#include "services/study_room_service.h"

#include <QPointer>
#include <QSet>

RoomPager::RoomPager(QString uid, QString countryCode, Kind kind, QObject* parent)
    : QObject(parent), m_uid(std::move(uid)), m_countryCode(std::move(countryCode)), m_kind(kind)
{
}

cloud::Query RoomPager::query() const
{
    const RoomSet set = m_kind == Kind::MyRooms ? RoomSet::Member : m_pendingOnly ? RoomSet::Requested : RoomSet::All;
    return StudyRoomService(m_uid, m_countryCode).roomPage(set, kPageSize);
}

void RoomPager::start(bool pendingOnly)
{
    m_pendingOnly = pendingOnly;
    // Makes reads still under way stale. m_docs is kept, so the old rooms stay listed until the
    // first new page arrives.
    ++m_generation;
    m_loading = true;
    m_failed = false;
    m_hasMore = false;
    m_busy = true;
    ++m_requests;
    Q_EMIT changed();
    velnor::spawn(fetch(m_generation, std::nullopt), QStringLiteral("Error loading rooms"));
}

void RoomPager::loadMore()
{
    if (m_busy || m_loading || !m_hasMore || m_docs.isEmpty())
        return;
    m_busy = true;
    ++m_requests;
    velnor::spawn(fetch(m_generation, m_docs.last()), QStringLiteral("Error loading more rooms"));
}

QCoro::Task<> RoomPager::fetch(quint64 generation, std::optional<cloud::DocumentSnapshot> after)
{
    // The pager may be destroyed during the await; until self is checked below, no member may be
    // touched after it.
    QPointer<RoomPager> self(this);
    const bool first = !after.has_value();
    QList<cloud::DocumentSnapshot> page;
    bool ok = true;
    try {
        const cloud::Query q = after ? query().startAfter(*after) : query();
        const cloud::QuerySnapshot snap = co_await q.get();
        page = snap.docs();
    } catch (const std::exception&) {
        ok = false;
        velnor::logLine((first ? QStringLiteral("Error loading rooms: ") : QStringLiteral("Error loading more rooms: "))
                        + velnor::currentExceptionText());
    }
    // A stale read must also leave m_busy alone, since that now belongs to the newer request.
    if (!self || generation != m_generation)
        co_return; // gone, or a newer filter took over
    m_busy = false;
    if (!ok) {
        if (first) {
            m_failed = true;
            m_loading = false;
        }
        // After a failed later page m_hasMore is still true, so loadMore() can ask again from the
        // same cursor.
        Q_EMIT changed();
        co_return;
    }
    if (first) {
        m_docs.clear();
        m_loading = false;
    }
    QSet<QString> known;
    for (const cloud::DocumentSnapshot& d : m_docs)
        known.insert(d.id());
    for (const cloud::DocumentSnapshot& d : page)
        if (!known.contains(d.id())) {
            known.insert(d.id());
            m_docs.append(d);
        }
    m_hasMore = m_kind == Kind::MyRooms ? !page.isEmpty() : page.size() == kPageSize;
    Q_EMIT changed();
}
