/*
 * Stores comments and replies under a post, toggles likes and formats what the comment views show.
 * postComment uploads the attachments first, because the message holds their addresses. One
 * transaction then writes the message and raises the post's numComment, and it also finds out whom
 * to notify. The notification follows only after the commit, while a failed transaction has its
 * uploaded files deleted again. Likes go through a separate transaction on the message's own
 * document.
 */
#include "services/comment_service.h"

#include "cloud/app.h"
#include "cloud/core/uuid.h"
#include "cloud/core/worker.h"
#include "common/error.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"
#include "resources/firestore_methods.h"
#include "resources/local_files.h"
#include "resources/notifications.h"
#include "utils/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <exception>
#include <stdexcept>

namespace {

std::runtime_error appFailure(const QString& message)
{
    return std::runtime_error(QString(QStringLiteral("Exception: ") + message).toStdString());
}

const QString kParentNotFound = QStringLiteral("Parent comment not found ") + QString(51, QLatin1Char('I'));

// Expects a lower-case extension with its dot, as uploadFiles prepares it. The answer selects both
// the size cap and whether the file is compressed.
bool isPictureExtension(const QString& extension)
{
    static const QStringList pictures = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                         QStringLiteral(".gif")};
    return pictures.contains(extension);
}

// What the transaction found out, for the notification after the commit.
struct Written {
    // The author of whatever was answered: the post for a comment, the holding comment for a
    // direct reply, or the answered reply.
    QString targetUid;
};

// Reads the post (and for a reply the holding comment and the answered reply),
// writes the message and raises the post's count, all in the transaction.
QCoro::Task<Written> writeMessage(cloud::Transaction t, cloud::DocumentReference post, cloud::DocumentReference holder,
                                  cloud::DocumentReference answered, cloud::DocumentReference message,
                                  cloud::ValueMap data)
{
    // Firestore transactions require every read to come before the first write, so all snapshots
    // are taken and checked before t.set. The arguments are taken by value because the coroutine's
    // frame must keep them alive across its waits.
    const cloud::DocumentSnapshot postSnap = co_await t.get(post);
    Written written;
    // An invalid holder marks a comment on the post itself. For a reply the post is checked last,
    // so a missing parent comment is reported before a missing post.
    if (!holder.isValid()) {
        if (!postSnap.exists())
            throw appFailure(QStringLiteral("Post not found!"));
        written.targetUid = postSnap.data().value(QStringLiteral("uid")).toString();
    } else {
        const cloud::DocumentSnapshot holderSnap = co_await t.get(holder);
        if (!holderSnap.exists())
            throw appFailure(kParentNotFound);
        written.targetUid = holderSnap.data().value(QStringLiteral("uid")).toString();
        // When the comment itself is answered, both references are equal and the second read is
        // skipped.
        if (!(answered == holder)) {
            const cloud::DocumentSnapshot answeredSnap = co_await t.get(answered);
            if (!answeredSnap.exists())
                throw appFailure(kParentNotFound);
            written.targetUid = answeredSnap.data().value(QStringLiteral("uid")).toString();
        }
        if (!postSnap.exists())
            throw appFailure(QStringLiteral("Document does not exist!"));
    }
    // The count keeps its number type: an integer 4 becomes 5 and a real 4.0 becomes 5.0. Reading
    // and raising it in the same transaction keeps two simultaneous comments from losing one
    // count.
    const cloud::Value count = postSnap.data().value(QStringLiteral("numComment"));
    const cloud::Value raised = count.isReal() ? cloud::Value(count.toDouble() + 1) : cloud::Value(count.toInt(0) + 1);
    t.set(message, std::move(data));
    cloud::ValueMap bump;
    bump.insert(QStringLiteral("numComment"), raised);
    // Merges, so only numComment changes; a plain set would replace the whole post with this one
    // field.
    t.set(post, std::move(bump), cloud::SetOptions{true});
    co_return written;
}

QCoro::Task<> writeLike(cloud::Transaction t, cloud::DocumentReference ref, QString uid, bool likedAsDrawn)
{
    const cloud::DocumentSnapshot snap = co_await t.get(ref);
    // A message deleted in the meantime is left alone; writing to it would create a new document
    // holding nothing but likes.
    if (!snap.exists())
        co_return;
    // The user is removed first in either case, so the list never holds them twice afterwards.
    // With likes [a, b, a] and user a, likedAsDrawn true leaves [b] and false gives [b, a]. The
    // result follows what the user saw when clicking, not the stored state, so repeating the same
    // call does not flip it back.
    QStringList likes = snap.data().value(QStringLiteral("likes")).toStringList();
    likes.removeAll(uid);
    if (!likedAsDrawn)
        likes.append(uid);
    cloud::ValueMap data;
    data.insert(QStringLiteral("likes"), cloud::Value(likes));
    t.set(ref, std::move(data), cloud::SetOptions{true});
}

} // namespace

// Without a store given, the default one is used.
CommentService::CommentService(std::shared_ptr<cloud::Firestore> firestore, QString postId)
    : m_firestore(firestore ? std::move(firestore) : cloud::firestore())
    , m_postId(std::move(postId))
{
}

cloud::Query CommentService::comments() const
{
    return m_firestore->collection(QStringLiteral("posts/") + m_postId + QStringLiteral("/comments"))
        .orderBy(QStringLiteral("datePublished"), true);
}

// Replies sit in a subcollection of their top-level comment, so commentId must be the id of such a
// comment and not of a reply.
cloud::Query CommentService::replies(const QString& commentId) const
{
    return m_firestore
        ->collection(QStringLiteral("posts/") + m_postId + QStringLiteral("/comments/") + commentId
                     + QStringLiteral("/replies"))
        .orderBy(QStringLiteral("datePublished"), true);
}

// An empty parent means a top-level comment: "c1" gives posts/<post>/comments/c1, while "r1" with
// parent "c1" gives posts/<post>/comments/c1/replies/r1. There is no deeper level: an answer to a
// reply is stored beside it.
QString CommentService::messagePath(const QString& commentId, const QString& parentCommentId) const
{
    const QString comments = QStringLiteral("posts/") + m_postId + QStringLiteral("/comments/");
    if (parentCommentId.isEmpty())
        return comments + commentId;
    return comments + parentCommentId + QStringLiteral("/replies/") + commentId;
}

// The members are read again after the uploads, so the service must outlive the returned task.
QCoro::Task<QString> CommentService::postComment(QString uid, CommentDraft draft,
                                                 std::optional<ReplyTarget> target) const
{
    const QString text = draft.text.trimmed();
    Uploaded pictures;
    Uploaded pdfs;
    if (!draft.pictures.isEmpty())
        pictures = co_await uploadFiles(draft.pictures, kCommentImagesFolder);
    if (!draft.pdfs.isEmpty())
        pdfs = co_await uploadFiles(draft.pdfs, kCommentPdfsFolder);
    // A failed upload stops the message only when nothing else is left. With the text "hi" and one
    // failed picture the comment is still sent without the picture; with blank text the upload's
    // failure is thrown, that of the PDFs before that of the pictures.
    if (text.isEmpty() && pictures.addresses.isEmpty() && pdfs.addresses.isEmpty()) {
        // Nothing would be left of the message: keep the files for another try.
        const QString failure = !pdfs.lastFailure.isEmpty() ? pdfs.lastFailure : pictures.lastFailure;
        throw appFailure(failure.isEmpty() ? QStringLiteral("Nothing to send") : failure);
    }

    // Chosen before the transaction, so the document's path and its commentId field agree, and a
    // repeated attempt writes the same document instead of a second one.
    const QString messageId = cloud::uuidV1();
    cloud::ValueMap data;
    data.insert(QStringLiteral("profilePic"), session().photoUrl());
    data.insert(QStringLiteral("name"), session().username());
    data.insert(QStringLiteral("uid"), uid);
    data.insert(QStringLiteral("text"), text);
    data.insert(QStringLiteral("commentId"), messageId);
    data.insert(QStringLiteral("datePublished"), cloud::Timestamp::now());
    data.insert(QStringLiteral("photoUrls"), cloud::Value(pictures.addresses));
    data.insert(QStringLiteral("pdfUrls"), cloud::Value(pdfs.addresses));
    data.insert(QStringLiteral("postId"), m_postId);
    data.insert(QStringLiteral("likes"), cloud::Value(cloud::ValueList{}));

    const cloud::DocumentReference post = m_firestore->doc(QStringLiteral("posts/") + m_postId);
    cloud::DocumentReference holder;
    cloud::DocumentReference answered;
    cloud::DocumentReference message;
    // Answering reply r1 under comment c1 makes holder c1, answered c1/replies/r1 and message a
    // new entry in c1/replies. Without a target, holder and answered stay invalid, which
    // writeMessage takes as a plain comment.
    if (target) {
        holder = m_firestore->doc(messagePath(target->commentId, {}));
        answered = target->answeredId == target->commentId
            ? holder
            : m_firestore->doc(messagePath(target->answeredId, target->commentId));
        message = m_firestore->doc(messagePath(messageId, target->commentId));
    } else {
        message = m_firestore->doc(messagePath(messageId, {}));
    }
    // Hands writeMessage a fresh copy of the data on every call, so the move inside it leaves the
    // captured original intact if the transaction is run again.
    auto step = [post, holder, answered, message, data](cloud::Transaction t) {
        return writeMessage(std::move(t), post, holder, answered, message, data);
    };
    Written written;
    // C++ does not allow co_await inside a catch block, so the exception is kept here and the
    // cleanup waits until after the handler.
    std::exception_ptr failure;
    try {
        auto committing = m_firestore->runTransaction(step);
        written = co_await std::move(committing);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        // No message refers to the files uploaded for it.
        const QStringList uploaded = pictures.addresses + pdfs.addresses;
        if (!uploaded.isEmpty()) {
            const FireStoreMethods methods;
            co_await methods.deleteFiles(uploaded);
        }
        std::rethrow_exception(failure);
    }

    // Reached only once the commit has succeeded, so nobody is told of a message that was not
    // stored. A reply with the text hi from ann reads: ann replied to your comment: "hi". For a
    // plain comment the parent id stays empty.
    const bool reply = target.has_value();
    const QString notice = session().username()
        + (reply ? QStringLiteral(" replied to your comment: ") : QStringLiteral(" commented on your post: "))
        + QLatin1Char('"') + text + QLatin1Char('"');
    const QString type = reply ? QStringLiteral("reply") : QStringLiteral("comment");
    const QString parentCommentId = reply ? target->commentId : QString();
    const QString postId = m_postId;
    const QString targetUid = written.targetUid;
    co_await notifyUser(uid, type, postId, notice, parentCommentId, targetUid, false);
    velnor::logLine(QStringLiteral("Field incremented successfully!"));
    co_return messageId;
}

// documentPath is the full path of a comment or a reply, in the form messagePath builds; both keep
// their likes in the same field.
QCoro::Task<> CommentService::toggleLike(QString documentPath, QString uid, bool likedAsDrawn) const
{
    const cloud::DocumentReference ref = m_firestore->doc(documentPath);
    auto step = [ref, uid, likedAsDrawn](cloud::Transaction t) { return writeLike(std::move(t), ref, uid, likedAsDrawn); };
    co_await m_firestore->runTransaction(step);
}

// Uploads the files one after another. A failure does not stop the files that follow: the
// addresses of the successful ones are returned in their given order, along with the text of the
// last failure only.
QCoro::Task<CommentService::Uploaded> CommentService::uploadFiles(QStringList paths, QString folder)
{
    Uploaded result;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString baseName = info.fileName();
        const QString suffix = info.suffix().toLower();
        // "Photo.JPG" gives ".jpg"; a name without a suffix gives an empty extension and is
        // handled with the PDF cap and no compression.
        const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
        // Removed with the object, whichever way this file ends.
        std::unique_ptr<QTemporaryFile> temporary;
        try {
            const bool picture = isPictureExtension(extension);
            // Read off the UI thread, never more than the kind's cap.
            QCoro::Task<QByteArray> reading = local_files::readPickedFile(
                path, picture ? local_files::kMaxPictureBytes : local_files::kMaxPdfBytes);
            const QByteArray original = co_await std::move(reading);
            temporary = local_files::newPrivateTempFile(extension);
            // Closed because the worker opens the file again by name. The object still owns the
            // file and must live until the upload has ended.
            temporary->close();
            const QString written = temporary->fileName();
            // Everything is captured by value, since this runs on another thread. A write of fewer
            // bytes than expected counts as a failure, so a cut-off file is not uploaded. The
            // local QFile closes on return, before the upload reads the file.
            auto writing = cloud::onWorker([original, written, picture] {
                const QByteArray bytes = picture ? compressImage(original) : original;
                QFile out(written);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
                    throw appFailure(QStringLiteral("Cannot write the temporary file ") + written);
            });
            co_await writing;

            // A folder of its own per upload, so that two files of one name never meet.
            const QString cdnFolder = folder + QLatin1Char('/') + cloud::uuidV4();
            const BunnyCDNStorageService cdn = bunnyCDNStorageService();
            const QString address = cdn.publicAddress(cdnFolder, baseName); // checks the name first
            const std::optional<QString> stored = co_await cdn.uploadFile(written, baseName, cdnFolder);
            // An empty result is a failure reported without an exception, so it needs its own text
            // here.
            if (stored)
                result.addresses.append(address);
            else
                result.lastFailure = QStringLiteral("Failed to upload ") + baseName;
        } catch (const velnor::Error& e) {
            // Only the size limit gets a message naming the file; other errors keep their own
            // text.
            result.lastFailure = e.code() == QLatin1String("file/too-large")
                ? QStringLiteral("File too large: ") + baseName
                : e.text();
            velnor::logLine(QStringLiteral("Error uploading file: ") + result.lastFailure);
        } catch (const std::exception&) {
            result.lastFailure = velnor::currentExceptionText();
            velnor::logLine(QStringLiteral("Error uploading file: ") + result.lastFailure);
        }
    }
    co_return result;
}

// A picture that cannot be encoded is passed on with its original bytes, so the upload continues.
// uploadFiles calls this on a worker thread, so it must not touch widgets.
QByteArray CommentService::compressImage(const QByteArray& bytes)
{
    try {
        return encodeAsJpeg(bytes);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error compressing image: ") + velnor::currentExceptionText());
        return bytes;
    }
}

QString attachmentDisplayName(const QString& address)
{
    QString last = address.section(QLatin1Char('/'), -1);
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    // Cut before decoding, because an encoded "%3F" belongs to the name and would turn into a "?"
    // that ends it. "files/my%20doc.pdf?v=2" gives "my%20doc.pdf" here and "my doc.pdf" in the
    // end.
    const qsizetype end = last.indexOf(queryOrFragment);
    if (end >= 0)
        last.truncate(end);
    QString name = QUrl::fromPercentEncoding(last.toUtf8());
    // Needed after decoding, when an encoded slash has become a real one: "comments%2Fa.pdf" ends
    // as "a.pdf".
    static const QRegularExpression folders(QStringLiteral("(comments/|pdfs/)"));
    return name.remove(folders);
}

int attachmentPreviewHeight(int pictures, int pdfs)
{
    // Three pictures with three PDFs, six pictures alone or five PDFs alone still fit the low
    // preview. Four pictures with one PDF, or six PDFs alone, get the high one.
    const bool small = (pictures >= 1 && pictures <= 3 && pdfs <= 3) || (pictures == 0 && pdfs <= 5)
        || (pdfs == 0 && pictures <= 6);
    return small ? 150 : 300;
}

QString formatCommentDate(const QDateTime& when)
{
    // Converted first, so the date and the hour both belong to the local day. Month, day, hour and
    // minute are padded to two digits: 5 March 2024, 7:04 gives "2024-03-05 07:04".
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}
