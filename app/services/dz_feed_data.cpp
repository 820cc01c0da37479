/*
 * Decides which posts of a fetched page stay in the list and keeps their view counts, in the
 * page's copy and in the store. filterPage() works on maps alone and names the posts to count in
 * `toCount`; countView() then repeats the checks on the stored document, which may have changed
 * since the page was read. readModeration() fills in missing user fields in a transaction before
 * it reads them. Failures of the store calls pass through to the caller.
 */
#include "services/dz_feed_data.h"

#include "common/log.h"

namespace dz_feed {

namespace {

const QString kType = QStringLiteral("type");
const QString kSeen = QStringLiteral("seen");
const QString kViews = QStringLiteral("viewsUids");
const QString kPostId = QStringLiteral("postId");

} // namespace

QString teacherType()
{
    return QStringLiteral("استاذ");
}

FilteredPage filterPage(const QList<cloud::ValueMap>& page, const QString& uid)
{
    FilteredPage out;
    for (cloud::ValueMap post : page) {
        const cloud::Value* type = post.find(kType);
        // The budget concerns teachers' posts alone: a post of another type, or with no readable
        // type, is kept unchanged and uncounted.
        if (!type || !type->isText() || type->toString() != teacherType()) {
            out.kept.append(std::move(post));
            continue;
        }
        const cloud::Value* seen = post.find(kSeen);
        const cloud::Value* views = post.find(kViews);
        const cloud::Value* id = post.find(kPostId);
        // An absent `viewsUids` is accepted as "no viewers yet"; one that is present but not a
        // list is malformed.
        if (!seen || !seen->isNumber() || (views && !views->isList()) || !id || !id->isText()
            || id->toString().isEmpty()) {
            velnor::logLine(QStringLiteral("Skipping malformed post: ") + (id ? id->toString() : QString()));
            continue;
        }
        const qint64 count = seen->toInt();
        // The comparison is strict: a post with seen = 1000 is still kept, and a new viewer raises
        // its copy to 1001; at 1001 it is dropped, even for somebody who viewed it before.
        if (count > kTeacherViewBudget)
            continue;
        cloud::ValueList viewers = views ? views->toList() : cloud::ValueList{};
        // With an empty uid, or one already listed, the post is kept with its count as it stands
        // and is not put in `toCount`.
        if (!uid.isEmpty() && !viewers.contains(cloud::Value(uid))) {
            // Read before the inserts: they may move the post's values.
            const QString postId = id->toString();
            viewers.append(cloud::Value(uid));
            post.insert(kSeen, cloud::Value(count + 1));
            post.insert(kViews, cloud::Value(viewers));
            out.toCount.append(postId);
        }
        out.kept.append(std::move(post));
    }
    return out;
}

QCoro::Task<bool> countView(std::shared_ptr<cloud::Firestore> store, QString postId, QString uid)
{
    const cloud::DocumentReference ref = store->collection(QStringLiteral("posts")).doc(postId);
    // The captures live in the lambda object, not in the coroutine it starts, so `step` is a named
    // local that lasts until runTransaction() has been awaited.
    auto step = [ref, uid](cloud::Transaction t) -> QCoro::Task<bool> {
        const cloud::DocumentSnapshot snap = co_await t.get(ref);
        if (!snap.exists())
            co_return false;
        const cloud::Value* seen = snap.field(kSeen);
        const cloud::Value* views = snap.field(kViews);
        if (!seen || !seen->isNumber() || (views && !views->isList()))
            co_return false;
        // The same limit as in filterPage(): a stored 1000 may still become 1001, after which
        // nothing more is counted.
        if (seen->toInt() > kTeacherViewBudget)
            co_return false;
        // This makes a repeated call harmless: the second one finds the uid and writes nothing.
        if (views && views->toList().contains(cloud::Value(uid)))
            co_return false;
        cloud::ValueList viewers = views ? views->toList() : cloud::ValueList{};
        viewers.append(cloud::Value(uid));
        // Both fields go in one update, so the number and the list of viewers cannot drift apart
        // here.
        cloud::ValueMap change;
        change.insert(kSeen, cloud::Value(seen->toInt() + 1));
        change.insert(kViews, cloud::Value(viewers));
        t.update(ref, change);
        co_return true;
    };
    const bool counted = co_await store->runTransaction(step);
    co_return counted;
}

QCoro::Task<Moderation> readModeration(std::shared_ptr<cloud::Firestore> store, QString uid)
{
    const QString kBanned = QStringLiteral("banned");
    const QString kWarnings = QStringLiteral("warnings");
    const cloud::DocumentReference ref = store->collection(QStringLiteral("users")).doc(uid);
    // Adds the fields a document lacks; a stored value, such as one the back
    // office set, is never changed, and a missing document is left missing.
    auto addMissing = [ref, kBanned, kWarnings](cloud::Transaction t) -> QCoro::Task<bool> {
        const cloud::DocumentSnapshot current = co_await t.get(ref);
        if (!current.exists())
            co_return false;
        cloud::ValueMap change;
        if (!current.field(kBanned))
            change.insert(kBanned, cloud::Value(false));
        if (!current.field(kWarnings))
            change.insert(kWarnings, cloud::Value(qint64(0)));
        // Nothing is lacking, so the usual case costs no write.
        if (change.isEmpty())
            co_return false;
        t.update(ref, change);
        co_return true;
    };
    co_await store->runTransaction(addMissing);
    // Read after the transaction, so the defaults just added are seen too.
    const cloud::DocumentSnapshot snap = co_await ref.get();
    Moderation m;
    // An absent field gives null and leaves the default of Moderation standing.
    if (const cloud::Value* banned = snap.field(kBanned))
        m.banned = banned->toBool(false);
    if (const cloud::Value* warnings = snap.field(kWarnings))
        m.warnings = warnings->toInt(0);
    velnor::logLine(QStringLiteral("Banned: ") + (m.banned ? QStringLiteral("true") : QStringLiteral("false")));
    velnor::logLine(QStringLiteral("Warnings: ") + QString::number(m.warnings));
    co_return m;
}

} // namespace dz_feed
