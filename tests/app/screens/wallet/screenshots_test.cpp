// The wallet pages as a user sees them, each checked for what it holds; their
// pictures are written for a person to look at when VELNOR_SHOTS_DIR names a folder.
#include "screenshot_fixture.h"
#include "wallet_support.h"

#include "screens/payout/payout_page.h"
#include "screens/wallet/recharge.h"
#include "screens/wallet/wallet_screen.h"
#include "toolkit/fonts.h"
#include "toolkit/theme.h"
#include "utils/app_themes.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace wallettest;

namespace {

// The picture chosen on the form before it is photographed.
const QByteArray kShotPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// Puts the screenshot helpers on top of the wallet fixture, so the pages run over the same test
// store as in the other wallet tests.
class WalletScreenshots : public testing_support::ScreenshotFixture<WalletFixture> {
protected:
    void SetUp() override
    {
        ScreenshotFixture::SetUp();
        // A fixed moment keeps the dates in the pictures the same on every run. The payments fall
        // on 5, 8 and 14 January 2025, the payouts on 5 January and 5 February.
        const QDateTime t0(QDate(2025, 1, 5), QTime(14, 7));
        // User u1 has both photo addresses and u2 has neither, which decides whether the payout
        // page shows its history or asks for uploads. The three payments of u1 cover the three
        // states a card can show here. A payment names its user under "uid" and a payout under
        // "userId"; a payment's price is text, a payout's amount a number.
        project.load("{\"documents\": {"
                     "\"users/u1\": {\"credit\": 1499.75, \"idPhotoUrl\": \"x\", \"bankIdentityPhotoUrl\": \"y\"},"
                     "\"users/u2\": {\"credit\": 0},"
                     "\"payments/p1\": {\"uid\": \"u1\", \"status\": \"accepted\", \"total_price\": \"1500\","
                     " \"payment_method\": \"بريدي موب\", \"timestamp\": " + jsonTime(t0) + "},"
                     "\"payments/p2\": {\"uid\": \"u1\", \"status\": \"refused\", \"total_price\": \"2000\","
                     " \"payment_method\": \"حوالة بريدية\", \"timestamp\": " + jsonTime(t0.addDays(3)) + "},"
                     "\"payments/p3\": {\"uid\": \"u1\", \"status\": \"pending\", \"total_price\": \"0500\","
                     " \"payment_method\": \"بريدي موب\", \"timestamp\": " + jsonTime(t0.addDays(9)) + "},"
                     "\"payouts/a\": {\"userId\": \"u1\", \"amount\": 1500, \"date\": " + jsonTime(t0) + "},"
                     "\"payouts/b\": {\"userId\": \"u1\", \"amount\": 3250.5, \"date\": " + jsonTime(t0.addMonths(1)) + "}"
                     "}}");
    }

    // Checks that the window shows each of `texts`, then writes its picture.
    void save(const QString& name, const QStringList& texts)
    {
        // Lets pending work finish first, so that the text check and the picture see the same
        // settled page.
        settle(6);
        testing_support::expectShows(window.get(), texts, qPrintable(name));
        grabInto(window.get(), name);
    }
};

TEST_F(WalletScreenshots, Pages)
{
    auto* wallet = new WalletScreen(QStringLiteral("u1"));
    nav->push(wallet);
    // The credit and the payments are reported as loaded separately, so both must be waited for
    // before the page is complete.
    ASSERT_TRUE(WaitFor([wallet] { return wallet->creditLoaded() && wallet->paymentsLoaded(); }));
    // The stored credit is 1499.75 and the page is searched for 1499. The three status texts stand
    // for accepted, refused and pending, one from each payment.
    save(QStringLiteral("wallet"), {QStringLiteral("رصيدك"), QStringLiteral("1499"), QStringLiteral("DZD"), QStringLiteral("شحن الرصيد"),
                                    QStringLiteral("الحالة: تم قبوله"), QStringLiteral("الحالة: تم رفضه"),
                                    QStringLiteral("الحالة: قيد الانتظار")});

    FakePicker picker;
    picker.next = scratchFile("receipt.png", kShotPng);
    // Declared after the picker it points to, so it is destroyed first.
    toolkit::ScopedImagePicker usePicker(&picker);
    auto* form = new PaymentInformationPage;
    nav->push(form);
    form->fullNameField()->setText(QStringLiteral("Amina Haddad"));
    form->phoneField()->setText(QStringLiteral("0555123456"));
    form->amountField()->setText(QStringLiteral("1500"));
    QTest::mouseClick(form->receiptBox(), Qt::LeftButton);
    // The picture arrives after the click; without this wait the form could be photographed still
    // empty of it.
    ASSERT_TRUE(WaitFor([form] { return form->isPicked(); }));
    save(QStringLiteral("recharge_form"), {QStringLiteral("معلومات الدفع"), QStringLiteral("Amina Haddad"),
                                           QStringLiteral("0555123456"), QStringLiteral("1500")});

    // Pushed directly, with no request filed, so the store keeps its three payments.
    nav->push(new SuccessPage);
    save(QStringLiteral("recharge_success"), {QStringLiteral("تم ارسال طلب الشحن بنجاح"),
                                              QStringLiteral("سيراجع فريقنا طلبك و سيتم الشحن في اقل من 24 ساعة")});

    auto* uploads = new PayoutPage(QStringLiteral("u2"));
    nav->push(uploads);
    // The page has to look up the user before it can tell which of its two views to show.
    ASSERT_TRUE(WaitFor([uploads] { return uploads->statusChecked(); }));
    save(QStringLiteral("payout_uploads"), {QStringLiteral("رفع صورة الصك البريدي"),
                                            QStringLiteral("رفع صورة لبطاقة التعريف الوطنية")});

    auto* history = new PayoutPage(QStringLiteral("u1"));
    nav->push(history);
    // Both payouts in the store belong to u1, so two rows mean the history has loaded fully.
    ASSERT_TRUE(WaitFor([history] { return history->rows().size() == 2; }));
    save(QStringLiteral("payout_history"), {QStringLiteral("ارسال الاموال يتم تلقائيا في نهاية كل شهر")});
    QStringList amounts;
    for (const QStringList& row : history->rows())
        amounts.append(row.value(0));
    // Sorted so that the check does not depend on the order of the rows. A whole amount is shown
    // without decimals, while 3250.5 keeps its fraction.
    amounts.sort();
    EXPECT_EQ(amounts, QStringList({QStringLiteral("1500 DZD"), QStringLiteral("3250.5 DZD")}));
}

} // namespace
