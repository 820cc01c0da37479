#pragma once
// The Algerian feed list: the edition's posts, newest first, fifteen at a
// time, the next page when the user comes within 600 pixels of the end, pull
// to refresh. Teachers' posts leave the list once 1,000 distinct viewers have
// seen them; the list counts its viewer in the background.
//
// Wider than 600 pixels the side-bar ad stands beside the list, which holds the
// posting prompt and the posts. Narrower, the list interleaves the banner, the
// prompt, two ad slots and the course promotions with the posts (see
// dz_feed_layout.h). The prompt's photo and the promoted courses follow the
// session while the list lives.
//
// Posting is refused to banned users and to users with three warnings; until
// the user's fields have been read, a tap on the prompt waits for the read (or
// starts it again after a failure, whose text it shows).
#include "cloud/firestore/firestore.h"
#include "screens/feed/dz_feed_layout.h"
#include "services/dz_feed_data.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace toolkit {
class LazyListView;
}
class PostAdContainer;
class DzVideoAd;
class QStackedWidget;

class InfiniteScrollListViewDZ : public QWidget {
    Q_OBJECT
public:
    // How a page is read; tests put their own reader in to hold or fail pages.
    using PageReader = std::function<QCoro::Task<cloud::QuerySnapshot>(cloud::Query)>;
    static void setPageReader(PageReader reader);
    // What opens a course's details page (the course page is not part of the
    // feed): given the course id. Without one, it opens TutorialDetailsScreen2.
    using CourseOpener = std::function<QWidget*(QString tutorialID)>;
    static void setCourseOpener(CourseOpener opener);

    InfiniteScrollListViewDZ(QString countryCode, QString uid, QString username, QString userType,
                             QString speciality, QString photoUrl, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool hasCursor() const { return m_lastDocument.has_value(); }
    const QList<cloud::ValueMap>& posts() const { return m_posts; }
    QString currentUserUID() const { return m_currentUserUID; }
    toolkit::LazyListView* list() const { return m_list; }
    bool isWide() const { return m_wide; }
    QWidget* sideBar() const { return m_sideBar; }
    bool bodyShown() const;
    // The moderation fields once read.
    std::optional<dz_feed::Moderation> moderation() const { return m_moderation; }
    // What each position of the narrow list shows now.
    const dz_feed::Layout& layout() const { return m_layout; }
    bool showSquareAdFirst() const { return m_showSquareAdFirst; }
    void setShowSquareAdFirst(bool first);
    bool promoImpressionCounted() const { return m_promoCounted; }
    const QList<cloud::ValueMap>& promoList() const { return m_promoList; }
    // The video ad of the ad slots (see dz_video_ad.h).
    DzVideoAd* videoAd() const { return m_videoAd; }

    void loadPosts();
    void loadMorePosts();
    void onScroll();
    void refresh();
    // The posting prompt's tap.
    void promptTapped();
    // Adds one impression to the course, in the store and, when the course is
    // in `inMemory`, there too.
    static QCoro::Task<> incrementImpressions(QString tutorialID, QList<cloud::ValueMap>* inMemory);

Q_SIGNALS:
    // A page request ended (applied, failed or dropped as stale).
    void pageFinished();
    // The moderation read ended (read or failed).
    void moderationFinished();
    // Each background view count ended.
    void viewCounted();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend struct DzPageLoad;
    cloud::Query query() const;
    void readModeration();
    void actOnPrompt();
    void fetchAnnouncement();
    void followWidth();
    void relayout(bool rebuild);
    QWidget* buildRow(int index);
    QWidget* buildPostRow(int post);
    QWidget* buildPrompt();
    QWidget* buildSquareAd(int index);
    QWidget* buildBanner();
    QWidget* buildPromotion(int position);
    QWidget* emptyRow(const QString& name);
    void initTutorialList();
    // Takes the session's promoted courses, in the order the list drew.
    void takePromotedCourses();
    void countViews(const QStringList& ids);
    void videoAdSettled();

    QString m_countryCode;
    QString m_uid;
    QString m_username;
    QString m_userType;
    QString m_speciality;
    QString m_photoUrl;
    QString m_currentUserUID;

    bool m_loading = false;
    QList<cloud::ValueMap> m_posts;
    std::optional<cloud::DocumentSnapshot> m_lastDocument;
    quint64 m_generation = 0;

    std::optional<dz_feed::Moderation> m_moderation;
    bool m_moderationReading = false;
    bool m_promptWaiting = false;

    bool m_showSquareAdFirst = false;
    QString m_lastAdKind;
    QPointer<PostAdContainer> m_squareAd;
    QList<cloud::ValueMap> m_promoList;
    bool m_firstPromoIsPriority = true;
    dz_feed::PromoPicker m_promoPicker;
    bool m_promoCounted = false;
    DzVideoAd* m_videoAd = nullptr;

    bool m_wide = false;
    bool m_announcementDone = false;
    quint64 m_announcementGeneration = 0;
    dz_feed::Layout m_layout;
    QStackedWidget* m_stack;
    toolkit::LazyListView* m_list;
    QWidget* m_sideColumn;
    QWidget* m_sideBar = nullptr;
};
