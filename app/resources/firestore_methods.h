#pragma once
// The writes that many post views share: likes, saves, follows, deleting a post
// with its files, and the posts a user saved. Callers create one for each use,
// in a statement of its own (not inside a co_await expression); it keeps no
// state, except that following a user also changes the session's following list (Session::following).
#include "cloud/firestore/firestore.h"
#include "cloud/storage/storage.h"
#include "utils/failure.h"

#include <QStringList>

#include <memory>

class FireStoreMethods {
public:
    // The document store and file store of the default cloud app.
    FireStoreMethods();
    FireStoreMethods(std::shared_ptr<cloud::Firestore> firestore, std::shared_ptr<cloud::Storage> storage);

    // Removes uid from posts/{postId}.likes when the caller's `likes` holds it,
    // else adds it (array remove / union); waits for the write. Success, or the
    // store's failure.
    QCoro::Task<Outcome> likePost(QString postId, QString uid, QStringList likes) const;
    // The same on `save`.
    QCoro::Task<Outcome> savePost(QString postId, QString uid, QStringList save) const;
    // The posts whose `save` holds uid, newest first; fails with the store's failure.
    QCoro::Task<QList<cloud::ValueMap>> getSavedPosts(QString uid) const;
    // Follows followId, or unfollows it when Session::following holds it: changes
    // Session::following at once, then followers of users/{followId} and following of
    // users/{uid}, in one batch (both or neither). A failed write is logged (its text alone) and
    // Session::following goes back to what it was. Never fails towards the caller.
    QCoro::Task<> followUser(QString uid, QString followId) const;
    // Follows followId, never unfollows: adds it to Session::following when missing,
    // then adds uid to followers of users/{followId} and followId to following
    // of users/{uid} in one batch. Refuses (false) an empty id or following oneself. A failed
    // write is logged and Session::following goes back; the answer is then false.
    QCoro::Task<bool> followUserOnce(QString uid, QString followId) const;
    // Unfollows followId, never follows: the mirror of followUserOnce (array
    // removes; Session::following goes back on a failed write, and the answer is false).
    QCoro::Task<bool> unfollowUserOnce(QString uid, QString followId) const;
    // Deletes the document posts/{postId}, then every picture and PDF file of it
    // that lies in its author's upload folder, posts/<uid>/... of the file store
    // or the CDN zone (see deleteFiles; any other address is logged and left),
    // then its comments and their replies (a failure there is logged). When the
    // document cannot be deleted, no file is touched. Success, the failure
    // "Post not found", or the store's failure.
    QCoro::Task<Outcome> deleteePost(QString postId) const;
    // Deletes each file by its address: CDN addresses on the CDN zone, the
    // others in the file store. A failure is logged ("Error deleting file
    // <address>: <error>") and the next file is tried. Never fails.
    QCoro::Task<> deleteFiles(QStringList addresses) const;

private:
    std::shared_ptr<cloud::Firestore> m_firestore;
    std::shared_ptr<cloud::Storage> m_storage;
};
