#pragma once
// One post wherever posts are listed: author, follow button, text with links,
// pictures in a pager, like / comment / save counts with their buttons, and
// the post's PDF files; from it the author's profile, the comments, a full-page
// picture viewer and the PDF viewer open, and its author deletes it or others
// report it.
//
// The card reads its post map once. Likes and saves it makes are written back
// into its map (postChanged) so a list that builds the card again shows them;
// a like or save the store refuses is taken back on the card.
#include "cloud/core/value.h"
#include "toolkit/network_image.h"
#include "toolkit/scaffold.h"

#include <QStringList>
#include <optional>
#include <QWidget>

class FollowButton2;
class LikeButton;
class QLabel;
class SaveButton;
namespace toolkit {
class PageView;
class ZoomableGallery;
} // namespace toolkit

// Text of a map's key: empty when the key is missing or null.
QString postText(const cloud::ValueMap& post, const QString& key);

// A picture of the card's pager: a tap (a press and release without a drag)
// reports tapped().
class PostPhotoPage : public toolkit::NetworkImage {
    Q_OBJECT
public:
    using toolkit::NetworkImage::NetworkImage;

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF m_pressPos;
    bool m_pressed = false;
};

class PostCard : public QWidget {
    Q_OBJECT
public:
    // The card's texts in one edition's language.
    struct Texts {
        QString pdfEntry, pdfDialogTitle, reportRow, reportTitle, reportText, reportButton, deleteRow;
        bool rightToLeft = false;
    };
    static Texts textsFor(const QString& countryCode);
    // The second line under the author's name, or nothing for its `type`.
    static std::optional<QString> roleLine(const cloud::ValueMap& post);

    PostCard(cloud::ValueMap post, QString uid, QString countryCode, QStringList following, QWidget* parent = nullptr);

    const cloud::ValueMap& post() const { return m_post; }
    QString postId() const { return postText(m_post, QStringLiteral("postId")); }
    int likeCount() const { return m_likeCount; }
    int saveCount() const { return m_saveCount; }
    int commentCount() const { return m_commentCount; }
    int shownPhotoIndex() const { return m_photoIndex; }
    bool isOwnPost() const;

    LikeButton* likeButton() const { return m_likeButton; }
    SaveButton* saveButton() const { return m_saveButton; }
    FollowButton2* followButton() const { return m_followButton; }
    toolkit::PageView* pager() const { return m_pager; }
    QLabel* photoLabel() const { return m_photoLabel; }
    QWidget* pdfEntry() const { return m_pdfEntry; }

    // The actions of the card's controls.
    void openProfile();
    void openComments();
    void openMenu();
    void openPdfList();
    void openImageFullScreen(QStringList photos, int index);

Q_SIGNALS:
    // The card's map after a like or save of the user (or after one was taken back).
    void postChanged(const cloud::ValueMap& post);
    // The post was deleted by its author: the card should leave its list.
    void removed();

private:
    void buildHeader(class QVBoxLayout* layout);
    void buildPhotos(class QVBoxLayout* layout);
    void buildActions(class QVBoxLayout* layout);
    void toggled(const QString& field, bool on);
    void undoToggle(const QString& field, bool on);
    void updateCounts();
    void startDelete();
    void startReport();

    cloud::ValueMap m_post;
    QString m_uid;
    QString m_countryCode;
    Texts m_texts;
    QStringList m_likes;
    QStringList m_save;
    QStringList m_photos;
    int m_likeCount = 0;
    int m_saveCount = 0;
    int m_commentCount = 0;
    int m_photoIndex = 0;
    bool m_following = false;

    LikeButton* m_likeButton = nullptr;
    SaveButton* m_saveButton = nullptr;
    FollowButton2* m_followButton = nullptr;
    toolkit::PageView* m_pager = nullptr;
    QLabel* m_photoLabel = nullptr;
    QLabel* m_likeCountLabel = nullptr;
    QLabel* m_saveCountLabel = nullptr;
    QWidget* m_pdfEntry = nullptr;
    QWidget* m_nameBlock = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The post's pictures full page: "Image i/n" and a zoomable gallery.
class PostPhotoViewer : public toolkit::Scaffold {
    Q_OBJECT
public:
    PostPhotoViewer(QStringList photos, int startIndex, QWidget* parent = nullptr);

    int currentImageIndex() const { return m_currentImageIndex; }
    toolkit::ZoomableGallery* gallery() const { return m_gallery; }

private:
    void updateTitle();

    QStringList m_photos;
    int m_currentImageIndex;
    toolkit::ZoomableGallery* m_gallery;
};
