/*
 * Shows the Algerian feed: posts mixed with a posting prompt, a banner, ads and promoted courses.
 * State such as m_posts, m_wide and m_promoList goes through relayout() into m_layout, a list of
 * items, and buildRow() turns an item into a widget when the list needs it. Pages arrive through
 * DzPageLoad::run(), which filters them, lays them out and counts views. After a change to the
 * posts, the width or the loading state, relayout() has to run, or the rows no longer match. The
 * body stays behind a waiting page until the announcements read has ended.
 */
#include "screens/feed/infinite_scroll_list_view_dz.h"

#include "screens/tutorials/tutorial_details_screen2.h"
#include "widgets/tutorial_photo_widget.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "cloud/core/settings.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/ad_manager.h"
#include "resources/tutorial_service.h"
#include "screens/feed/dz_video_ad.h"
#include "screens/feed/feed_parts.h"
#include "screens/feed/post_screen.h"
#include "screens/profile/profile_screen.h"
#include "services/feed_service.h"
#include "toolkit/dialogs.h"
#include "toolkit/lazy_list_view.h"
#include "toolkit/navigator.h"
#include "toolkit/network_image.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "toolkit/theme.h"
#include "toolkit/visibility_detector.h"
#include "utils/session.h"
#include "utils/utils.h"
#include "widgets/ads/ad_container_banner_web.h"
#include "widgets/ads/ad_container_side_bar_web.h"
#include "widgets/ads/post_ad_container.h"
#include "widgets/post_card.h"
#include "widgets/post_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One reader serves all lists of this class. While it is empty, pages come from the store.
InfiniteScrollListViewDZ::PageReader& dzPageReader()
{
    static InfiniteScrollListViewDZ::PageReader reader;
    return reader;
}

// While no opener is set, the details button of a course opens TutorialDetailsScreen2.
InfiniteScrollListViewDZ::CourseOpener& courseOpener()
{
    static InfiniteScrollListViewDZ::CourseOpener opener;
    return opener;
}

// A session that cannot give a manager throws velnor::Error. This turns it into a null pointer, so
// callers test the pointer and go on without advertising.
std::shared_ptr<AdManager> sharedAdManager()
{
    try {
        return session().adManager();
    } catch (const velnor::Error& e) {
        velnor::logLine(QStringLiteral("No advertising: ") + e.text());
        return nullptr;
    }
}

int windowWidth(const QWidget* w)
{
    // Layout decisions follow the whole window, not the list, which is narrower when the side
    // column is shown.
    return w->window() ? w->window()->width() : w->width();
}

int windowHeight(const QWidget* w)
{
    return w->window() ? w->window()->height() : w->height();
}

// A course's text field; a missing field, or one of another kind, is empty.
QString dzTextOf(const cloud::ValueMap& course, const QString& key)
{
    const cloud::Value* v = course.find(key);
    return v && v->isText() ? v->asText() : QString();
}

// A widget that reports a click on itself.
class Tappable : public QFrame {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must still be inside the widget, so pressing and then dragging away cancels
        // the tap. An empty onTap is allowed.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

} // namespace

// Writes one log line when the list is first drawn with posts in it: the
// moment a student sees the feed, which start-up is measured against.
class FirstPostsFrame : public QObject {
public:
    // Takes a function rather than a number because there are no posts yet at construction. The
    // viewport is the parent and deletes this object if no post is ever drawn.
    FirstPostsFrame(QWidget* viewport, std::function<int()> posts)
        : QObject(viewport), m_posts(std::move(posts))
    {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Paints of an empty list pass by, and the filter waits for the next one.
        if (event->type() == QEvent::Paint && m_posts() > 0) {
            const int count = m_posts();
            // Removed at once, so a second paint before the timer fires cannot write a second
            // line.
            watched->removeEventFilter(this);
            // After this paint has been done.
            QTimer::singleShot(0, this, [this, count] {
                velnor::logLine(QStringLiteral("Feed drawn with ") + QString::number(count) + QStringLiteral(" posts"));
                deleteLater();
            });
        }
        // The paint is only watched, not swallowed; the viewport still draws itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<int()> m_posts;
};

// One page request, owned by no widget: it finds its list again through a
// guard when the answer comes, and drops the answer when a refresh came first.
// The cursor moves only with a page that is applied.
struct DzPageLoad {
    // `generation` is the list's number when the request was made. All arguments are held by
    // value, so the wait does not depend on the list staying alive.
    static QCoro::Task<> run(QPointer<InfiniteScrollListViewDZ> self, cloud::Query query, bool more,
                             quint64 generation)
    {
        QCoro::Task<feed_parts::PageRead> reading = feed_parts::tryReadPage(dzPageReader(), query);
        const feed_parts::PageRead read = co_await std::move(reading);
        const cloud::QuerySnapshot& page = read.page;
        const std::optional<QString>& failure = read.failure;
        // The list may have been deleted during the wait, so nothing of it is touched before this
        // test.
        if (!self)
            co_return;
        // m_loading stays as it is: the refresh has already started a request of its own, and the
        // flag speaks for that one.
        if (generation != self->m_generation) {
            Q_EMIT self->pageFinished();
            co_return;
        }
        if (failure) {
            // A failure is only logged. After a failed later page the cursor still stands, so the
            // next scroll near the end asks for the same page again.
            velnor::logLine(QStringLiteral("Error loading posts: ") + *failure);
            self->m_loading = false;
            self->relayout(false);
            Q_EMIT self->pageFinished();
            co_return;
        }
        // The cursor is taken from the page before filtering. Even when the filter drops every
        // post of a page, the next request moves on. An empty later page clears the cursor, which
        // ends the loading.
        if (!page.isEmpty())
            self->m_lastDocument = page.docs().last();
        else if (more)
            self->m_lastDocument.reset();
        QList<cloud::ValueMap> maps;
        for (const cloud::DocumentSnapshot& doc : page.docs())
            maps.append(doc.data());
        // The filter gives two results: the posts to show, and the ids whose views countViews()
        // reports.
        dz_feed::FilteredPage kept = dz_feed::filterPage(maps, self->m_currentUserUID);
        if (!more)
            self->m_posts.clear();
        self->m_posts.append(kept.kept);
        self->m_loading = false;
        // A first page replaces all rows; a later one rebuilds only the rows whose item changed.
        self->relayout(!more);
        self->countViews(kept.toCount);
        Q_EMIT self->pageFinished();
        // The first page is followed at once by a second. m_loading must be false by now, or
        // loadMorePosts() would return without asking. The second request runs with `more` set, so
        // the chain ends there.
        if (!more)
            self->loadMorePosts();
    }
};

void InfiniteScrollListViewDZ::setPageReader(PageReader reader)
{
    dzPageReader() = std::move(reader);
}

void InfiniteScrollListViewDZ::setCourseOpener(CourseOpener opener)
{
    courseOpener() = std::move(opener);
}

// The order in the body matters: the user's id comes before the moderation read that uses it, and
// the promoted courses and the width come before loadPosts(), whose relayout() depends on them.
InfiniteScrollListViewDZ::InfiniteScrollListViewDZ(QString countryCode, QString uid, QString username,
                                                   QString userType, QString speciality, QString photoUrl,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_countryCode(std::move(countryCode))
    , m_uid(std::move(uid))
    , m_username(std::move(username))
    , m_userType(std::move(userType))
    , m_speciality(std::move(speciality))
    , m_photoUrl(std::move(photoUrl))
    , m_stack(new QStackedWidget)
    , m_list(new toolkit::LazyListView)
    , m_sideColumn(new QWidget)
{
    setObjectName(QStringLiteral("InfiniteScrollListViewDZ"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    auto* waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("announcementWait"));
    auto* waitLayout = new QVBoxLayout(waiting);
    waitLayout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    // Page 0 of the stack is the wait and page 1 the body; fetchAnnouncement() and bodyShown()
    // rely on these numbers.
    m_stack->addWidget(waiting);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("feedBody"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sideColumn->setObjectName(QStringLiteral("sideColumn"));
    auto* sideLayout = new QVBoxLayout(m_sideColumn);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_sideColumn);
    row->addWidget(m_list, 1);
    m_stack->addWidget(body);

    m_list->setEstimatedRowHeight(400);
    m_list->setCacheExtent(600);
    m_list->setBuilder([this](int index) { return buildRow(index); });
    connect(m_list, &toolkit::LazyListView::refreshRequested, this, &InfiniteScrollListViewDZ::refresh);
    new FirstPostsFrame(m_list->viewport(), [this] { return int(m_posts.size()); });

    m_currentUserUID = signedInUidOrEmpty();
    // Tossed once per list, so a refresh does not swap the order of the ads.
    m_showSquareAdFirst = QRandomGenerator::global()->bounded(2) == 0;
    readModeration();
    initTutorialList();
    // Promoted courses that reach the session later (or leave it at a
    // sign-out) reach the list too.
    connect(&session(), &Session::promotedCoursesChanged, this, [this] {
        // The courses are taken in either width, ready for a narrower window. Only the narrow
        // layout has promotion rows, so the wide one needs no new layout.
        takePromotedCourses();
        if (!m_wide)
            relayout(true);
    });
    if (auto manager = sharedAdManager())
        velnor::spawn(manager->preloadAdsVideos(), QStringLiteral("Error preloading ads"));
    // The video ad takes what Session::cachedAds holds now; a refresh keeps it.
    m_videoAd = new DzVideoAd(sharedAdManager(), this);
    // Connected before loadFromCache(), so that a result arriving during that call is not missed.
    connect(m_videoAd, &DzVideoAd::settled, this, &InfiniteScrollListViewDZ::videoAdSettled);
    m_videoAd->loadFromCache(session().cachedAds());
    // Set beforehand so that followWidth() sees no change of mode here and leaves the first layout
    // to loadPosts().
    m_wide = windowWidth(this) >= 600;
    followWidth();
    loadPosts();
    connect(m_list, &toolkit::LazyListView::scrolled, this, &InfiniteScrollListViewDZ::onScroll);
    fetchAnnouncement();
}

bool InfiniteScrollListViewDZ::bodyShown() const
{
    return m_stack->currentIndex() == 1;
}

void InfiniteScrollListViewDZ::setShowSquareAdFirst(bool first)
{
    m_showSquareAdFirst = first;
    relayout(true);
}

cloud::Query InfiniteScrollListViewDZ::query() const
{
    return feed_service::latestPosts(QStringLiteral("DZ"), dz_feed::kPageSize);
}

void InfiniteScrollListViewDZ::loadPosts()
{
    // The flag comes first: relayout() rebuilds the loading row, and buildRow() shows the spinner
    // only while it is set.
    m_loading = true;
    relayout(false);
    velnor::spawn(DzPageLoad::run(QPointer<InfiniteScrollListViewDZ>(this), query(), false, m_generation),
                  QStringLiteral("Error loading posts"));
}

void InfiniteScrollListViewDZ::loadMorePosts()
{
    // Without a cursor there is no page to continue from; while a page is loading, a second
    // request would bring the same posts twice.
    if (!m_lastDocument || m_loading)
        return;
    m_loading = true;
    relayout(false);
    velnor::spawn(DzPageLoad::run(QPointer<InfiniteScrollListViewDZ>(this), query().startAfter(*m_lastDocument),
                                  true, m_generation),
                  QStringLiteral("Error loading posts"));
}

void InfiniteScrollListViewDZ::onScroll()
{
    if (m_loading)
        return;
    if (m_list->scrollOffset() >= m_list->maxScrollOffset() - dz_feed::kLoadMoreDistance)
        loadMorePosts();
}

void InfiniteScrollListViewDZ::refresh()
{
    // Pages still under way belong to the list before the refresh.
    ++m_generation;
    // The posts and the cursor go together, since an old cursor would continue a list that is
    // gone. The ad order and the promoted courses stay. loadPosts() lays out the emptied list, and
    // fetchAnnouncement() covers it until its read has ended.
    m_posts.clear();
    m_lastDocument.reset();
    m_loading = false;
    loadPosts();
    fetchAnnouncement();
}

void InfiniteScrollListViewDZ::countViews(const QStringList& ids)
{
    // A view is counted for a user, so without a signed-in one there is nothing to write.
    if (m_currentUserUID.isEmpty())
        return;
    for (const QString& id : ids) {
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine, while captures would be lost with the lambda object at the first
        // wait.
        auto count = [](QString postId, QString uid, QPointer<InfiniteScrollListViewDZ> self) -> QCoro::Task<> {
            try {
                co_await feed_service::countView(postId, uid);
            } catch (const std::exception&) {
                // Caught for each post on its own, so one failed write does not affect the others.
                velnor::logLine(QStringLiteral("Error counting a view of ") + postId + QStringLiteral(": ")
                                + velnor::currentExceptionText());
            }
            // Sent after a failure as well: it tells that an attempt has ended, not that it
            // succeeded.
            if (self)
                Q_EMIT self->viewCounted();
        };
        velnor::spawn(count(id, m_currentUserUID, QPointer<InfiniteScrollListViewDZ>(this)));
    }
}

void InfiniteScrollListViewDZ::videoAdSettled()
{
    // The row is looked up by its kind because its index moves as the layout changes. In the wide
    // layout there is no such item and nothing happens.
    for (int i = 0; i < m_layout.items.size(); ++i)
        if (m_layout.items[i].kind == dz_feed::ItemKind::VideoAd)
            m_list->rebuildRow(i);
}

void InfiniteScrollListViewDZ::readModeration()
{
    // One read at a time: the flag is set here and cleared when the read ends, whether it
    // succeeded or failed.
    if (m_moderationReading)
        return;
    m_moderationReading = true;
    auto read = [](QString uid, QPointer<InfiniteScrollListViewDZ> self) -> QCoro::Task<> {
        std::optional<dz_feed::Moderation> fields;
        QString failure;
        try {
            fields = co_await feed_service::readModeration(uid);
        } catch (const std::exception&) {
            failure = velnor::currentExceptionText();
            velnor::logLine(QStringLiteral("Error reading the user's fields: ") + failure);
        }
        if (!self)
            co_return;
        self->m_moderationReading = false;
        // A failed read leaves fields from an earlier read in place.
        if (fields)
            self->m_moderation = fields;
        // A tap on the prompt was waiting for this read. It is answered now, by the dialog or the
        // composer on success and by the failure's text otherwise, and the flag is cleared so that
        // it is answered once.
        if (self->m_promptWaiting) {
            self->m_promptWaiting = false;
            if (fields)
                self->actOnPrompt();
            else
                toolkit::showSnackBar(self, failure);
        }
        Q_EMIT self->moderationFinished();
    };
    velnor::spawn(read(m_currentUserUID, QPointer<InfiniteScrollListViewDZ>(this)));
}

// Acts at once when the moderation fields are known. Otherwise the tap is remembered in a flag,
// not a count, so several impatient taps still open one page.
void InfiniteScrollListViewDZ::promptTapped()
{
    if (m_moderation) {
        actOnPrompt();
        return;
    }
    // Not read yet (or the read failed): wait for the read, starting it again
    // when none is under way.
    m_promptWaiting = true;
    readModeration();
}

void InfiniteScrollListViewDZ::actOnPrompt()
{
    if (!m_moderation)
        return;
    // A refused user gets the message and the method ends, so the composer is not opened.
    if (m_moderation->refused()) {
        velnor::spawn(toolkit::showMessageDialog(this, QStringLiteral("غير مسموح بالنشر"),
                                                 QStringLiteral("لقد تم حظرك من النشر بسبب مخالفتك لشروط و سياسات "
                                                                "استخدام المنصة"),
                                                 QStringLiteral("حسنًا"), true));
        return;
    }
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new PostScreen(m_uid, m_username, m_userType, m_speciality, m_photoUrl));
}

// Covers the body with the waiting page until the announcements read has ended. A failed read
// uncovers it too, so a missing answer from the store does not hide the feed for good.
void InfiniteScrollListViewDZ::fetchAnnouncement()
{
    m_announcementDone = false;
    m_stack->setCurrentIndex(0);
    // This counter is separate from the one for pages. If read 1 is under way when a refresh
    // starts read 2, the answer to read 1 finds 2 here and leaves the cover up for read 2 to lift.
    const quint64 generation = ++m_announcementGeneration;
    auto fetch = [](QPointer<InfiniteScrollListViewDZ> self, quint64 generation) -> QCoro::Task<> {
        try {
            // The chosen announcement is not shown; the read only gates the body.
            co_await feed_service::activeAnnouncements().get();
        } catch (const std::exception&) {
            velnor::logLine(QStringLiteral("Error reading announcements: ") + velnor::currentExceptionText());
        }
        if (!self || generation != self->m_announcementGeneration)
            co_return;
        self->m_announcementDone = true;
        self->m_stack->setCurrentIndex(1);
    };
    velnor::spawn(fetch(QPointer<InfiniteScrollListViewDZ>(this), generation));
}

void InfiniteScrollListViewDZ::initTutorialList()
{
    // Tossed once per list: it decides whether the priority or the excellence courses come first
    // each time the courses are taken.
    m_firstPromoIsPriority = QRandomGenerator::global()->bounded(2) == 0;
    takePromotedCourses();
}

// Fills m_promoList anew from the session's two lists, the chosen one first. It only changes the
// data; a caller whose rows are already built has to call relayout() itself.
void InfiniteScrollListViewDZ::takePromotedCourses()
{
    const QList<cloud::ValueMap>& first = m_firstPromoIsPriority ? session().priorityCourses() : session().excellenceCourses();
    const QList<cloud::ValueMap>& second = m_firstPromoIsPriority ? session().excellenceCourses() : session().priorityCourses();
    // A course without an id can be neither opened nor counted: it is left out.
    m_promoList.clear();
    QStringList ids;
    for (const QList<cloud::ValueMap>* list : {&first, &second}) {
        for (const cloud::ValueMap& course : *list) {
            const QString id = dzTextOf(course, QStringLiteral("tutorialID"));
            if (id.isEmpty()) {
                velnor::logLine(QStringLiteral("Skipping a course without an id"));
                continue;
            }
            m_promoList.append(course);
            ids.append(id);
        }
    }
    if (m_promoList.isEmpty()) {
        // The list stays empty, so relayout() passes a promoCount of 0.
        velnor::logLine(QStringLiteral("No tutorials available."));
        return;
    }
    velnor::logLine(QStringLiteral("Tutorial list initialized with: [") + ids.join(QStringLiteral(", "))
                    + QStringLiteral("]"));
}

// Adds one impression in the store and then in the copy in memory. `inMemory` may be null, which
// skips the copy; otherwise the list it points to must outlive the write, because it is used after
// the wait.
QCoro::Task<> InfiniteScrollListViewDZ::incrementImpressions(QString tutorialID, QList<cloud::ValueMap>* inMemory)
{
    try {
        cloud::ValueMap change;
        // The store does the adding, so impressions counted by several users at the same time are
        // not lost, as they could be with a read followed by a write.
        change.insert(QStringLiteral("impressions"), cloud::FieldValue::increment(1));
        co_await TutorialService().course(tutorialID).update(change);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error incrementing impressions: ") + velnor::currentExceptionText());
        // The copy is raised only after the write went through, so it does not run ahead of the
        // store.
        co_return;
    }
    if (!inMemory)
        co_return;
    for (cloud::ValueMap& course : *inMemory) {
        if (dzTextOf(course, QStringLiteral("tutorialID")) == tutorialID) {
            course.insert(QStringLiteral("impressions"),
                          cloud::Value(course.value(QStringLiteral("impressions")).toInt() + 1));
            break;
        }
    }
}

void InfiniteScrollListViewDZ::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followWidth();
}

// Fits the side column and the kind of layout to the window. The constructor calls it once, and
// every resize calls it again.
void InfiniteScrollListViewDZ::followWidth()
{
    const int width = windowWidth(this);
    const bool wide = width >= 600;
    // A window 1200 pixels wide gives the column 300.
    m_sideColumn->setFixedWidth(width / 4);
    // The side bar is made the first time the window is wide and then kept; a narrow window only
    // hides its column. Without an ad manager it stays unmade, and the next wide resize tries
    // again.
    if (wide && !m_sideBar) {
        if (auto manager = sharedAdManager()) {
            m_sideBar = new AdContainerSideBARWeb(QStringLiteral("sidebar"), manager);
            m_sideColumn->layout()->addWidget(m_sideBar);
        }
    }
    m_sideColumn->setVisible(wide);
    // Laid out anew only when the window crosses 600 pixels, not at every step of a resize.
    // Everything is rebuilt because both the items and the margins of the post rows differ.
    if (wide != m_wide) {
        m_wide = wide;
        relayout(true);
    }
}

// Works out m_layout from the current state and brings the list's rows in line with it. Pass true
// when a row's content may have changed although its item looks the same, false when the list only
// grew or the loading state changed.
void InfiniteScrollListViewDZ::relayout(bool rebuild)
{
    const dz_feed::Layout old = m_layout;
    const int oldCount = m_list->count();
    if (m_wide) {
        m_layout = {};
        // The wide layout has no ads or promotions between the posts: two posts give prompt, post
        // 0, post 1, loading. The -1 marks an item that has no post.
        for (int i = 0; i < m_posts.size(); ++i)
            m_layout.items.append({dz_feed::ItemKind::Post, i});
        m_layout.items.prepend({dz_feed::ItemKind::Prompt, -1});
        m_layout.items.append({dz_feed::ItemKind::Loading, -1});
        // Carried over unchanged, so the narrow layout finds its last ad kind again after a spell
        // in a wide window.
        m_layout.lastAdKind = m_lastAdKind;
    } else {
        dz_feed::LayoutInput in;
        in.postCount = int(m_posts.size());
        in.squareAd = session().squareAdAvailable();
        in.videoAd = session().videoAdAvailable();
        in.showSquareAdFirst = m_showSquareAdFirst;
        in.lastAdKind = m_lastAdKind;
        in.promoCount = int(m_promoList.size());
        m_layout = dz_feed::narrowLayout(in);
        // The result is kept and handed in again as input to the next narrow layout.
        m_lastAdKind = m_layout.lastAdKind;
    }
    m_list->setCount(int(m_layout.items.size()));
    // Items hold a post's index, not the post itself. After post 3 is removed, another post has
    // index 3 and the comparison below would see no difference, so such changes need the full
    // reset.
    if (rebuild) {
        m_list->reset();
        return;
    }
    // Rebuild the rows whose item changed; the others stay as they are.
    for (int i = 0; i < m_layout.items.size(); ++i) {
        // The loading item is never taken as the same, because its look depends on m_loading,
        // which the item does not hold. Going from 5 to 10 posts in the wide layout, row 6 changes
        // from loading to post 5, so rows 6 to 11 are rebuilt and rows 0 to 5 stay.
        const bool same = i < old.items.size() && i < oldCount && old.items[i].kind == m_layout.items[i].kind
                          && old.items[i].post == m_layout.items[i].post
                          && m_layout.items[i].kind != dz_feed::ItemKind::Loading;
        if (!same)
            m_list->rebuildRow(i);
    }
}

// An item with nothing to show still needs a widget at its index; a height of zero keeps it out of
// sight.
QWidget* InfiniteScrollListViewDZ::emptyRow(const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    row->setFixedHeight(0);
    return row;
}

QWidget* InfiniteScrollListViewDZ::buildRow(int index)
{
    // An index outside the current layout gets an empty row instead of a read past the end.
    if (index < 0 || index >= m_layout.items.size())
        return emptyRow(QStringLiteral("emptyRow"));
    const dz_feed::LayoutItem item = m_layout.items[index];
    switch (item.kind) {
    case dz_feed::ItemKind::Banner:
        return buildBanner();
    case dz_feed::ItemKind::Prompt:
        return buildPrompt();
    case dz_feed::ItemKind::SquareAd:
        return buildSquareAd(index);
    case dz_feed::ItemKind::VideoAd:
        // Shown only once its player is ready; an empty item until then, and
        // for good when there is no video or the player failed.
        if (m_videoAd && m_videoAd->isReady())
            return m_videoAd->buildCard(windowWidth(this));
        return emptyRow(QStringLiteral("videoAdSlot"));
    case dz_feed::ItemKind::Promotion:
        return buildPromotion(index);
    case dz_feed::ItemKind::Post:
        return buildPostRow(item.post);
    case dz_feed::ItemKind::Loading:
        // Leaves the switch for the code below, which builds the loading row.
        break;
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("loadingRow"));
    auto* layout = new QHBoxLayout(row);
    // The loading item is in the layout even when nothing loads; it then takes no height.
    if (m_loading) {
        layout->setContentsMargins(0, 12, 0, 12);
        layout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    } else {
        row->setFixedHeight(0);
    }
    return row;
}

QWidget* InfiniteScrollListViewDZ::buildPostRow(int post)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("postRow"));
    auto* layout = new QHBoxLayout(row);
    if (m_wide) {
        // A tenth of the window on each side: 120 pixels at a width of 1200.
        const int side = windowWidth(this) / 10;
        layout->setContentsMargins(side, 15, side, 15);
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // refresh() empties m_posts before the layout is made anew, so an item may for a moment point
    // past the posts. The row then stays without a card.
    if (post < 0 || post >= m_posts.size())
        return row;
    auto* card = new PostCard(m_posts[post], m_currentUserUID, QStringLiteral("DZ"), session().following());
    layout->addWidget(card);
    // The handlers below find the post by its id. The row's index would be wrong as soon as a post
    // before it is removed.
    const QString postId = card->postId();
    QPointer<InfiniteScrollListViewDZ> self(this);
    connect(card, &PostCard::postChanged, this, [self, postId](const cloud::ValueMap& changed) {
        if (!self)
            return;
        // The change goes into m_posts as well, since a row that is built again takes its card
        // from there.
        for (cloud::ValueMap& p : self->m_posts)
            if (p.value(QStringLiteral("postId")).toString() == postId)
                p = changed;
    });
    connect(card, &PostCard::removed, this, [self, postId] {
        if (!self)
            return;
        for (int i = 0; i < self->m_posts.size(); ++i) {
            if (self->m_posts[i].value(QStringLiteral("postId")).toString() == postId) {
                // The indexes of the later posts shift, hence the full rebuild. The return ends
                // the loop right after the list it walks was changed.
                self->m_posts.removeAt(i);
                self->relayout(true);
                return;
            }
        }
    });
    return row;
}

QWidget* InfiniteScrollListViewDZ::buildPrompt()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("postingPrompt"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* avatar = new toolkit::NetworkImage(session().photoUrl());
    // A new profile photo shows at once.
    connect(&session(), &Session::profileChanged, avatar, [avatar] {
        if (avatar->address() != session().photoUrl())
            avatar->setAddress(session().photoUrl());
    });
    avatar->setCircle(true);
    avatar->setFit(toolkit::NetworkImage::Fit::Cover);
    avatar->setFixedSize(44, 44);
    auto* card = new Tappable;
    card->setObjectName(QStringLiteral("promptCard"));
    card->setCursor(Qt::PointingHandCursor);
    // The rule names the card itself. A QLabel is a QFrame too, so a plain QFrame rule would also
    // give the text inside its own background and corners.
    card->setStyleSheet(QStringLiteral("QFrame#promptCard { background: %1; border-radius: 20px; }")
                            .arg(toolkit::theme().secondaryContainer.name()));
    auto* cardLayout = new QHBoxLayout(card);
    auto* text = new QLabel(QStringLiteral("عندك سؤال ؟ او ملف تريد مشاركته ؟"));
    text->setTextFormat(Qt::PlainText);
    text->setLayoutDirection(Qt::RightToLeft);
    // Absolute: in a right-to-left label a plain AlignRight would mean the left.
    text->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    cardLayout->addWidget(text);
    QPointer<InfiniteScrollListViewDZ> self(this);
    card->onTap = [self] {
        if (self)
            self->promptTapped();
    };
    layout->addWidget(avatar);
    layout->addWidget(card, 1);
    return row;
}

QWidget* InfiniteScrollListViewDZ::buildSquareAd(int index)
{
    auto manager = sharedAdManager();
    if (!manager)
        return emptyRow(QStringLiteral("squareAdSlot"));
    // One container is made on first need and used again. Adding it to the new row's layout takes
    // it out of the row that held it before.
    if (!m_squareAd)
        m_squareAd = new PostAdContainer(QStringLiteral("square"), manager);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("squareAdSlot"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_squareAd);
    // The one square ad lives in its row: keep that row while it holds it.
    for (int i : m_list->builtRows())
        if (i != index)
            m_list->setKeepAlive(i, false);
    // Were this row dropped while scrolling, the ad would be deleted with it, as its child.
    m_list->setKeepAlive(index, true);
    return row;
}

QWidget* InfiniteScrollListViewDZ::buildBanner()
{
    // The web banner needs both an available ad and a manager. When either is missing, the slot
    // shows the pictures of the excellence courses.
    if (session().webBannerAdAvailable()) {
        if (auto manager = sharedAdManager())
            return new AdContainerBannerWeb(QStringLiteral("webbanner"), manager);
    }
    auto* banner = new TutorialPhotoWidget(session().excellenceCoursesToCount());
    banner->setObjectName(QStringLiteral("tutorialPhotoWidgetSlot"));
    return banner;
}

// `position` is the row's index in the layout, not a number in m_promoList; the picker chooses the
// course for it. A negative answer means there is none, and the row stays empty.
QWidget* InfiniteScrollListViewDZ::buildPromotion(int position)
{
    const int index = m_promoPicker.courseFor(position, int(m_promoList.size()));
    if (index < 0) {
        velnor::logLine(QStringLiteral("No tutorials available."));
        return emptyRow(QStringLiteral("promotionRow"));
    }
    // A copy, because takePromotedCourses() may refill m_promoList while this row is still shown.
    const cloud::ValueMap course = m_promoList[index];
    const QString tutorialID = dzTextOf(course, QStringLiteral("tutorialID"));
    const QString creatorUid = dzTextOf(course, QStringLiteral("creatorUid"));
    const toolkit::Theme& t = toolkit::theme();

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("promotionRow"));
    row->setProperty("tutorialID", tutorialID);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(feed_parts::rule());

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 8, 10, 8);
    header->addWidget(feed_parts::sponsorAvatar());
    auto* nameBlock = new Tappable;
    nameBlock->setObjectName(QStringLiteral("teacherBlock"));
    nameBlock->setCursor(Qt::PointingHandCursor);
    auto* names = new QVBoxLayout(nameBlock);
    names->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(dzTextOf(course, QStringLiteral("teacher")));
    name->setObjectName(QStringLiteral("teacherName"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* role = new QLabel(QStringLiteral("استاذ"));
    role->setTextFormat(Qt::PlainText);
    role->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11px;"));
    names->addWidget(name);
    names->addWidget(role);
    QPointer<InfiniteScrollListViewDZ> self(this);
    // The handler holds the creator's id itself, and a course without one ignores the tap.
    nameBlock->onTap = [self, creatorUid] {
        if (!self || creatorUid.isEmpty())
            return;
        if (toolkit::Navigator* nav = toolkit::Navigator::of(self))
            nav->push(new ProfileScreen(creatorUid, QStringLiteral("DZ")));
    };
    header->addWidget(nameBlock);
    header->addStretch(1);
    auto* details = new QPushButton(QStringLiteral("المزيد من التفاصيل"));
    details->setObjectName(QStringLiteral("courseDetailsButton"));
    connect(details, &QPushButton::clicked, this, [self, tutorialID] {
        if (!self)
            return;
        toolkit::Navigator* nav = toolkit::Navigator::of(self);
        if (!nav)
            return;
        // The opener that was set wins over the standard page. It is looked up at the click, so
        // one set after the row was built still counts.
        nav->push(courseOpener() ? courseOpener()(tutorialID) : new TutorialDetailsScreen2(tutorialID));
    });
    header->addWidget(details);
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("courseMenuButton"));
    menu->setText(QStringLiteral("⋮"));
    menu->setAutoRaise(true);
    connect(menu, &QToolButton::clicked, this, [self] {
        if (!self)
            return;
        toolkit::DialogOptions options;
        options.rightToLeft = true;
        options.objectName = QStringLiteral("courseMenuDialog");
        options.actions = {toolkit::DialogAction{QStringLiteral("الابلاغ عن هذه الدورة"), QVariant(true)}};
        velnor::spawn([](toolkit::DialogOptions o, QPointer<InfiniteScrollListViewDZ> s) -> QCoro::Task<> {
            if (s)
                co_await toolkit::showDialog(s, o);
        }(options, self));
    });
    header->addWidget(menu);
    column->addLayout(header);

    auto* description = new post_text::PostTextView(dzTextOf(course, QStringLiteral("description")), t.bodyLarge,
                                         post_text::Variant::FeedList);
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->setContentsMargins(10, 0, 10, 8);
    descriptionRow->addWidget(description);
    column->addLayout(descriptionRow);

    auto* media = new toolkit::NetworkImage;
    media->setObjectName(QStringLiteral("promotionMedia:") + QString::number(position));
    media->setFit(toolkit::NetworkImage::Fit::Cover);
    const QStringList pictures = course.value(QStringLiteral("photoUrls")).toStringList();
    // Only the first picture is shown; a course without pictures gets an empty address.
    media->setAddress(pictures.isEmpty() ? QString() : pictures.first());
    // Half the window's height, so 400 in a window of 800, and at least 1. It is fixed when the
    // row is built and changes only when the row is built again.
    media->setFixedHeight(std::max(1, windowHeight(this) / 2));
    column->addWidget(media);
    column->addWidget(feed_parts::rule());

    auto* detector = new toolkit::VisibilityDetector(media);
    // An impression counts once more than half of the picture is in view; exactly half is not
    // enough. The flag belongs to the list, not to the row, so after one promotion has counted,
    // the other rows do not count either.
    connect(detector, &toolkit::VisibilityDetector::visibilityChanged, this, [self, tutorialID](double fraction) {
        if (!self || fraction <= 0.5 || self->m_promoCounted)
            return;
        // Set before the write is started, so further visibility changes during the write do not
        // count again.
        self->m_promoCounted = true;
        QList<cloud::ValueMap>* first = self->m_firstPromoIsPriority ? session().priorityCoursesToCount()
                                                                   : session().excellenceCoursesToCount();
        velnor::spawn(incrementImpressions(tutorialID, first));
    });
    return row;
}
