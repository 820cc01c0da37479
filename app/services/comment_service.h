#pragma once
// Writing to a post's thread: sending a comment or reply (attachments on the
// CDN, the message, the post's `numComment` and the notification) and liking a
// message. No widgets here, so that the comment page and tests share it.
//
//   CommentService service({}, postId);   // the default app's store
//   CommentDraft draft{text, pictures, pdfs};
//   const QString id = co_await service.postComment(uid, draft, target);   // throws with the text to show
#include "cloud/firestore/firestore.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <memory>
#include <optional>

// What a message answers: the top-level comment it is stored under, and the
// message whose author is answered (that comment, or one of its replies).
struct ReplyTarget {
    QString commentId;  // the comment that holds the thread of replies
    QString answeredId; // the comment or reply answered; equal to commentId for a reply to a comment
    QString name;       // the answered author's name, for the banner
};

// What the composer held when send was pressed.
struct CommentDraft {
    QString text;
    QStringList pictures;
    QStringList pdfs;
};

inline const QString kCommentImagesFolder = QStringLiteral("comments/images");
inline const QString kCommentPdfsFolder = QStringLiteral("comments/pdfs");

class CommentService {
public:
    // Over `firestore` (the default app's store when null).
    CommentService(std::shared_ptr<cloud::Firestore> firestore, QString postId);

    // The post's comments, the newest first.
    cloud::Query comments() const;
    // The replies under the comment commentId, the newest first.
    cloud::Query replies(const QString& commentId) const;

    // Uploads the attachments, then in one transaction checks the post (and the
    // answered messages), writes the message and adds one to the post's
    // `numComment`; then notifies the answered author. Gives the message id.
    // Throws with the text to show after "Error posting comment: ": "Exception:
    // Post not found!", "Exception: Parent comment not found III…", the store's
    // error text, or, for a message without text whose every attachment failed,
    // "Exception: " and the last upload failure (nothing is then written).
    // When the message is not written, the files uploaded for it are deleted.
    QCoro::Task<QString> postComment(QString uid, CommentDraft draft, std::optional<ReplyTarget> target) const;

    // Likes (likedAsDrawn false) or unlikes the message at documentPath in one
    // transaction: the uid is added only when absent and every copy removed. A
    // message that no longer exists is left alone.
    QCoro::Task<> toggleLike(QString documentPath, QString uid, bool likedAsDrawn) const;

    // The document path of a thread message: a comment (parentCommentId empty)
    // or a reply under parentCommentId.
    QString messagePath(const QString& commentId, const QString& parentCommentId) const;

    // Puts each file on the CDN in `folder`, one after another, under a folder
    // of its own (a new random UUID) with the file's base name as last segment,
    // and gives the public addresses of those that arrived, in order. Pictures
    // (.jpg .jpeg .png .gif, any case) go through compressImage. Each file is
    // read off the UI thread and refused over its kind's cap (pictures
    // local_files::kMaxPictureBytes, others kMaxPdfBytes: "File too large:
    // <name>"); the copy sent is a private temporary file. A failing file is
    // logged ("Error uploading file: …") and left out; `lastFailure` holds its text.
    struct Uploaded {
        QStringList addresses;
        QString lastFailure;
    };
    static QCoro::Task<Uploaded> uploadFiles(QStringList paths, QString folder);
    // JPEG bytes, or the bytes given (logged) when they are no known picture.
    static QByteArray compressImage(const QByteArray& bytes);

    const QString& postId() const { return m_postId; }

private:
    std::shared_ptr<cloud::Firestore> m_firestore;
    QString m_postId;
};

// The file name shown for an attachment address: its last segment, decoded,
// with every "comments/" and "pdfs/" removed.
QString attachmentDisplayName(const QString& address);
// The height of the attachment preview for p pictures and d PDF files.
int attachmentPreviewHeight(int pictures, int pdfs);
// "2025-04-05 09:07" in local time.
QString formatCommentDate(const QDateTime& when);
