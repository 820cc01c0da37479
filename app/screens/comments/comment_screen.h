#pragma once
// The comments of one post, live and newest first, each with its replies
// revealed five at a time, and a composer that sends a comment, a reply to a
// comment or a reply to a reply, with pictures and PDF files attached.
#include "cloud/firestore/firestore.h"
#include "services/comment_service.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QGridLayout;
class CommentTile;
namespace toolkit {
class CircularProgressIndicator;
}

// The page's texts for an edition ("DZ", "MA", "FR"; anything else is English).
struct CommentTexts {
    QString title;
    QString replyingTo; // followed by the name
    QString hint;
    QString likes;      // "%1 …"
    QString reply;
    QString moreReplies; // "… (%1)"
    static CommentTexts forEdition(const QString& countryCode);
};

class CommentScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    CommentScreen(QString postId, QString countryCode, QWidget* parent = nullptr);
    ~CommentScreen() override;

    QString postId() const { return m_postId; }
    const CommentService& service() const { return m_service; }
    const CommentTexts& texts() const { return m_texts; }

    // Sends what the composer holds (see CommentService::postComment).
    QCoro::Task<> postComment(std::optional<ReplyTarget> target);
    // The attachment sheet, then the picker.
    QCoro::Task<> pickFiles();

    // State, for the tiles and for tests.
    QPlainTextEdit* textField() const { return m_field; }
    QToolButton* sendButton() const { return m_send; }
    QToolButton* attachButton() const { return m_attach; }
    bool isPosting() const { return m_posting; }
    const std::optional<ReplyTarget>& replyTarget() const { return m_replyTarget; }
    QWidget* replyBanner() const { return m_banner; }
    QLabel* replyBannerLabel() const { return m_bannerLabel; }
    QStringList chosenPictures() const { return m_pictures; }
    QStringList chosenPdfs() const { return m_pdfs; }
    QScrollArea* preview() const { return m_preview; }
    QList<CommentTile*> commentTiles() const;
    bool threadLoaded() const { return m_loaded; }

    int shownReplies(const QString& commentId) const { return m_shownReplies.value(commentId, 0); }
    void showMoreReplies(const QString& commentId);
    void setReplyTarget(std::optional<ReplyTarget> target);
    void toggleLike(const QString& documentPath, bool likedAsDrawn);
    void openPicture(const QString& address);
    void openPdf(const QString& address);
    void addChosen(const QStringList& paths, bool pdfs);

Q_SIGNALS:
    void postFinished();

private:
    void onThread(const cloud::QuerySnapshot& snapshot);
    void setPosting(bool posting);
    void rebuildPreview();

    QString m_postId;
    QString m_countryCode;
    CommentTexts m_texts;
    CommentService m_service;

    QStackedWidget* m_threadStack = nullptr;
    QVBoxLayout* m_threadLayout = nullptr;
    QList<CommentTile*> m_tiles;
    bool m_loaded = false;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerLabel = nullptr;
    QPlainTextEdit* m_field = nullptr;
    QToolButton* m_attach = nullptr;
    QToolButton* m_send = nullptr;
    toolkit::CircularProgressIndicator* m_sendSpinner = nullptr;
    QScrollArea* m_preview = nullptr;
    QGridLayout* m_previewGrid = nullptr;

    std::optional<ReplyTarget> m_replyTarget;
    QHash<QString, int> m_shownReplies;
    QStringList m_pictures;
    QStringList m_pdfs;
    bool m_posting = false;
    cloud::ListenerRegistration m_listener;
};

// One comment or reply; a comment tile (level 0) holds the live list of its replies.
class CommentTile : public QWidget {
    Q_OBJECT
public:
    CommentTile(CommentScreen* screen, cloud::ValueMap data, int level, QString parentCommentId,
                QWidget* parent = nullptr);

    const cloud::ValueMap& data() const { return m_data; }
    QString commentId() const;
    int level() const { return m_level; }
    QToolButton* likeButton() const { return m_like; }
    QLabel* likeCount() const { return m_likeCount; }
    QToolButton* replyButton() const { return m_reply; }
    QToolButton* moreRepliesButton() const { return m_more; }
    QList<CommentTile*> replyTiles() const { return m_replyTiles; }
    QList<QWidget*> pictureTiles() const { return m_pictureTiles; }
    QList<QWidget*> pdfRows() const { return m_pdfRows; }
    bool likedByMe() const { return m_liked; }
    // Redraws the replies block (after the shown count changed).
    void rebuildReplies();

private:
    QPointer<CommentScreen> m_screen;
    cloud::ValueMap m_data;
    int m_level;
    QString m_parentCommentId;
    bool m_liked = false;
    QToolButton* m_like = nullptr;
    QLabel* m_likeCount = nullptr;
    QToolButton* m_reply = nullptr;
    QToolButton* m_more = nullptr;
    QList<QWidget*> m_pictureTiles;
    QList<QWidget*> m_pdfRows;
    QVBoxLayout* m_repliesLayout = nullptr;
    QList<CommentTile*> m_replyTiles;
    QList<cloud::ValueMap> m_replies;
    cloud::ListenerRegistration m_listener;
};
