// The top-up form and its confirmation, driven as a user does.
#include "wallet_support.h"

#include "screens/wallet/recharge.h"
#include "screens/wallet/wallet_screen.h"
#include "store_gate.h"
#include "wait_keeping_deletes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace wallettest;

namespace {

// The picture handed to the form by the fake picker. The confirmation test compares the stored
// receipt with these same bytes at the end.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");

// Every test here starts signed in, with a picture ready to be picked. The helpers work the form
// through its own widgets, so a test passes through the same clicks and input rules as a user.
class Recharge : public WalletFixture {
protected:
    void SetUp() override
    {
        WalletFixture::SetUp();
        uid = signIn(QStringLiteral("amina@example.com"));
        // One file set here serves a whole test: the loops below pick again in later rounds
        // without setting it anew.
        picker.next = scratchFile("receipt.png", kPng);
    }

    // The wallet over a first page standing for the shell, then the form
    // pushed from the wallet's button.
    PaymentInformationPage* openForm()
    {
        // The plain page is pushed only on an empty navigator, so a second call within one test
        // does not stack another. After a first call the depth is 3: plain page, wallet, form. The
        // depths checked below count on this.
        if (nav->depth() == 0)
            nav->push(new QWidget);
        nav->push(new WalletScreen(uid));
        settle();
        // The form is opened by the wallet's own button, not pushed directly, so a button that
        // opens nothing leaves the wallet on top and the result null.
        QTest::mouseClick(topAs<WalletScreen>()->topUpButton(), Qt::LeftButton);
        settle();
        return topAs<PaymentInformationPage>();
    }

    static void fill(PaymentInformationPage* form, const QString& name, const QString& phone, const QString& amount)
    {
        // Each field is cleared first, so the new text replaces what was there, and an empty text
        // leaves the field blank.
        for (auto [field, text] : {std::pair{form->fullNameField(), name}, std::pair{form->phoneField(), phone},
                                   std::pair{form->amountField(), amount}}) {
            field->clear();
            field->setFocus();
            typeText(field, text);
        }
    }

    // Picking finishes some time after the click, hence the wait. A failed ASSERT returns from
    // this helper only; the calling test runs on with the failure recorded.
    void pick(PaymentInformationPage* form)
    {
        QTest::mouseClick(form->receiptBox(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([form] { return form->isPicked(); }));
    }

    // This does not wait for the request to be stored. A test that needs the outcome waits for its
    // visible sign, such as the confirmation page or a snack bar.
    void submit(PaymentInformationPage* form)
    {
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        settle();
    }

    // Must stay declared before usePicker, which holds its address: members are destroyed in
    // reverse order, so the registration ends while the picker still exists.
    FakePicker picker;
    toolkit::ScopedImagePicker usePicker{&picker};
    QString uid;
};

// Each case leaves something out and expects a message under just the blank fields, in the order
// name, phone, amount. With no phone the list is an empty text, the phone message, an empty text.
// A missing picture has no field message of its own, so there the snack bar alone tells the user.
TEST_F(Recharge, IncompleteFormShowsItsMessagesAndSendsNothing)
{
    const struct {
        const char* name;
        const char* fullName;
        const char* phone;
        const char* amount;
        bool picture;
        QStringList messages;
    } cases[] = {
        {"no full name", "", "0555", "500", true, {"يرجى إدخال الاسم الكامل", "", ""}},
        {"no phone", "Amina", "", "500", true, {"", "يرجى إدخال رقم الهاتف", ""}},
        {"no amount", "Amina", "0555", "", true, {"", "", "يرجى إدخال المبلغ الذي أرسلته"}},
        {"nothing typed", "", "", "", true,
         {"يرجى إدخال الاسم الكامل", "يرجى إدخال رقم الهاتف", "يرجى إدخال المبلغ الذي أرسلته"}},
        {"no picture", "Amina", "0555", "500", false, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case expects the same snack bar text, so one kept from the previous case would
        // satisfy the check by itself.
        toolkit::clearSnackBarHistory();
        PaymentInformationPage* form = openForm();
        ASSERT_NE(form, nullptr);
        fill(form, QString::fromUtf8(c.fullName), c.phone, c.amount);
        if (c.picture)
            pick(form);
        submit(form);
        EXPECT_EQ(form->fieldMessages(), c.messages);
        EXPECT_EQ(lastSnack(), QStringLiteral("يرجى ملء جميع الحقول وتحديد صورة"));
        // The form must still be on top and its button usable, so that the user can complete it
        // and submit again.
        EXPECT_EQ(topAs<PaymentInformationPage>(), form);
        EXPECT_TRUE(form->isButtonEnabled());
        EXPECT_TRUE(all("payments").isEmpty());
        EXPECT_TRUE(all("financial_record").isEmpty());
        EXPECT_EQ(objects("paymentImages"), QStringList());
        // Leaves a bare page in place of the form, on which the next openForm puts a new wallet
        // and an empty form.
        nav->pushAndRemoveUntil(new QWidget);
        settle();
    }
}

// Unwanted characters are dropped one by one while the rest is kept: "12a3" leaves "123". The
// point of "1.5" is dropped as well, leaving "15", so an amount is always whole. Digits of the two
// Arabic-script sets are refused, not converted.
TEST_F(Recharge, DigitFieldsTakeWesternDigitsOnly)
{
    PaymentInformationPage* form = openForm();
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"0500", "0500"}, {"٥٠٠", ""}, {"۵۰۰", ""}, {"12a3", "123"}, {"-5 0", "50"}, {"1.5", "15"}};
    for (QLineEdit* field : {form->phoneField(), form->amountField()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            field->clear();
            field->setFocus();
            typeText(field, QString::fromUtf8(c.typed));
            EXPECT_EQ(field->text(), QString::fromUtf8(c.kept));
        }
    }
}

TEST_F(Recharge, ShowsTheReceiverFromTheSettingsRightToLeft)
{
    PaymentInformationPage* form = openForm();
    // The lists are compared whole, so the order of the lines and their labels count as much as
    // the values.
    EXPECT_EQ(form->receiverLines(), (QStringList{"الاسم الكامل : Karim Benali", "CCP : 0012345678", "Clé : 42",
                                                  "الولاية : 16- الجزائر", "RIP : 00799999001234567842"}));
    EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
    // The first method is already chosen when the form opens. The confirmation test selects index
    // 1 to store something other than this default.
    EXPECT_EQ(form->methodBox()->currentText(), QStringLiteral("بريدي موب"));
    EXPECT_EQ(form->methodBox()->count(), 2);
    EXPECT_EQ(form->methodBox()->itemText(1), QStringLiteral("حوالة بريدية"));
}

TEST_F(Recharge, ConfirmationComesOnlyAfterTheRequestIsStoredAndHasTwoWaysBack)
{
    // Both rounds use the same store, so their requests add up: one payment after the first round,
    // two after the second.
    for (const bool home : {true, false}) {
        SCOPED_TRACE(home ? "home button" : "back arrow");
        PaymentInformationPage* form = openForm();
        fill(form, "Amina Haddad", "0555123456", "0500");
        form->methodBox()->setCurrentIndex(1);
        pick(form);
        submit(form);
        ASSERT_TRUE(WaitFor([this] { return topAs<SuccessPage>() != nullptr; }));
        // The form was replaced: below the confirmation is the wallet.
        const QList<QWidget*> routes = nav->routes();
        // The three routes are the plain page, the wallet and the confirmation. Had the
        // confirmation been pushed over the form instead of replacing it, there would be four.
        ASSERT_EQ(routes.size(), 3);
        EXPECT_NE(qobject_cast<WalletScreen*>(routes[1]), nullptr);

        const auto payments = all("payments");
        ASSERT_EQ(payments.size(), home ? 1 : 2);
        EXPECT_EQ(all("financial_record").size(), payments.size());
        bool found = false;
        // The amount is stored as the text that was typed, so "0500" keeps its leading zero.
        for (const auto& p : payments)
            found = found || (p.data().value("payment_method") == cloud::Value("حوالة بريدية")
                              && p.data().value("total_price") == cloud::Value("0500"));
        EXPECT_TRUE(found);

        if (home) {
            QTest::mouseClick(topAs<SuccessPage>()->homeButton(), Qt::LeftButton);
            settle();
            // The home button goes past the wallet down to the first page, whereas the back arrow
            // below stops at the wallet, at depth 2.
            EXPECT_EQ(nav->depth(), 1);
        } else {
            auto* back = topAs<SuccessPage>()->appBar()->backButton();
            ASSERT_TRUE(back->isVisible());
            QTest::mouseClick(back, Qt::LeftButton);
            settle();
            EXPECT_EQ(nav->depth(), 2);
            EXPECT_NE(topAs<WalletScreen>(), nullptr);
            nav->pop();
            settle();
        }
    }
    // The stored receipt is the picked file, unchanged.
    const auto stored = all("payments");
    // Either stored payment will do here, since both rounds picked the same file.
    const QString url = stored.first().data().value("payment_proof_url").toString();
    EXPECT_EQ(cloud::blockingWait(cloud::storage()->refFromURL(url).getData()), kPng);
}

TEST_F(Recharge, AFormLeftWhileItsRequestIsStoredOpensNothing)
{
    testing_support::StoreGate gate;
    // A QPointer turns null when its object is deleted, which lets the test tell a form that was
    // merely left from one that is gone.
    QPointer<PaymentInformationPage> form = openForm();
    fill(form, "Amina Haddad", "0555123456", "500");
    pick(form);
    // Closed only after the picture is picked, so that what waits at the gate belongs to the
    // submission.
    gate.close();
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    // Once something waits at the gate the request is under way, so the pop below surely falls in
    // the middle of it.
    ASSERT_TRUE(WaitFor([&] { return gate.waiting() > 0; }));
    // Left while the request is stored; the form is deleted on a later turn.
    nav->pop();
    gate.open();
    // Deferred deletes are held back during this wait, because the condition asks the form itself
    // whether it is still submitting.
    ASSERT_TRUE(WaitKeepingDeferredDeletes([&] { return !form->isSubmitting(); }));
    // Gives a confirmation that should not open some time to appear before the depth is checked.
    ProcessEventsFor(50);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_NE(topAs<WalletScreen>(), nullptr); // no confirmation over the wallet
    // This lets the deferred delete run, after which the pointer must be null.
    settle();
    EXPECT_TRUE(form.isNull());
    // Leaving the form does not cancel the request: it is stored once, though no confirmation is
    // shown.
    EXPECT_EQ(all("payments").size(), 1);
}

// Whatever makes the filing fail, the user keeps the typed text and the picture and can submit
// again, and nothing of the request stays in the store or among the files.
TEST_F(Recharge, AFailedRequestKeepsTheFormAndSaysWhy)
{
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"credit not a number",
         [this] {
             cloud::blockingWait(cloud::firestore()->doc("users/" + uid).set({{"credit", std::nan("")}}, {true}));
         }},
        {"nobody signed in", [] { cloud::blockingWait(cloud::auth()->signOut()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toolkit::clearSnackBarHistory();
        PaymentInformationPage* form = openForm();
        fill(form, "Amina Haddad", "0555123456", "500");
        form->notesField()->setText("merci");
        pick(form);
        // The fault is set up after the form is filled and the picture picked, so that it can only
        // strike the submission.
        c.arrange();
        submit(form);
        // Only the start of the message is fixed; the reason that follows it differs from case to
        // case.
        ASSERT_TRUE(WaitFor([] { return lastSnack().startsWith("تعذر ارسال الطلب: "); })) << lastSnack().toStdString();
        EXPECT_EQ(topAs<PaymentInformationPage>(), form);
        EXPECT_FALSE(form->isSubmitting());
        EXPECT_TRUE(form->isButtonEnabled());
        EXPECT_TRUE(form->submitButton()->isVisible());
        EXPECT_TRUE(form->isPicked());
        EXPECT_EQ(form->fullNameField()->text(), "Amina Haddad");
        EXPECT_EQ(form->amountField()->text(), "500");
        EXPECT_EQ(form->notesField()->text(), "merci");
        EXPECT_TRUE(log.contains("Error sending payment information: "));
        EXPECT_TRUE(all("payments").isEmpty());
        EXPECT_TRUE(all("financial_record").isEmpty());
        EXPECT_EQ(objects("paymentImages"), QStringList());
        nav->pushAndRemoveUntil(new QWidget);
        settle();
    }
}

} // namespace
