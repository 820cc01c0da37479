/*
 * Builds the whole body of a course page again from its state whenever something changes, instead
 * of patching widgets. showCourse() stores the course, then starts two independent coroutines, one
 * for the video and one for the comments; each stores its result and calls rebuild(). A purchase
 * runs from the subscribe button through the confirmation to subscribe(), which holds the page
 * busy meanwhile. While m_busy is set the coroutines only store their results, and the rebuild in
 * setBusy(false) shows them. Every coroutine that resumes checks a QPointer to the page before it
 * touches members.
 */
#include "screens/tutorials/course_details_page.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "common/log.h"
#include "resources/tutorial_service.h"
#include "screens/tutorials/plain_label.h"
#include "common/spawn.h"
#include "screens/tutorials/tutorial_cards.h"
#include "screens/tutorials/tutorial_dashboard_students_screen.h"
#include "screens/tutorials/web_view_start.h"
#include "screens/wallet/wallet_screen.h"
#include "screens/wallet/wallet_widgets.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/with_navigator.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "widgets/video_web_view.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

using course_pages::plain;

// A missing key and a value that is not text both give an empty string, so a malformed comment
// still gets its card.
QString courseTextOf(const cloud::ValueMap& map, const QString& key)
{
    const cloud::Value* v = map.find(key);
    return (v && v->isText()) ? v->toString() : QString();
}

} // namespace

// The store goes through TutorialService and the page keeps the one the service returns, so later
// queries and purchases share it.
CourseDetailsPage::CourseDetailsPage(course_purchase::Variant variant, std::shared_ptr<cloud::Firestore> store,
                                     QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_store(TutorialService(std::move(store)).store())
    , m_variant(variant)
{
    setRightToLeft(true);
}

// The conversion to local time comes before formatting, so the day itself can shift: 23:30 UTC on
// 1 March reads as 2 March on a machine one hour ahead.
QString CourseDetailsPage::formatTimestamp(const cloud::Timestamp& timestamp, bool withTime)
{
    const QDateTime local = timestamp.toDateTime().toLocalTime();
    return local.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
}

QString CourseDetailsPage::priceFacts(double price)
{
    // Rounds up, so 1999.2 gives "2000 DZD"; infinity and NaN are shown as 0.
    double whole = std::isfinite(price) ? std::ceil(price) : 0;
    // ceil(-0.5) is negative zero, which compares equal to 0 but keeps its sign; assigning a plain
    // 0 keeps a minus sign out of the text.
    if (whole == 0)
        whole = 0;
    return QString::number(whole, 'f', 0) + QStringLiteral(" DZD");
}

// The order matters: rebuild() shows only the progress indicator until m_loaded is set, and a
// QCoro task runs at once up to its first suspension, so m_video must exist before
// initializeWebView() takes its pointer.
void CourseDetailsPage::showCourse(const Tutorial& tutorial)
{
    m_tutorial = tutorial;
    m_loaded = true;
    setTitle(tutorial.name);
    m_video = new VideoWebView(this);
    // Hidden because it is a direct child of the page and in no layout until the video is ready.
    m_video->hide();
    rebuild();
    velnor::spawn(initializeWebView(), QStringLiteral("Error initializing Windows WebView"));
    velnor::spawn(fetchFeedback(), QStringLiteral("Error fetching comments"));
}

// Both directions rebuild: true swaps the content for a progress indicator, false brings the
// content back from the members as they are by then.
void CourseDetailsPage::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

void CourseDetailsPage::resizeEvent(QResizeEvent* event)
{
    toolkit::Scaffold::resizeEvent(event);
    // Rebuilds only when the width crosses the limit: 600 px is one column, 601 px two. A crossing
    // while busy is skipped here, since the rebuild that ends the busy state reads the width
    // again.
    if (m_loaded && !m_busy && (width() > 600) != m_twoColumns)
        rebuild();
}

// Replaces the body completely. Widgets made by an earlier call must not be kept by callers, since
// each call makes new ones; the web view is the exception.
void CourseDetailsPage::rebuild()
{
    // The web view lives on across layouts.
    if (m_video) {
        // Taken out of the old stack before the body is replaced, because a Qt child is destroyed
        // together with its parent.
        m_video->hide();
        m_video->setParent(this);
    }
    // Cleared first, so that the accessors return null or empty results while the waiting view is
    // up instead of pointing into the replaced body.
    m_videoArea = nullptr;
    m_subscribe = nullptr;
    m_support = nullptr;
    m_facts = nullptr;
    m_commentsBox = nullptr;
    if (m_busy || !m_loaded) {
        auto* waiting = new QWidget;
        auto* layout = new QVBoxLayout(waiting);
        layout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
        setBody(waiting);
        return;
    }
    m_twoColumns = width() > 600;

    m_videoArea = new QStackedWidget;
    m_videoArea->setObjectName(QStringLiteral("videoArea"));
    auto* loading = plain(QStringLiteral("LOADING ..."), QStringLiteral("color: white; font-size: 20pt;"));
    loading->setObjectName(QStringLiteral("videoLoading"));
    loading->setAlignment(Qt::AlignCenter);
    loading->setLayoutDirection(Qt::LeftToRight);   // an English text: its dots stay after it
    m_videoArea->addWidget(loading);
    // Until initializeWebView() succeeds the stack holds just the loading text. Adding the view
    // reparents it into the stack, and the explicit show() undoes the hide() from above.
    if (m_videoReady && m_video) {
        m_videoArea->addWidget(m_video);
        m_video->show();
        m_videoArea->setCurrentWidget(m_video);
    }
    m_videoArea->setMinimumHeight(240);

    m_subscribe = new QPushButton(QStringLiteral("اشتراك"));
    m_subscribe->setObjectName(QStringLiteral("subscribe"));
    m_subscribe->setMinimumHeight(44);
    m_subscribe->setCursor(Qt::PointingHandCursor);
    m_subscribe->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; font-weight: bold;"
                                              " border-radius: 8px; }"));
    // A click only opens the confirmation; subscribe() follows when the user agrees.
    connect(m_subscribe, &QPushButton::clicked, this,
            [this] { velnor::spawn(showConfirmationDialog(), QStringLiteral("Error subscribing")); });

    m_support = wallet::makeSupportLine();
    // The catalogue variant drops the underline; the other keeps the font makeSupportLine() gave
    // the button.
    if (m_variant == course_purchase::Variant::Catalogue) {
        QFont font = m_support->font();
        font.setUnderline(false);
        m_support->setFont(font);
    }

    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    // With one column the video scrolls along with the rest; with two it is placed outside the
    // scroll area and stays in view.
    if (!m_twoColumns)
        column->addWidget(m_videoArea);
    column->addWidget(m_subscribe);
    column->addWidget(buildFacts());
    column->addSpacing(20);
    column->addWidget(buildComments());
    column->addSpacing(20);
    column->addWidget(m_support, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* scroll = toolkit::makePlainScrollArea();
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(side);

    if (!m_twoColumns) {
        setBody(scroll);
        return;
    }
    auto* row = new QWidget;
    // Left to right here puts the video on the left although the page reads right to left. The
    // scroll area then sets its own direction, as it would otherwise inherit this one.
    row->setLayoutDirection(Qt::LeftToRight);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors 2 and 1 share the width, so a 900 px row gives the video about 600 px
    // and the column about 300 px.
    rowLayout->addWidget(m_videoArea, 2);
    scroll->setLayoutDirection(Qt::RightToLeft);
    rowLayout->addWidget(scroll, 1);
    setBody(row);
}

// Each text label is named "fact", which is how factLines() finds it; a new line in the card needs
// that name to be reported. The lines are name, teacher, subject, price and description.
QWidget* CourseDetailsPage::buildFacts()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("facts"));
    card->setStyleSheet(QStringLiteral("#facts { background: palette(base); border-radius: 12px; }"));
    auto* column = new QVBoxLayout(card);
    auto* name = plain(m_tutorial.name, QStringLiteral("font-weight: bold; font-size: 20pt;"));
    name->setObjectName(QStringLiteral("fact"));
    column->addWidget(name);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    const QString teacherLabel = m_variant == course_purchase::Variant::Catalogue ? QStringLiteral("الاستاذ")
                                                                                   : QStringLiteral("المعلم");
    const struct {
        char16_t icon;
        QString text;
    } rows[] = {
        {0xe7fd, teacherLabel + QStringLiteral(": ") + m_tutorial.teacher},
        {0xe865, QStringLiteral("المادة: ") + m_tutorial.module},
        {0xe227, QStringLiteral("السعر: ") + priceFacts(m_tutorial.price)},
    };
    for (const auto& r : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(courseIcon(r.icon, 20));
        auto* text = plain(r.text);
        text->setObjectName(QStringLiteral("fact"));
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    auto* about = plain(m_tutorial.description);
    about->setObjectName(QStringLiteral("fact"));
    about->setAlignment(Qt::AlignJustify);
    column->addWidget(about);
    m_facts = card;
    return card;
}

// Builds one card per entry of m_comments. The object names "commentCard", "commentLine" and
// "noComments" are the keys by which commentLines() and emptyCommentsText() read the box back.
QWidget* CourseDetailsPage::buildComments()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("comments"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plain(QStringLiteral("التعليقات"), QStringLiteral("font-weight: bold; font-size: 16pt;")));
    // The list is also empty before the query has answered and after it failed, so this text
    // appears then too; m_feedbackLoaded tells whether the query has ended.
    if (m_comments.isEmpty()) {
        auto* none = plain(QStringLiteral("لا توجد تعليقات بعد."));
        none->setObjectName(QStringLiteral("noComments"));
        column->addWidget(none);
    }
    const bool withTime = m_variant == course_purchase::Variant::Promoted;
    for (const cloud::ValueMap& comment : m_comments) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("commentCard"));
        card->setStyleSheet(QStringLiteral("#commentCard { background: palette(base); border-radius: 8px; }"));
        auto* lines = new QVBoxLayout(card);
        const cloud::Value* date = comment.find(QStringLiteral("date"));
        // Always three texts, with empty ones for fields that are absent or of another type, so a
        // line's position tells what it is.
        const QStringList texts = {
            courseTextOf(comment, QStringLiteral("name")),
            (date && date->isTimestamp()) ? formatTimestamp(date->asTimestamp(), withTime) : QString(),
            courseTextOf(comment, QStringLiteral("comment")),
        };
        for (int i = 0; i < texts.size(); ++i) {
            auto* label = plain(texts[i], i == 0 ? QStringLiteral("font-weight: bold;") : QString());
            label->setObjectName(QStringLiteral("commentLine"));
            // In a right-to-left widget Qt mirrors a plain AlignRight to the left; AlignAbsolute
            // keeps the text on the right.
            label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
            lines->addWidget(label);
        }
        column->addWidget(card);
    }
    m_commentsBox = box;
    return box;
}

// Reads the texts from the labels on screen, not from m_tutorial, and so returns an empty list
// while the page is busy or not loaded.
QStringList CourseDetailsPage::factLines() const
{
    QStringList out;
    if (m_facts)
        for (const QLabel* label : m_facts->findChildren<QLabel*>(QStringLiteral("fact")))
            out << label->text();
    return out;
}

// Searches inside each card separately, which keeps the lines of different comments apart.
QList<QStringList> CourseDetailsPage::commentLines() const
{
    QList<QStringList> out;
    if (!m_commentsBox)
        return out;
    for (const QFrame* card : m_commentsBox->findChildren<QFrame*>(QStringLiteral("commentCard"))) {
        QStringList lines;
        for (const QLabel* label : card->findChildren<QLabel*>(QStringLiteral("commentLine")))
            lines << label->text();
        out << lines;
    }
    return out;
}

QString CourseDetailsPage::emptyCommentsText() const
{
    const QLabel* none = m_commentsBox ? m_commentsBox->findChild<QLabel*>(QStringLiteral("noComments")) : nullptr;
    return none ? none->text() : QString();
}

// Loads the introduction video and lets rebuild() place the view once it works. A course without
// such a video passes an empty address.
QCoro::Task<> CourseDetailsPage::initializeWebView()
{
    QPointer<CourseDetailsPage> self(this);
    QPointer<VideoWebView> video(m_video);
    const QString address = m_tutorial.introVideo.value_or(QString());
    QCoro::Task<std::optional<WebViewError>> starting = web_view_start::initializeAndLoad(video, address);
    const std::optional<WebViewError> error = co_await std::move(starting);
    // Page and view can each be destroyed during the wait, so both are checked before any member
    // is used.
    if (!self || !video)
        co_return;
    // m_videoReady stays false on this path, and the loading text therefore remains in the video
    // area.
    if (error) {
        Q_EMIT webViewFailed();
        web_view_start::reportFailure(this, *error);
        co_return;
    }
    // Set even while busy: the rebuild at the end of the purchase then finds the flag and shows
    // the video.
    m_videoReady = true;
    if (!m_busy)
        rebuild();
}

// Queries the feedback whose tutorialId is this course. The store and the id are copied into the
// coroutine, so nothing up to the check of self reads the page after the wait.
QCoro::Task<> CourseDetailsPage::fetchFeedback()
{
    QPointer<CourseDetailsPage> self(this);
    const std::shared_ptr<cloud::Firestore> store = m_store;
    const QString id = m_tutorial.tutorialID;
    QList<cloud::ValueMap> found;
    bool failed = false;
    try {
        const cloud::QuerySnapshot result = co_await store->collection(QStringLiteral("feedbacks"))
                                                .where(QStringLiteral("tutorialId"), QStringLiteral("=="), id)
                                                .get();
        for (const cloud::DocumentSnapshot& doc : result.docs())
            found << doc.data();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching comments: ") + velnor::currentExceptionText());
        failed = true;
    }
    if (!self)
        co_return;
    // Marks the query as ended, whether it succeeded or failed.
    m_feedbackLoaded = true;
    if (failed) {
        toolkit::showSnackBar(this, QStringLiteral("حدث خطأ أثناء جلب التعليقات."));
        co_return;
    }
    m_comments = found;
    if (!m_busy)
        rebuild();
}

QCoro::Task<> CourseDetailsPage::showConfirmationDialog()
{
    QPointer<CourseDetailsPage> self(this);
    const bool confirmed = co_await toolkit::showConfirmDialog(
        this, QStringLiteral("تأكيد الاشتراك"), QStringLiteral("هل أنت متأكد أنك تريد الاشتراك و خصم السعر من رصيدك؟"),
        QStringLiteral("موافق"), QStringLiteral("إلغاء"), true);
    // The dialog can outlast the page, so self is tested before the answer leads to anything.
    if (!self || !confirmed)
        co_return;
    velnor::spawn(subscribe(), QStringLiteral("Error subscribing"));
}

// Runs the purchase and acts on its outcome. It is public and does not ask for confirmation
// itself; showConfirmationDialog() does that before it.
QCoro::Task<> CourseDetailsPage::subscribe()
{
    // The busy flag stops a second purchase while one is running; this return emits no
    // purchaseFinished.
    if (m_busy || !m_loaded)
        co_return;
    QPointer<CourseDetailsPage> self(this);
    // These copies live in the coroutine frame and stay valid during the wait even when the page
    // is gone.
    const std::shared_ptr<cloud::Firestore> store = m_store;
    const Tutorial course = m_tutorial;
    const course_purchase::Variant variant = m_variant;
    setBusy(true);
    std::optional<course_purchase::Result> outcome;
    QString uid;
    try {
        const auto user = cloud::auth()->currentUser();
        // Thrown inside the try block so that a signed-out user ends like a failed purchase:
        // logged, with outcome left empty and the failure message shown.
        if (!user)
            throw cloud::Error(QStringLiteral("unauthenticated"), QStringLiteral("Nobody is signed in."));
        uid = user->uid;
        QCoro::Task<course_purchase::Result> buying = course_purchase::subscribe(store, uid, course, variant);
        outcome = co_await std::move(buying);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error subscribing: ") + velnor::currentExceptionText());
    }
    if (!self)
        co_return;
    if (!outcome) {
        toolkit::showSnackBar(this, course_purchase::failureMessage());
    } else if (outcome->outcome == course_purchase::Outcome::AlreadyMember) {
        toolkit::showSnackBar(this, course_purchase::alreadyMemberMessage());
    } else if (outcome->outcome == course_purchase::Outcome::PriceChanged) {
        // Nothing was charged: the page shows the stored price, which a new
        // purchase then offers to pay.
        m_tutorial.price = outcome->stored.price;
        // The shares change together with the price, because the next press copies m_tutorial as a
        // whole. If the page said 1000 and the store says 1200, that press submits 1200 with its
        // matching shares.
        m_tutorial.teacherShare = outcome->stored.teacherShare;
        m_tutorial.platformShare = outcome->stored.platformShare;
        toolkit::showSnackBar(this, course_purchase::failureMessage());
    } else if (outcome->outcome == course_purchase::Outcome::NotEnoughCredit) {
        toolkit::withNavigator(this, [&](toolkit::Navigator& nav) { nav.push(new WalletScreen(uid, store)); });
        toolkit::showSnackBar(this, course_purchase::notEnoughCreditMessage());
    } else {
        toolkit::withNavigator(this, [&](toolkit::Navigator& nav) {
            nav.push(new TutorialDashboardStudentsScreen(course, store));
        });
    }
    // Comes after the branches so that the rebuild already shows a corrected price. The signal
    // follows for every outcome, failures included, provided the page still exists.
    setBusy(false);
    Q_EMIT purchaseFinished();
}
