// The course details pages: the purchase through the confirmation dialog,
// too little credit, a course that is not there, the comments, the layouts
// by width and a web view that cannot start.
#include "courses_support.h"

#include "screens/tutorials/tutorial_dashboard_students_screen.h"
#include "screens/tutorials/tutorial_details_screen.h"
#include "screens/tutorials/tutorial_details_screen2.h"
#include "screens/wallet/wallet_screen.h"
#include "store_gate.h"
#include "wait_keeping_deletes.h"
#include "toolkit/dialogs.h"
#include "toolkit/snack_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace coursetest;

namespace {

// Fixture for the details pages: loadCourse stores one course and signs a buyer in, and
// buyThroughTheDialog drives a purchase to its end. The tests then compare the page on top, the
// last snack bar text and the stored documents.
class Details : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        // The snack bar history outlives a single page, so texts from an earlier test would
        // otherwise satisfy a wait for a new one.
        toolkit::clearSnackBarHistory();
    }
    void loadCourse(const cloud::Value& credit)
    {
        // A local time: courseJson's data carries it as UTC through jsonTime, and the pages are
        // expected to show 09:05 again, whatever the machine's time zone.
        const QDateTime when(QDate(2025, 3, 7), QTime(9, 5));
        // The shares add up to the price: 5 percent of 1499.5 is 74.975, which leaves 1424.525 for
        // the teacher. Feedback f2 belongs to another course and must not show up among this one's
        // comments.
        project.load("{\"documents\": {" + courseJson("c", R"("type": "النظام العادي", "pourecentage": 5.0,
            "price": 1499.5, "teacherShare": 1424.525, "platformShare": 74.975, "budget": 0.0, "teacherprofit": 0.0,
            "members": [], "module": "رياضيات", "description": "وصف", "introVideo": "https://player.example/v/1")")
                     + R"(, "users/t1": {"profit": 0.0}, "settings/tutorial": {"budget": 0.0, "profit": 0.0},
            "feedbacks/f1": {"tutorialId": "c", "name": "سارة", "comment": "ممتاز", "date": )" + jsonTime(when)
                     + R"(}, "feedbacks/f2": {"tutorialId": "other", "name": "x", "comment": "y", "date": )"
                     + jsonTime(when) + "}}}");
        // The buyer's id is known only after signing in, so the credit is written afterwards and
        // not with the JSON above.
        uid = signIn("buyer@example.com");
        cloud::ValueMap change;
        change.insert("credit", credit);
        cloud::blockingWait(cloud::firestore()->doc("users/" + uid).update(change));
    }
    // Reads the course anew on each call, so it shows what a purchase wrote. The document must
    // exist, since the optional is dereferenced unchecked.
    Tutorial stored() { return Tutorial::fromMap(*doc("tutorials/c")); }

    // Presses "اشتراك" and then "موافق", and waits for the purchase to end.
    void buyThroughTheDialog(CourseDetailsPage* page)
    {
        // The web view's error dialog has to go first, so that the next dialog is the purchase's
        // confirmation.
        closeWebViewError();
        // Connected before the click, so the signal cannot be missed however soon the purchase
        // ends.
        QSignalSpy finished(page, &CourseDetailsPage::purchaseFinished);
        QTest::mouseClick(page->subscribeButton(), Qt::LeftButton);
        settle();
        QPushButton* ok = toolkit::dialogButton(page, QStringLiteral("موافق"));
        // ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NE(ok, nullptr);
        EXPECT_NE(toolkit::dialogButton(page, QStringLiteral("إلغاء")), nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
        // The signal marks the end of the purchase; the page change and the snack bar may need
        // further event rounds.
        settle();
    }
    static QString lastSnack()
    {
        const QStringList h = toolkit::snackBarHistory();
        return h.isEmpty() ? QString() : h.last();
    }
    QString uid;
};

TEST_F(Details, BuyingOpensTheDashboardAndWritesTheLedger)
{
    // 1500 less the price of 1499.5 leaves the 0.5 checked below.
    loadCourse(qint64(1500));
    auto* page = new TutorialDetailsScreen(stored());
    nav->push(page);
    ASSERT_TRUE(WaitFor([page] { return page->feedbackLoaded(); }));
    buyThroughTheDialog(page);
    auto* dashboard = topAs<TutorialDashboardStudentsScreen>();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->tutorial().tutorialID, QStringLiteral("c"));
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(stored().hasMember(uid));
    EXPECT_EQ(doc("users/" + uid)->value("credit"), cloud::Value(0.5));
    // One purchase writes three ledger entries. The same count after the second attempt shows that
    // it added none.
    EXPECT_EQ(all("financial_record").size(), 3);

    // A second purchase of the same course stops at the membership.
    nav->pop();
    settle();
    buyThroughTheDialog(page);
    EXPECT_EQ(lastSnack(), QStringLiteral("أنت مشترك بالفعل في هذا الدرس"));
    EXPECT_EQ(topAs<TutorialDetailsScreen>(), page);
    EXPECT_EQ(all("financial_record").size(), 3);
}

TEST_F(Details, TooLittleCreditOpensTheWalletAndWritesNothing)
{
    // Half a unit less than the price of 1499.5, so a comparison that rounded the price down would
    // let it through.
    loadCourse(qint64(1499));
    for (const bool promoted : {false, true}) {
        SCOPED_TRACE(promoted ? "by id" : "from the catalogue");
        // One page gets the course itself, the other only its id and loads it. The cast gives both
        // branches of the conditional a common pointer type.
        CourseDetailsPage* page = promoted ? static_cast<CourseDetailsPage*>(new TutorialDetailsScreen2("c"))
                                           : new TutorialDetailsScreen(stored());
        nav->push(page);
        ASSERT_TRUE(WaitFor([page] { return page->feedbackLoaded(); }));
        buyThroughTheDialog(page);
        auto* wallet = topAs<WalletScreen>();
        ASSERT_NE(wallet, nullptr);
        EXPECT_EQ(lastSnack(), QStringLiteral("رصيدك غير كاف ! الرجاء شحن رصيدك"));
        // No membership, unchanged credit and an empty ledger: the purchase stopped before writing
        // anything.
        EXPECT_FALSE(stored().hasMember(uid));
        EXPECT_EQ(doc("users/" + uid)->value("credit"), cloud::Value(1499));
        EXPECT_EQ(all("financial_record").size(), 0);
        // Two pops, for the wallet and the details page, so the second round starts from the same
        // stack as the first.
        nav->pop();
        nav->pop();
        settle();
    }
}

TEST_F(Details, APageLeftWhileItsPurchaseRunsOpensNothing)
{
    // Too little credit, then bought: each would open a page from the page left.
    loadCourse(qint64(0));
    // A plain page underneath, so that popping the details page leaves something to return to.
    nav->push(new QWidget);
    // The order matters: 10 is too little and leaves the course unbought, so the round with 1500
    // can still buy it.
    for (const qint64 credit : {qint64(10), qint64(1500)}) {
        SCOPED_TRACE(credit);
        cloud::blockingWait(cloud::firestore()->doc("users/" + uid).update({{"credit", cloud::Value(credit)}}));
        testing_support::StoreGate gate;
        // Taken before the push, so it is the depth expected again once the page has been popped.
        const int depth = nav->depth();
        // The QPointer turns null when the page is deleted, which the end of the round relies on.
        QPointer<TutorialDetailsScreen> page = new TutorialDetailsScreen(stored());
        nav->push(page);
        ASSERT_TRUE(WaitFor([&] { return page->feedbackLoaded(); }));
        closeWebViewError();
        QTest::mouseClick(page->subscribeButton(), Qt::LeftButton);
        settle();
        QPushButton* ok = toolkit::dialogButton(page, QStringLiteral("موافق"));
        ASSERT_NE(ok, nullptr);
        // Closed only after the page has loaded and the dialog is open, so the requests held back
        // are the purchase's own.
        gate.close();
        QSignalSpy finished(page, &CourseDetailsPage::purchaseFinished);
        QTest::mouseClick(ok, Qt::LeftButton);
        // A waiting request proves the purchase is under way before the page is popped.
        ASSERT_TRUE(WaitFor([&] { return gate.waiting() > 0; }));
        nav->pop();
        gate.open();
        // The popped page must not be deleted yet: the case tested is a page that is still alive,
        // but no longer shown, when its purchase ends.
        ASSERT_TRUE(WaitKeepingDeferredDeletes([&] { return finished.count() == 1; }));
        // Gives a late page change time to happen before the depth is compared.
        ProcessEventsFor(50);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(nav->depth(), depth); // nothing opened from the page that left
        // Ordinary event handling now carries out the postponed deletion.
        settle();
        EXPECT_TRUE(page.isNull());
    }
    EXPECT_TRUE(stored().hasMember(uid));
}

TEST_F(Details, APriceChangedSinceShownChargesNothingAndShowsTheStoredOne)
{
    loadCourse(qint64(5000));
    auto* page = new TutorialDetailsScreen(stored());
    nav->push(page);
    ASSERT_TRUE(WaitFor([page] { return page->feedbackLoaded(); }));
    // 1499.5 is shown rounded to whole units.
    EXPECT_TRUE(page->factLines().contains(QStringLiteral("السعر: 1500 DZD"))) << page->factLines().join('|').toStdString();
    // The stored price changes behind the open page; the new shares again add up to it, 1900 + 100
    // = 2000.
    cloud::ValueMap raised;
    raised.insert("price", 2000.0);
    raised.insert("teacherShare", 1900.0);
    raised.insert("platformShare", 100.0);
    cloud::blockingWait(cloud::firestore()->doc("tutorials/c").update(raised));

    // The page still holds the old price, so the purchase must fail, leave all documents alone and
    // refresh the price shown.
    buyThroughTheDialog(page);
    EXPECT_EQ(lastSnack(), QStringLiteral("حدث خطأ. حاول مرة اخرى."));
    EXPECT_EQ(topAs<TutorialDetailsScreen>(), page);
    EXPECT_TRUE(page->factLines().contains(QStringLiteral("السعر: 2000 DZD"))) << page->factLines().join('|').toStdString();
    EXPECT_EQ(doc("users/" + uid)->value("credit"), cloud::Value(5000));
    EXPECT_FALSE(stored().hasMember(uid));
    EXPECT_EQ(all("financial_record").size(), 0);

    // Bought again, at the price now shown.
    buyThroughTheDialog(page);
    EXPECT_NE(topAs<TutorialDashboardStudentsScreen>(), nullptr);
    // 5000 - 2000: the new price is charged, and only once.
    EXPECT_EQ(doc("users/" + uid)->value("credit"), cloud::Value(3000.0));
    EXPECT_EQ(all("financial_record").size(), 3);
}

TEST_F(Details, ABadPriceFailsWithoutWriting)
{
    loadCourse(qint64(5000));
    Tutorial course = stored();
    // Only the page's copy is bad. NaN compares false with every number, so a bare "credit less
    // than price" test would not stop it.
    course.price = std::nan("");
    auto* page = new TutorialDetailsScreen(course);
    nav->push(page);
    buyThroughTheDialog(page);
    EXPECT_EQ(lastSnack(), QStringLiteral("حدث خطأ. حاول مرة اخرى."));
    EXPECT_EQ(topAs<TutorialDetailsScreen>(), page);
    EXPECT_EQ(doc("users/" + uid)->value("credit"), cloud::Value(5000));
    EXPECT_FALSE(stored().hasMember(uid));
}

TEST_F(Details, FactsCommentsAndDates)
{
    loadCourse(qint64(0));
    auto* first = new TutorialDetailsScreen(stored());
    nav->push(first);
    ASSERT_TRUE(WaitFor([first] { return first->feedbackLoaded(); }));
    settle();
    EXPECT_EQ(first->factLines(),
              QStringList({"Course c", "الاستاذ: Prof", "المادة: رياضيات", "السعر: 1500 DZD", "وصف"}));
    // Only f1 is listed, and this page shows the day without the time.
    EXPECT_EQ(first->commentLines(), QList<QStringList>({{"سارة", "2025-03-07", "ممتاز"}}));
    EXPECT_EQ(first->supportLine()->text().startsWith(QStringLiteral("للدعم الفني يرجى الاتصال على: ")), true);
    // The link's scheme must not leak into the text a person reads.
    EXPECT_FALSE(first->supportLine()->text().contains("tel:"));

    // The page opened by id words the teacher line differently and shows the comment's full time.
    auto* second = new TutorialDetailsScreen2("c");
    nav->push(second);
    ASSERT_TRUE(WaitFor([second] { return second->feedbackLoaded(); }));
    settle();
    EXPECT_EQ(second->appBar()->title(), QStringLiteral("Course c"));
    EXPECT_EQ(second->factLines().at(1), QStringLiteral("المعلم: Prof"));
    EXPECT_EQ(second->commentLines(), QList<QStringList>({{"سارة", "2025-03-07 09:05:00", "ممتاز"}}));

    // Only f2 is left, which belongs to another course, so the list must count as empty.
    cloud::blockingWait(cloud::firestore()->doc("feedbacks/f1").del());
    auto* empty = new TutorialDetailsScreen(stored());
    nav->push(empty);
    ASSERT_TRUE(WaitFor([empty] { return empty->feedbackLoaded(); }));
    settle();
    EXPECT_EQ(empty->emptyCommentsText(), QStringLiteral("لا توجد تعليقات بعد."));
}

TEST_F(Details, ACourseThatIsNotThereKeepsLoading)
{
    loadCourse(qint64(0));
    auto* page = new TutorialDetailsScreen2("nothing");
    nav->push(page);
    // SetUp emptied the history, so any text here comes from this page.
    ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
    EXPECT_EQ(lastSnack(), QStringLiteral("الدرس المطلوب غير موجود."));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Loading..."));
    // The page never counts as loaded: it reports the missing course and stays in its loading
    // state.
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->isLoaded());
}

TEST_F(Details, OneColumnUpTo600PixelsTwoFrom601)
{
    loadCourse(qint64(0));
    auto* page = new TutorialDetailsScreen(stored());
    nav->push(page);
    settle();
    // 600 and 601 sit on either side of the switch, so a limit off by one fails.
    for (const auto& [width, two] : {std::pair{600, false}, std::pair{601, true}, std::pair{1280, true}}) {
        window->resize(width, 700);
        settle();
        // Makes sure the page really took the window's width; otherwise the column check would
        // prove nothing.
        EXPECT_EQ(page->width(), width);
        EXPECT_EQ(page->isTwoColumns(), two) << width;
    }
}

TEST_F(Details, AWebViewThatCannotStartSaysSoAndThePurchaseStillWorks)
{
    loadCourse(qint64(2000));
    auto* page = new TutorialDetailsScreen(stored());
    nav->push(page);
    ASSERT_TRUE(WaitFor([page] { return toolkit::dialogButton(page, QStringLiteral("OK")) != nullptr; }));
    EXPECT_FALSE(page->videoReady());
    EXPECT_TRUE(log.contains("Error initializing Windows WebView: No web engine is available on this system."));
    bool said = false;
    // Searches below the navigator and not the page, so the label is found wherever the dialog is
    // attached there.
    for (const QLabel* label : nav->findChildren<QLabel*>())
        said |= label->text() == QStringLiteral("Failed to load WebView on Windows. Code: unavailable, Message: No web "
                                                "engine is available on this system.");
    EXPECT_TRUE(said);
    QPushButton* ok = toolkit::dialogButton(page, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    settle();
    EXPECT_EQ(toolkit::dialogButton(page, QStringLiteral("OK")), nullptr);
    // Closing the dialog does not pretend the video is ready: the loading sign stays.
    EXPECT_EQ(page->findChild<QWidget*>("videoLoading")->isVisible(), true);
    // 2000 covers the price of 1499.5, so the purchase must go through without a video.
    buyThroughTheDialog(page);
    EXPECT_NE(topAs<TutorialDashboardStudentsScreen>(), nullptr);
}

} // namespace
