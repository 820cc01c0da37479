// The teacher's payout page: the photo uploads, the switch to the history,
// the history's formats, and a payout recorded while the page is open.
#include "wallet_support.h"

#include "screens/payout/payout_page.h"
#include "store_gate.h"
#include "wait_keeping_deletes.h"

#include <QPushButton>

using namespace wallettest;

namespace {

// Opens payout pages on a navigator with a fake image picker, over users with no photo, one photo
// or both. Tests also use "missing-user", which has no document.
class Payout : public WalletFixture {
protected:
    void SetUp() override
    {
        WalletFixture::SetUp();
        project.load(R"({"documents": {
            "users/none": {"uid": "none", "username": "t0"},
            "users/half": {"uid": "half", "idPhotoUrl": "https://example.org/id.jpg"},
            "users/both": {"uid": "both", "idPhotoUrl": "https://example.org/id.jpg",
                           "bankIdentityPhotoUrl": "https://example.org/cheque.jpg"}
        }})");
    }

    // Returns once the page knows the user's photo status, because what it shows depends on that.
    // The pointer must not be used after the page has been popped and the event queue settled,
    // since the page is deleted then.
    PayoutPage* open(const QString& uid)
    {
        auto* page = new PayoutPage(uid);
        nav->push(page);
        EXPECT_TRUE(WaitFor([page] { return page->statusChecked(); }));
        settle();
        return page;
    }

    // Only starts the upload. It may still be running on return, so callers wait for isUploading
    // to turn false or for its outcome.
    void press(PayoutPage* page, const QString& kind)
    {
        QTest::mouseClick(page->uploadButton(kind), Qt::LeftButton);
        settle();
    }

    QByteArray object(const QString& path)
    {
        return cloud::blockingWait(cloud::storage()->ref(path).getData());
    }

    // Declared before usePicker, which points to it: members are destroyed in reverse, so the
    // picker outlives its registration.
    FakePicker picker;
    toolkit::ScopedImagePicker usePicker{&picker};
};

TEST_F(Payout, ShowsTheUploadsUntilBothPhotosAreOnFile)
{
    const struct {
        const char* uid;
        bool uploaded;
    } cases[] = {{"none", false}, {"half", false}, {"both", true}, {"missing-user", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        PayoutPage* page = open(QString::fromLatin1(c.uid));
        EXPECT_EQ(page->isUploaded(), c.uploaded);
        // The upload buttons exist only while a photo is missing; with both on file the lookup
        // gives null.
        EXPECT_EQ(page->uploadButton("id") != nullptr, !c.uploaded);
        if (c.uploaded) {
            EXPECT_TRUE(WaitFor([page] { return page->historyLoaded(); }));
        }
        nav->pop();
        settle();
    }
}

TEST_F(Payout, UploadsEachPhotoAndOpensTheHistoryOnceBothAreStored)
{
    PayoutPage* page = open("none");
    EXPECT_EQ(page->uploadButton("bankIdentity")->text(), QStringLiteral("رفع صورة الصك البريدي"));
    EXPECT_EQ(page->uploadButton("id")->text(), QStringLiteral("رفع صورة لبطاقة التعريف الوطنية"));

    // A cancelled choice does nothing.
    picker.next = std::nullopt;
    press(page, "id");
    EXPECT_EQ(picker.asked, 1);
    EXPECT_FALSE(page->isUploading("id"));

    // The same kind twice: the second replaces the object and the address.
    for (const QByteArray& bytes : {QByteArray("first id photo"), QByteArray("second id photo")}) {
        picker.next = scratchFile("id.jpg", bytes);
        press(page, "id");
        ASSERT_TRUE(WaitFor([page] { return !page->isUploading("id"); }));
        EXPECT_EQ(object("payouts/none/id"), bytes);
        EXPECT_EQ(doc("users/none")->value("idPhotoUrl"), cloud::Value(page->idPhotoUrl()));
        EXPECT_FALSE(page->idPhotoUrl().isEmpty());
    }
    EXPECT_EQ(topAs<PayoutPage>(), page); // one photo is not enough

    picker.next = scratchFile("cheque.png", "cheque photo");
    press(page, "bankIdentity");
    // The history is a new page pushed on top of the uploads page, which stays alive beneath it.
    // That is why page can still be read below and why the status has to be awaited again on the
    // new one.
    ASSERT_TRUE(WaitFor([this, page] { return topAs<PayoutPage>() != page; }));
    EXPECT_EQ(object("payouts/none/bankIdentity"), QByteArray("cheque photo"));
    EXPECT_EQ(doc("users/none")->value("bankIdentityPhotoUrl"), cloud::Value(page->bankIdentityPhotoUrl()));
    PayoutPage* history = topAs<PayoutPage>();
    ASSERT_TRUE(WaitFor([history] { return history->statusChecked() && history->historyLoaded(); }));
    EXPECT_TRUE(history->isUploaded());
    EXPECT_EQ(history->emptyText(), QStringLiteral("لا توجد دفعات حاليا"));
    // Going back returns to the uploads.
    nav->pop();
    settle();
    EXPECT_EQ(topAs<PayoutPage>(), page);
}

TEST_F(Payout, APageLeftWhileItsSecondPhotoIsStoredOpensNothing)
{
    nav->push(new QWidget); // the page the payout page returns to
    testing_support::StoreGate gate;
    // Becomes null when the page is deleted, which lets the test tell "left but still alive" from
    // "gone".
    QPointer<PayoutPage> page = open("half");
    gate.close();
    picker.next = scratchFile("cheque.png", "cheque photo");
    press(page, "bankIdentity");
    // Makes sure that the write is held at the gate before the page is left; otherwise the upload
    // could finish first and open the history rightly.
    ASSERT_TRUE(WaitFor([&] { return gate.waiting() > 0; }));
    // Left while the address is written; the page is deleted on a later turn.
    nav->pop();
    gate.open();
    // The page must survive until its upload code has resumed, so this wait holds back the pending
    // delete. The settle() near the end lets it through, and the pointer turns null.
    ASSERT_TRUE(WaitKeepingDeferredDeletes([&] { return !page->isUploading("bankIdentity"); }));
    // Gives a wrongly pushed page time to appear before the depth is checked. One page, the plain
    // widget, should remain.
    ProcessEventsFor(50);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(nav->depth(), 1); // no history page pushed from the page that left
    EXPECT_EQ(doc("users/half")->value("bankIdentityPhotoUrl"), cloud::Value(page->bankIdentityPhotoUrl()));
    settle();
    EXPECT_TRUE(page.isNull());
}

TEST_F(Payout, AFailedUploadOrUpdateStopsSpinningAndSaysWhy)
{
    const struct {
        const char* name;
        const char* uid;
        bool missingFile;
    } cases[] = {{"the picked file cannot be read", "none", true}, {"no user document to update", "missing-user", false}};
    // The two cases fail at different steps: the first cannot read the picked file, while the
    // second has a readable file but no user document to take the address.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case would find the first one's message and log line, and its
        // wait would end at once.
        toolkit::clearSnackBarHistory();
        log.clear();
        PayoutPage* page = open(QString::fromLatin1(c.uid));
        picker.next = c.missingFile ? scratch.filePath("gone.jpg") : scratchFile("id.jpg", "photo");
        press(page, "id");
        ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
        EXPECT_TRUE(lastSnack().startsWith("تعذر رفع الصورة: ")) << lastSnack().toStdString();
        EXPECT_TRUE(log.contains("Error uploading payout photo: "));
        EXPECT_FALSE(page->isUploading("id"));
        EXPECT_EQ(page->uploadButton("id")->text(), QStringLiteral("رفع صورة لبطاقة التعريف الوطنية"));
        EXPECT_EQ(page->idPhotoUrl(), QString()); // not kept unless the user document holds it
        nav->pop();
        settle();
    }
}

TEST_F(Payout, AmountsAndDaysAreWrittenAsTheBackOfficeExpects)
{
    const struct {
        std::optional<cloud::Value> amount;
        const char* shown;
    } amounts[] = {
        {cloud::Value(1500), "1500 DZD"},   {cloud::Value(1500.0), "1500.0 DZD"}, {cloud::Value(2750.5), "2750.5 DZD"},
        {cloud::Value("1500"), ""},         {cloud::Value(nullptr), ""},          {std::nullopt, ""},
        {cloud::Value(std::nan("")), ""},
    };
    for (const auto& c : amounts) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(PayoutPage::amountText(c.amount ? &*c.amount : nullptr), QString::fromUtf8(c.shown));
    }
    // Days must come out in Arabic with Arabic-Indic digits whatever the default locale is, so a
    // French one is set to expose any dependence on it. It is process-wide and is set back to C
    // afterwards.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const struct {
        QDate day;
        const char* shown;
    } days[] = {
        {QDate(2025, 1, 5), "٠٥ يناير ٢٠٢٥"},
        {QDate(2024, 12, 31), "٣١ ديسمبر ٢٠٢٤"},
        {QDate(2025, 2, 28), "٢٨ فبراير ٢٠٢٥"},
    };
    for (const auto& c : days) {
        SCOPED_TRACE(c.shown);
        const cloud::Value date = cloud::Value::fromDateTime(QDateTime(c.day, QTime(10, 0)));
        EXPECT_EQ(PayoutPage::dayText(&date), QString::fromUtf8(c.shown));
    }
    QLocale::setDefault(QLocale::c());
    // A date stored as text is not converted, even when it looks like one.
    const cloud::Value text("2025-01-05");
    EXPECT_EQ(PayoutPage::dayText(&text), QString());
}

TEST_F(Payout, HistoryFollowsPayoutsRecordedByAnotherClient)
{
    const QDateTime jan(QDate(2025, 1, 5), QTime(10, 0));
    // Payout c belongs to someone else and must not show, so three documents give two rows. Payout
    // b has no amount and still gets a row, with an empty amount beside its day.
    project.load("{\"documents\": {"
                 "\"payouts/a\": {\"userId\": \"both\", \"amount\": 1500, \"date\": " + jsonTime(jan) + "},"
                 "\"payouts/b\": {\"userId\": \"both\", \"date\": " + jsonTime(jan.addMonths(1)) + "},"
                 "\"payouts/c\": {\"userId\": \"someone-else\", \"amount\": 99, \"date\": " + jsonTime(jan) + "}}}");
    PayoutPage* page = open("both");
    ASSERT_TRUE(WaitFor([page] { return page->rows().size() == 2; }));
    EXPECT_EQ(page->rows(), (QList<QStringList>{{"1500 DZD", "٠٥ يناير ٢٠٢٥"}, {"", "٠٥ فبراير ٢٠٢٥"}}));

    // The back office, through a connection of its own, records one more.
    auto other = project.openStore();
    // The amount is a real, hence "2000.0 DZD", and two months after 5 January is 5 March. The
    // open page has to pick it up by itself, as it is neither reopened nor refreshed.
    cloud::ValueMap payout{{"userId", "both"}, {"amount", 2000.0}, {"date", cloud::Value::fromDateTime(jan.addMonths(2))}};
    cloud::blockingWait(other->doc("payouts/d").set(payout));
    ASSERT_TRUE(WaitFor([page] { return page->rows().size() == 3; }));
    EXPECT_TRUE(page->rows().contains(QStringList{"2000.0 DZD", "٠٥ مارس ٢٠٢٥"}));
}

} // namespace
