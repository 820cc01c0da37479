/*
 * Carries out likes, saves, follows and deletions of posts against Firestore and the file stores.
 * The class methods only pass the shared stores and their moved arguments to free coroutines,
 * which own their copies. Follow actions change the session's following list first, then write
 * both user documents, and undo the session change if the write fails. Deleting a post removes its
 * document, then its files, then its comments. Failures come back as an Outcome or false, are
 * logged, or, for saved posts, reach the caller as exceptions.
 */
#include "resources/firestore_methods.h"

#include "cloud/app.h"
#include "cloud/cdn/cdn_storage.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"
#include "utils/session.h"

#include <QRegularExpression>

namespace {


// Adds uid to the list field of posts/{postId}, or removes it when `current` holds it.
QCoro::Task<Outcome> toggleInList(std::shared_ptr<cloud::Firestore> firestore, QString postId, QString field,
                                  QString uid, QStringList current)
{
    try {
        const cloud::ValueList element{cloud::Value(uid)};
        cloud::ValueMap change;
        // `current` is the caller's view and only picks the direction. The array operations touch
        // this one element, so other users' entries survive, and adding a uid that is already
        // stored changes nothing.
        change.insert(field, current.contains(uid) ? cloud::FieldValue::arrayRemove(element)
                                                   : cloud::FieldValue::arrayUnion(element));
        co_await firestore->collection(QStringLiteral("posts")).doc(postId).update(change);
        co_return Outcome();
    } catch (const std::exception& e) {
        co_return asError(e);
    }
}

// Finds the posts whose `save` list, the one savePost toggles, holds uid. Ordering by
// datePublished leaves out posts without that field. Only the data is returned, without the
// document ids, and a failed query throws to the caller.
QCoro::Task<QList<cloud::ValueMap>> savedPosts(std::shared_ptr<cloud::Firestore> firestore, QString uid)
{
    QList<cloud::ValueMap> posts;
    const cloud::Query query = firestore->collection(QStringLiteral("posts"))
                                   .where(QStringLiteral("save"), QStringLiteral("array-contains"), uid)
                                   .orderBy(QStringLiteral("datePublished"), true);
    const cloud::QuerySnapshot snap = co_await query.get();
    for (const cloud::DocumentSnapshot& doc : snap.docs())
        posts.append(doc.data());
    co_return posts;
}

// Adds (or removes) `uid` among the followers of `followId` and `followId`
// among the users `uid` follows, in one batch: both lists change or neither.
QCoro::Task<> writeFollow(std::shared_ptr<cloud::Firestore> firestore, QString uid, QString followId, bool add)
{
    // One helper serves both lists, so they always change in the same direction. When A follows B,
    // B's followers gain A and A's following gains B.
    const auto change = [add](const QString& value) {
        const cloud::ValueList values{cloud::Value(value)};
        return add ? cloud::FieldValue::arrayUnion(values) : cloud::FieldValue::arrayRemove(values);
    };
    cloud::ValueMap followers;
    followers.insert(QStringLiteral("followers"), change(uid));
    cloud::ValueMap following;
    following.insert(QStringLiteral("following"), change(followId));
    const auto users = firestore->collection(QStringLiteral("users"));
    cloud::WriteBatch batch = firestore->batch();
    // update needs an existing document: if either user's is missing, the whole batch fails and
    // neither list changes.
    batch.update(users.doc(followId), followers);
    batch.update(users.doc(uid), following);
    co_await batch.commit();
}

// The session's following list with followId added at the end when missing.
void addToSessionFollowing(const QString& followId)
{
    QStringList following = session().following();
    if (!following.contains(followId))
        following.append(followId);
    session().setFollowing(following);
}

// The session's following list without followId.
void removeFromSessionFollowing(const QString& followId)
{
    QStringList following = session().following();
    // removeAll also clears repeated entries, so the id is surely gone afterwards.
    following.removeAll(followId);
    session().setFollowing(following);
}

// Puts followId back at the place it had in the session's following list,
// unless it is there again already.
void restoreSessionFollowing(const QString& followId, qsizetype at)
{
    QStringList following = session().following();
    if (following.contains(followId))
        return;
    // The list may have shrunk while the write was pending, and inserting past the end is not
    // allowed. An id taken from place 3 goes to place 2 when only two entries remain.
    following.insert(std::min(at, following.size()), followId);
    session().setFollowing(following);
}

// Toggles: the session's list, not the stored one, decides between following and unfollowing. The
// session changes before the write, so it shows the new state at once.
QCoro::Task<> follow(std::shared_ptr<cloud::Firestore> firestore, QString uid, QString followId)
{
    // Taken before the removal, because a failed unfollow needs the old place to put the id back.
    const qsizetype at = session().following().indexOf(followId);
    const bool unfollow = at >= 0;
    if (unfollow)
        removeFromSessionFollowing(followId);
    else
        addToSessionFollowing(followId);
    try {
        auto writing = writeFollow(firestore, uid, followId, !unfollow);
        co_await std::move(writing);
    } catch (const std::exception&) {
        // The failure ends here, so the caller's only sign of it is the session list. The undo
        // edits the list as it is now instead of restoring an old copy, which keeps changes made
        // to it during the write.
        velnor::logLine(velnor::currentExceptionText());
        // The session's list follows what the signed-in user's document holds.
        if (unfollow)
            restoreSessionFollowing(followId, at);
        else
            removeFromSessionFollowing(followId);
    }
}

// Unlike follow, this never turns into an unfollow: calling it again leaves both lists as they
// are. An empty id or following oneself gives false with nothing changed.
QCoro::Task<bool> followOnce(std::shared_ptr<cloud::Firestore> firestore, QString uid, QString followId)
{
    if (uid.isEmpty() || followId.isEmpty() || uid == followId)
        co_return false;
    // Remembers whether this call added the id. If the session already listed it, a failed write
    // must not take it out.
    const bool added = !session().following().contains(followId);
    if (added)
        addToSessionFollowing(followId);
    try {
        // Written even when the session already lists the id, so stored lists that lack it are
        // brought into line.
        auto writing = writeFollow(firestore, uid, followId, true);
        co_await std::move(writing);
        co_return true;
    } catch (const std::exception&) {
        velnor::logLine(velnor::currentExceptionText());
        if (added)
            removeFromSessionFollowing(followId);
        co_return false;
    }
}

// The counterpart of followOnce: it only removes, and writes the removal even if the session did
// not list the id.
QCoro::Task<bool> unfollowOnce(std::shared_ptr<cloud::Firestore> firestore, QString uid, QString followId)
{
    if (uid.isEmpty() || followId.isEmpty() || uid == followId)
        co_return false;
    const qsizetype at = session().following().indexOf(followId);
    removeFromSessionFollowing(followId);
    try {
        auto writing = writeFollow(firestore, uid, followId, false);
        co_await std::move(writing);
        co_return true;
    } catch (const std::exception&) {
        velnor::logLine(velnor::currentExceptionText());
        // A place of -1 means the session never held the id, so there is nothing to put back.
        if (at >= 0)
            restoreSessionFollowing(followId, at);
        co_return false;
    }
}

// Deletes the comments of a post and their replies; failures are logged.
QCoro::Task<> removeComments(std::shared_ptr<cloud::Firestore> firestore, QString postId)
{
    // The outer try covers listing the comments. The inner one covers a single comment, so a
    // failure there does not stop the rest.
    try {
        const cloud::CollectionReference comments =
            firestore->collection(QStringLiteral("posts")).doc(postId).collection(QStringLiteral("comments"));
        const cloud::QuerySnapshot all = co_await comments.get();
        for (const cloud::DocumentSnapshot& comment : all.docs()) {
            try {
                const cloud::CollectionReference replies = comment.reference().collection(QStringLiteral("replies"));
                const cloud::QuerySnapshot answers = co_await replies.get();
                // Replies go before their comment, because Firestore does not delete
                // subcollections with a document. If a reply fails, its comment stays too, and a
                // later listing can still reach the remaining replies.
                for (const cloud::DocumentSnapshot& reply : answers.docs())
                    co_await reply.reference().del();
                co_await comment.reference().del();
            } catch (const std::exception&) {
                velnor::logLine(QStringLiteral("Error deleting comment ") + comment.id() + QStringLiteral(": ")
                                + velnor::currentExceptionText());
            }
        }
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error deleting comments: ") + velnor::currentExceptionText());
    }
}

// Deletes one address after another, each in its own try, so one failure is logged and the others
// still go. Completing therefore does not mean that every file was deleted.
QCoro::Task<> removeFiles(std::shared_ptr<cloud::Storage> storage, QStringList addresses)
{
    for (const QString& address : addresses) {
        try {
            const BunnyCDNStorageService cdn = bunnyCDNStorageService();
            // CDN addresses are deleted through the CDN service; anything else must be one the
            // file store can resolve, or it ends in the log.
            if (cdn.isCdnAddress(address)) {
                co_await cdn.deleteFile(address);
            } else {
                const cloud::StorageReference ref = storage->refFromURL(address);
                co_await ref.del();
            }
        } catch (const std::exception&) {
            velnor::logLine(QStringLiteral("Error deleting file ") + address + QStringLiteral(": ")
                            + velnor::currentExceptionText());
        }
    }
}

// Whether the address names an object inside the author's own upload folder
// (posts/<author>/...), in the file store or on the CDN zone. Addresses that
// cannot be read as either are nobody's.
bool inAuthorsFolder(const std::shared_ptr<cloud::Storage>& storage, const QString& address, const QString& author)
{
    // With no author, no address can qualify, so a post without a uid keeps all its files in
    // place.
    if (author.isEmpty())
        return false;
    QStringList segments;
    try {
        const BunnyCDNStorageService cdn = bunnyCDNStorageService();
        if (cdn.isCdnAddress(address)) {
            QString path = address.mid(cdn.publicBaseUrl().size());
            // Cuts off the query or fragment so that only the object path is compared:
            // posts/u1/a.jpg?w=200 becomes posts/u1/a.jpg.
            static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
            const qsizetype end = path.indexOf(queryOrFragment);
            if (end >= 0)
                path.truncate(end);
            segments = cloud::cdn::CdnStorage::segmentsOf(path);
        } else {
            segments = storage->refFromURL(address).fullPath().split(QLatin1Char('/'));
        }
    } catch (const cloud::Error&) {
        return false;
    }
    // Needs posts, the author and at least one more segment, none empty. For author u1,
    // posts/u1/a.jpg passes, while posts/u2/a.jpg, posts/u1 and posts/u1//a.jpg do not. A null
    // QString equals an empty one, so contains finds empty segments.
    return segments.size() >= 3 && segments[0] == QLatin1String("posts") && segments[1] == author
        && !segments.contains(QString());
}

// The addresses inside the author's folders; each other one is logged and left.
QStringList authorsFiles(const std::shared_ptr<cloud::Storage>& storage, const QStringList& addresses,
                         const QString& author)
{
    QStringList own;
    for (const QString& address : addresses) {
        if (inAuthorsFolder(storage, address, author))
            own.append(address);
        else
            velnor::logLine(QStringLiteral("File left in place, not in the author's folder: ") + address);
    }
    return own;
}

QCoro::Task<Outcome> deletePost(std::shared_ptr<cloud::Firestore> firestore, std::shared_ptr<cloud::Storage> storage,
                                QString postId)
{
    try {
        const cloud::DocumentReference post = firestore->collection(QStringLiteral("posts")).doc(postId);
        const cloud::DocumentSnapshot snap = co_await post.get();
        if (!snap.exists())
            co_return shownFailure(QStringLiteral("post-not-found"), QStringLiteral("Post not found"));
        // Only the author's own uploads go with the post: an address copied
        // from elsewhere may be someone else's file.
        const QString author = snap.data().value(QStringLiteral("uid")).toString();
        // Both lists are sorted out before anything is deleted, so an exception here leaves the
        // post whole.
        const QStringList photos =
            authorsFiles(storage, snap.data().value(QStringLiteral("photosUrl")).toStringList(), author);
        const QStringList pdfs = authorsFiles(storage, snap.data().value(QStringLiteral("pdfsUrl")).toStringList(), author);
        // The document goes first: a post whose deletion fails keeps its files,
        // and no reader is ever shown a post whose files are gone.
        co_await post.del();
        // From here on the helpers log their own failures, so leftover files or comments do not
        // turn the deletion of the post into an error.
        co_await removeFiles(storage, photos);
        co_await removeFiles(storage, pdfs);
        // The comments can still be listed after the post is gone, since Firestore keeps a deleted
        // document's subcollections.
        co_await removeComments(firestore, postId);
        co_return Outcome();
    } catch (const std::exception& e) {
        co_return asError(e);
    }
}

} // namespace

FireStoreMethods::FireStoreMethods() : FireStoreMethods(cloud::firestore(), cloud::storage()) {}

FireStoreMethods::FireStoreMethods(std::shared_ptr<cloud::Firestore> firestore, std::shared_ptr<cloud::Storage> storage)
    : m_firestore(std::move(firestore)), m_storage(std::move(storage))
{
}

// `likes` is the list as the caller knows it: when it holds uid the like is withdrawn, otherwise
// it is added.
QCoro::Task<Outcome> FireStoreMethods::likePost(QString postId, QString uid, QStringList likes) const
{
    // Not a coroutine itself: it hands on the task of toggleInList, whose frame owns the
    // arguments, so the work does not depend on this object staying alive.
    return toggleInList(m_firestore, std::move(postId), QStringLiteral("likes"), std::move(uid), std::move(likes));
}

QCoro::Task<Outcome> FireStoreMethods::savePost(QString postId, QString uid, QStringList save) const
{
    return toggleInList(m_firestore, std::move(postId), QStringLiteral("save"), std::move(uid), std::move(save));
}

QCoro::Task<QList<cloud::ValueMap>> FireStoreMethods::getSavedPosts(QString uid) const
{
    return savedPosts(m_firestore, std::move(uid));
}

// A failed write is logged and undone in the session, not thrown; callers who need the result use
// followUserOnce or unfollowUserOnce.
QCoro::Task<> FireStoreMethods::followUser(QString uid, QString followId) const
{
    return follow(m_firestore, std::move(uid), std::move(followId));
}

QCoro::Task<bool> FireStoreMethods::followUserOnce(QString uid, QString followId) const
{
    return followOnce(m_firestore, std::move(uid), std::move(followId));
}

QCoro::Task<bool> FireStoreMethods::unfollowUserOnce(QString uid, QString followId) const
{
    return unfollowOnce(m_firestore, std::move(uid), std::move(followId));
}

QCoro::Task<Outcome> FireStoreMethods::deleteePost(QString postId) const
{
    return deletePost(m_firestore, m_storage, std::move(postId));
}

// Completes normally even when files could not be deleted; those are only named in the log.
QCoro::Task<> FireStoreMethods::deleteFiles(QStringList addresses) const
{
    return removeFiles(m_storage, std::move(addresses));
}
