/*
 * Writes notification documents into the local project, opens the notifications page on them and
 * checks what the user sees and what ends up stored. Plain tests cover the row texts alone; the
 * fixture tests run the whole path from query to list, row, tap and write. Several of them replace
 * the list's static page reader to delay, count or fail the reads, and put the default back at the
 * end. As loading and writing go on after a call returns, the tests wait for a state before they
 * look at it.
 */
#include "shell_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "screens/notifications/notification_list.h"
#include "screens/notifications/notification_list_view.h"
#include "screens/notifications/notification_widget.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/profile/post_screen.h"
#include "resources/unread_notifications.h"
#include "widgets/unread_marker.h"
#include "toolkit/clock.h"

#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

using shells_test::ShellFixture;

namespace {

// A notification document as the notifying side writes it.
QByteArray notification(const QString& id, const QString& target, const QString& type, const QString& message,
                        bool read, const QDateTime& time)
{
    // Yields one "path": {...} member, to be joined with commas inside the "documents" object. All
    // six values go in with a single arg call, so a percent sign in a message is not taken for a
    // placeholder. Nothing is escaped: a quote or backslash in a value would break the JSON.
    return QStringLiteral(R"("notifications/%1": {"userId": "someone", "type": "%3", "postId": "post-%1",
        "message": "%4", "isRead": %5, "timestamp": {"$timestamp": "%6"}, "id": "%1", "parentCommentId": "",
        "targetUserUid": "%2", "show": true})")
        .arg(id, target, type, message, read ? QStringLiteral("true") : QStringLiteral("false"),
             time.toUTC().toString(Qt::ISODateWithMs))
        .toUtf8();
}

// A reader updates these counters as it goes. Running goes up and down, while mostAtOnce keeps its
// peak: two overlapping reads would leave it at 2 even after both have finished.
struct PageReads {
    int calls = 0;
    int running = 0;
    int mostAtOnce = 0;
    QList<qsizetype> sizes; // of each page read, in order
};

// The counters are used again after the waits, so they must outlive the task.
QCoro::Task<cloud::QuerySnapshot> slowRead(PageReads* reads, cloud::Query query)
{
    ++reads->calls;
    reads->mostAtOnce = std::max(reads->mostAtOnce, ++reads->running);
    // The pause keeps a read open long enough for a second request to overlap it, if the list let
    // one through.
    co_await QCoro::sleepFor(std::chrono::milliseconds(30));
    cloud::QuerySnapshot page = co_await query.get();
    reads->sizes.append(page.size());
    --reads->running;
    co_return page;
}

class NotificationsFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        uid = signInAs("DZ", QStringLiteral("طالب بكالوريا"));
    }

    // `count` comment notifications for the user, n0 the newest, one minute apart,
    // and two for somebody else in between.
    void loadNotifications(int count)
    {
        // Document n0 is a minute old and each further one a minute older, so the index order is
        // also the order from newest to oldest.
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60);
        QList<QByteArray> docs;
        for (int i = 0; i < count; ++i)
            docs << notification(QStringLiteral("n%1").arg(i), uid, "comment", "Amina commented on your post: hi",
                                 false, start.addSecs(-60 * i));
        // Thirty seconds before n0 falls between n0 and n1, and ninety between n1 and n2. A query
        // that forgot the user would therefore show these inside the first page, not at its far
        // end.
        docs << notification("other1", "someone-else", "comment", "x", false, start.addSecs(-30));
        docs << notification("other2", "someone-else", "comment", "x", false, start.addSecs(-90));
        project.load("{\"documents\": {" + docs.join(",") + "}}");
    }

    // The list may still be loading when this returns, so callers wait for isLoading to turn false
    // before they count rows.
    NotificationList* open()
    {
        auto* screen = new NotificationsScreen(uid, QStringLiteral("DZ"), QStringLiteral("fr"));
        nav->push(screen);
        settle();
        return screen->list();
    }

    static QStringList ids(const NotificationList* list)
    {
        QStringList out;
        for (const auto& d : list->docs())
            out << d.id();
        return out;
    }

    static void scrollToEnd(NotificationList* list)
    {
        QScrollBar* bar = list->listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }

    QString uid;
};

} // namespace

// The largest unit with at least one whole count wins and the rest is dropped: 59,999 ms is 59s,
// and 3 days 23 hours is 3d. A time in the future never reaches a larger unit, so 90 seconds ahead
// stays -90s and does not become -1m.
TEST(NotificationTexts, AgesCountWholeUnitsTowardZero)
{
    const QDateTime now = QDateTime::fromString("2024-05-01T12:00:00.000Z", Qt::ISODateWithMs);
    toolkit::FakeClock clock(now);
    // The fake time holds until the end of the test, so the ages do not depend on how fast it
    // runs.
    toolkit::ScopedClock scoped(&clock);
    const struct {
        qint64 ageMs;
        const char* text;
    } cases[] = {
        {0, "0s"},          {59'999, "59s"},        {60'000, "1m"},          {59 * 60'000 + 59'999, "59m"},
        {3'600'000, "1h"},  {23 * 3'600'000, "23h"}, {24 * 3'600'000, "1d"}, {(24 * 3 + 23) * 3'600'000LL, "3d"},
        {-5'000, "-5s"},    {-90'000, "-90s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ageMs);
        const cloud::Timestamp t = cloud::Timestamp::fromMillis(now.toMSecsSinceEpoch() - c.ageMs);
        EXPECT_EQ(NotificationWidget::formatTimestamp(t), QString::fromUtf8(c.text));
    }
}

// The known English phrase is replaced only where it first occurs, and the name and text around it
// are trimmed. A repeated phrase later in the comment stays as the person wrote it, a message
// without a text keeps an empty end after the colon, and a message with no known phrase is shown
// unchanged.
TEST(NotificationTexts, MessagesAreShownInArabic)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Amina commented on your post: great work", "Amina علق على منشورك: great work"},
        {"  Amina   commented on your post:   spaced  ", "Amina علق على منشورك: spaced"},
        {"Karim replied to your comment: thanks", "Karim رد على تعليقك: thanks"},
        {"New message in room: maths 12", "رسالة جديدة في الغرفة: maths 12"},
        {"Amina commented on your post: she commented on your post: too", "Amina علق على منشورك: she commented on your post: too"},
        {"Amina commented on your post", "Amina علق على منشورك: "},
        {"تم قبول طلب الانضمام الى الغرفة", "تم قبول طلب الانضمام الى الغرفة"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(NotificationWidget::getTranslatedMessage(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(NotificationWidget::buildSubtitle("comment"), QStringLiteral("New comment on your post"));
    EXPECT_EQ(NotificationWidget::buildSubtitle("reply"), QStringLiteral("Reply to your comment"));
    // The type must match as a whole: "reply_message" starts like "reply" but has no subtitle.
    EXPECT_EQ(NotificationWidget::buildSubtitle("reply_message"), QString());
}

// Messages contain text typed by other users, so tags must appear as characters and never be
// rendered.
TEST(NotificationTexts, MarkupInAMessageIsShownAsItsCharacters)
{
    const char* const messages[] = {
        "<img src=x>",
        "<b>Amina</b> commented on your post: <a href=\"https://example.com\">see</a>",
        "New message in room: <i>maths</i>",
    };
    for (const char* message : messages) {
        SCOPED_TRACE(message);
        NotificationItem item;
        item.type = QStringLiteral("comment");
        item.message = QString::fromUtf8(message);
        NotificationWidget row(item, QStringLiteral("DZ"), QStringLiteral("fr"));
        auto* title = row.findChild<QLabel*>(QStringLiteral("notificationTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        // Only the end is compared, which leaves room for other text before the message in the
        // same label.
        EXPECT_TRUE(title->text().endsWith(NotificationWidget::getTranslatedMessage(item.message)));
        EXPECT_TRUE(title->text().contains(QLatin1Char('<'))) << "the characters stay";
        for (QLabel* label : row.findChildren<QLabel*>())
            EXPECT_NE(label->textFormat(), Qt::RichText) << label->objectName().toStdString();
    }
}

// A page shorter than ten marks the end. With 7 documents one read is enough; with 10 the first
// page is full, so a second, empty read is needed to find out; 25 gives pages of 10, 10 and 5.
TEST_F(NotificationsFixture, PagesOfTenLoadOneAtATimeAndStopAtTheEnd)
{
    // Pages arrive a little later, as from a remote store, and are counted.
    PageReads reads;
    // The reader is static and so shared by every list, and it refers to the local counters. It
    // has to be taken out before they go out of scope.
    NotificationList::setPageReader([&reads](cloud::Query q) { return slowRead(&reads, std::move(q)); });
    const struct {
        int count;
        int requests;   // the first page, then next pages until one comes back short
    } cases[] = {{0, 1}, {7, 1}, {10, 2}, {25, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Assigns into the same object because the installed reader holds a reference to it.
        reads = PageReads();
        // Each case gets its own sign-in, and both the documents and the page are then made for
        // the new uid.
        uid = signInAs("DZ", QStringLiteral("طالب بكالوريا"));
        loadNotifications(c.count);
        NotificationList* list = open();
        ASSERT_TRUE(WaitFor([&] { return !list->isLoading(); }));
        if (c.count == 0) {
            auto* empty = list->findChild<QLabel*>("noNotifications");
            ASSERT_NE(empty, nullptr);
            EXPECT_TRUE(empty->isVisible());
            EXPECT_EQ(empty->text(), QStringLiteral("No notifications"));
        } else {
            // A slow machine may already have the next page when this runs.
            EXPECT_EQ(reads.sizes.value(0), std::min(c.count, 10)) << "the first page";
            EXPECT_GE(list->docs().size(), std::min(c.count, 10));
            // The user keeps scrolling to the end, and the last row keeps asking.
            for (int i = 0; i < 6; ++i) {
                scrollToEnd(list);
                // The second call comes while the first may still be running and must be ignored,
                // or mostAtOnce would reach 2 or a page would appear twice. Calling directly also
                // covers the rounds in which the bar is already at its maximum and setting it
                // signals nothing.
                list->loadMoreNotifications();
                list->loadMoreNotifications();
                // Both sides must be idle, the list and the counting reader, before the next round
                // or the final counts.
                ASSERT_TRUE(WaitFor([&] { return !list->isLoadingMore() && reads.running == 0; }));
                settle();
            }
            EXPECT_TRUE(list->reachedEnd());
            EXPECT_FALSE(list->listView()->loadingRow()->isVisible());
            QStringList expected;
            for (int i = 0; i < c.count; ++i)
                expected << QStringLiteral("n%1").arg(i);
            EXPECT_EQ(ids(list), expected) << "every notification once, newest first, none of another user";
            EXPECT_EQ(list->listView()->rows().size(), c.count);
        }
        EXPECT_EQ(reads.calls, c.requests);
        EXPECT_EQ(reads.mostAtOnce, 1);
        nav->pop();
        settle();
    }
    NotificationList::setPageReader({});
}

TEST_F(NotificationsFixture, AFirstPageThatCannotBeReadIsShownWithARetry)
{
    loadNotifications(3);
    int reads = 0;
    // As this is a coroutine, the throw does not leave the call itself; it is kept in the task and
    // comes out where the list awaits it, as a failure of a real query would.
    NotificationList::setPageReader([&reads](cloud::Query q) -> QCoro::Task<cloud::QuerySnapshot> {
        if (++reads == 1)
            throw cloud::Error(QStringLiteral("unavailable"), QStringLiteral("The store is busy."), QStringLiteral("firestore"));
        co_return co_await q.get();
    });
    NotificationList* list = open();
    auto* text = list->findChild<QLabel*>(QStringLiteral("notificationsFailureText"));
    ASSERT_NE(text, nullptr) << "no endless spinner: the failure is shown";
    EXPECT_TRUE(text->isVisible());
    // The user sees a fixed Arabic text, not the message carried by the error.
    EXPECT_EQ(text->text(), QStringLiteral("تعذر الاتصال، تحقق من الإنترنت"));
    auto* retry = list->findChild<QPushButton*>(QStringLiteral("notificationsRetry"));
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(WaitFor([&] { return !list->isLoading(); }));
    settle();
    // One failed read and one after the tap. Three documents are a short page, so no next page is
    // asked for.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(ids(list), QStringList({"n0", "n1", "n2"}));
    EXPECT_TRUE(list->listView() && list->listView()->isVisible());
    NotificationList::setPageReader({});
}

TEST_F(NotificationsFixture, TappingMarksReadAndOpensThePostOfCommentsAndReplies)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    project.load("{\"documents\": {"
                 + QList<QByteArray>{notification("c", uid, "comment", "A commented on your post: x", false, now),
                                     notification("r", uid, "reply", "B replied to your comment: y", true,
                                                  now.addSecs(-10)),
                                     notification("m", uid, "reply_message", "New message in room: z", false,
                                                  now.addSecs(-20)),
                                     notification("j", uid, "تم قبول طلب الانضمام", "ok", false, now.addSecs(-30))}
                       .join(",")
                 + "}}");
    // Only the types "comment" and "reply" lead to a post; a room message and an accepted request
    // are marked read and leave the page where it is.
    const struct {
        const char* id;
        bool opensPost;
    } cases[] = {{"c", true}, {"r", true}, {"m", false}, {"j", false}};
    NotificationList* list = open();
    ASSERT_TRUE(WaitFor([&] { return !list->isLoading(); }));
    const QList<NotificationWidget*> rows = list->listView()->rows();
    ASSERT_EQ(rows.size(), 4);
    // The read reply was deleted since: tapping it must not try to write it.
    cloud::blockingWait(cloud::firestore()->doc("notifications/r").del());
    // Capturing starts after the deletion above. Writing to the deleted document would fail and
    // leave a line here, which is how the last check notices a needless write.
    velnor::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        NotificationWidget* row = nullptr;
        for (NotificationWidget* r : rows)
            if (r->item().id == QLatin1String(c.id))
                row = r;
        ASSERT_NE(row, nullptr);
        QWidget* before = nav->top();
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() / 2, row->height() / 2));
        // Checked before events are processed again, so the row must change on the tap itself and
        // not wait for the store.
        EXPECT_TRUE(row->isRead()) << "marked at once";
        auto* post = topAs<postcommentsscreen>();
        EXPECT_EQ(post != nullptr, c.opensPost);
        if (post) {
            EXPECT_EQ(post->appBar()->title(), QStringLiteral("Post"));
            // Takes the post page away again so that the next row can be tapped.
            nav->pop();
            settle();
        } else {
            EXPECT_EQ(nav->top(), before);
        }
    }
    // The reply "r" is left out because its document no longer exists. The others are polled, as
    // the write goes on after the tap has returned.
    for (const char* id : {"c", "m", "j"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(WaitFor([&] {
            return cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("notifications/") + id).get())
                .data()
                .value("isRead")
                .toBool();
        }));
    }
    EXPECT_FALSE(log.joined().contains(QStringLiteral("Error marking notification as read: ")))
        << "a read notification is not written";
}

TEST_F(NotificationsFixture, ARowScrolledFarAwayIsBuiltAgainFromItsDocument)
{
    loadNotifications(10);
    NotificationList* list = open();
    ASSERT_TRUE(WaitFor([&] { return !list->isLoading(); }));
    NotificationWidget* first = list->listView()->rows().first();
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, QPoint(10, first->height() / 2));
    // The tap above also opened the post, because these notifications are comments, so the list
    // has to be uncovered first.
    nav->pop();   // the post page
    settle();
    EXPECT_TRUE(first->isRead());

    // The window is made short so that the first row leaves the kept area.
    window->resize(1280, 300);
    settle();
    scrollToEnd(list);
    // Ten documents fill the first page, so reaching the end asks for another one. Its empty
    // answer has to arrive before the list is scrolled back.
    ASSERT_TRUE(WaitFor([&] { return !list->isLoadingMore(); }));
    list->listView()->verticalScrollBar()->setValue(0);
    settle();
    EXPECT_FALSE(first->isRead()) << "as its loaded document says, until the page is opened anew";
}

TEST_F(NotificationsFixture, UnreadMeansAnUnreadNotificationOfThisUser)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The last case stores an unread document whose target is the empty uid. A plain comparison
    // would match it, so being signed out has to give false by a rule of its own.
    const struct {
        const char* name;
        QList<QByteArray> docs;
        QString asking;
        bool unread;
    } cases[] = {
        {"nothing stored", {}, uid, false},
        {"only read ones", {notification("a", uid, "comment", "x", true, now)}, uid, false},
        {"somebody else's unread one", {notification("b", "someone-else", "comment", "x", false, now)}, uid, false},
        {"one unread among read ones",
         {notification("c", uid, "comment", "x", true, now), notification("d", uid, "reply", "y", false, now)}, uid,
         true},
        {"no signed-in user", {notification("e", "", "comment", "x", false, now)}, QString(), false},
    };
    for (const auto& c : cases) {
        // Every id in the table is deleted before each case, so a document from an earlier one
        // cannot decide the answer. Ids that were never stored are deleted as well.
        for (const char* id : {"a", "b", "c", "d", "e"})
            cloud::blockingWait(cloud::firestore()->doc(QStringLiteral("notifications/") + id).del());
        if (!c.docs.isEmpty())
            project.load("{\"documents\": {" + c.docs.join(",") + "}}");
        EXPECT_EQ(cloud::blockingWait(hasUnreadNotifications(c.asking)), c.unread) << c.name;
    }
}

// The bell's dot shows while a notification is unread and goes once the list
// has marked it read and the bell's page is uncovered again.
TEST_F(NotificationsFixture, TheBellsDotGoesOnceTheNotificationIsRead)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    project.load("{\"documents\": {"
                 + QList<QByteArray>{notification("mine", uid, "reply_message", "New message in room: z", false, now),
                                     notification("theirs", "someone-else", "comment", "x", false, now)}
                       .join(",")
                 + "}}");
    auto* page = new QWidget;
    auto* bell = new QToolButton(page);
    bell->resize(40, 40);
    auto* marker = new UnreadMarker(bell, uid);
    nav->push(page);
    settle();
    // The marker learns of the unread notification from the store, so the dot comes some time
    // after the page is shown.
    ASSERT_TRUE(WaitFor([&] { return marker->isVisible(); }));

    NotificationList* list = open();
    ASSERT_TRUE(WaitFor([&] { return !list->isLoading(); }));
    // The notification of the other user is not listed, so the first row is "mine". An empty list
    // would give null here and stop the test at the next line.
    NotificationWidget* row = list->listView()->rows().value(0);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() / 2, row->height() / 2));
    // The stored flag must have changed before the page is left. Otherwise the marker could ask
    // too early, still find the notification unread and keep its dot.
    ASSERT_TRUE(WaitFor([&] {
        return cloud::blockingWait(cloud::firestore()->doc("notifications/mine").get()).data().value("isRead").toBool();
    }));
    // One pop is enough, since a room message opens no post page above the list.
    nav->pop();
    settle();
    EXPECT_TRUE(WaitFor([&] { return !marker->isVisible(); }));
}
