// The wallet page: the credit's whole part, the history newest first with its
// status colours and Western-digit dates, and what a failed load shows.
#include "refusing_store.h"
#include "wallet_support.h"

#include "screens/wallet/recharge.h"
#include "screens/wallet/wallet_screen.h"
#include "store_gate.h"

#include "ink_span.h"
#include "screenshot_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

using namespace wallettest;

namespace {

class Wallet : public WalletFixture {
protected:
    // Waits for both loads, as the credit and the payments finish separately and the texts read
    // earlier would be unfinished ones. A failed load must end this wait too, since the failure
    // cases also open their page here. EXPECT is used because ASSERT cannot return from a function
    // with a result, so after a timeout the test still goes on.
    WalletScreen* open(const QString& uid, std::shared_ptr<cloud::Firestore> store = {})
    {
        auto* page = new WalletScreen(uid, std::move(store));
        nav->push(page);
        EXPECT_TRUE(WaitFor([page] { return page->creditLoaded() && page->paymentsLoaded(); }));
        settle();
        return page;
    }
};

// Restores the default locale when it goes.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous); }
    // Initialised before the constructor's body runs, so it holds the default from before
    // setDefault(). Setting it after that call would store the new locale and restore nothing.
    QLocale previous = QLocale();
};

TEST_F(Wallet, ShowsTheWholePartOfTheCredit)
{
    project.load(R"({"documents": {
        "users/zero": {"credit": 0}, "users/real": {"credit": 1499.75}, "users/none": {"uid": "none"},
        "users/negative": {"credit": -20.5}, "users/small": {"credit": -0.5}, "users/big": {"credit": 3000000000.0},
        "users/nan": {"credit": {"$real": "NaN"}}, "users/text": {"credit": "1500"}
    }})");
    // The fraction is cut towards zero: 1499.75 gives 1499, -20.5 gives -20 and not -21, and -0.5
    // gives a plain 0 without a minus sign. 3000000000 does not fit a signed 32-bit integer. A
    // missing field and a missing document count quietly as 0, while NaN or a text shows 0 and
    // reports a failure.
    const struct {
        const char* uid;
        const char* shown;
        bool failure;
    } cases[] = {
        {"zero", "0", false},   {"real", "1499", false},     {"none", "0", false},  {"negative", "-20", false},
        {"small", "0", false},  {"big", "3000000000", false}, {"nan", "0", true},    {"text", "0", true},
        {"nobody", "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        // lastSnack() reads the end of a shared history, so without clearing, the failure of
        // "text" would still be there when "nobody" expects none. The log is emptied for the same
        // reason.
        toolkit::clearSnackBarHistory();
        log.clear();
        WalletScreen* page = open(QString::fromLatin1(c.uid));
        EXPECT_EQ(page->creditText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(lastSnack().startsWith("تعذر تحميل الرصيد: "), c.failure) << lastSnack().toStdString();
        EXPECT_EQ(log.contains("Error fetching credit: "), c.failure);
        nav->pop();
        settle();
    }
}

TEST_F(Wallet, ListsTheUsersPaymentsNewestFirstWithStatusAndWesternDigits)
{
    // With Arabic as the default locale, the Western digits expected below must come from the
    // page's own formatting and not from the machine's settings.
    DefaultLocale arabic{QLocale(QStringLiteral("ar"))};
    const QDateTime t0(QDate(2025, 1, 5), QTime(14, 7)); // local time
    // Status and price are raw JSON pieces that bring their own trailing comma, so an empty piece
    // leaves the field out altogether.
    auto payment = [&](const char* id, const char* uid, QByteArray status, QByteArray price, int minutesLater) -> QByteArray {
        return "\"payments/" + QByteArray(id) + "\": {\"uid\": \"" + uid + "\", \"payment_method\": \"بريدي موب\"," + status
            + price + " \"timestamp\": " + jsonTime(t0.addSecs(60 * minutesLater)) + "}";
    };
    // The last payment of u1 lies 60 * 24 * 40 minutes, or 40 days, after t0, which turns 5
    // January into 14 February. The payment of u2 must not appear in the list.
    const QList<QByteArray> docs = {
        payment("p1", "u1", "\"status\": \"accepted\",", "\"total_price\": \"1500\",", 0),
        payment("p2", "u1", "\"status\": \"refused\",", "\"total_price\": 2000.5,", 1),
        payment("p3", "u1", "\"status\": \"pending\",", "\"total_price\": \"0500\",", 2),
        payment("p4", "u1", "\"status\": \"cancelled\",", "", 3),
        payment("p5", "u1", "", "\"total_price\": null,", 60 * 24 * 40),
        payment("other", "u2", "\"status\": \"pending\",", "\"total_price\": \"9\",", 5),
    };
    project.load("{\"documents\": {\"users/u1\": {\"credit\": 0}," + docs.join(",") + "}}");

    WalletScreen* page = open(QStringLiteral("u1"));
    // Rows run from p5 down to p1, the reverse of the fixture. A null price and a missing one both
    // leave the amount blank, the text "0500" keeps its leading zero, and "cancelled" reads the
    // same as no status at all.
    const QList<QStringList> expected = {
        {"DZD  : المبلغ", "طريقة الدفع: بريدي موب", "تاريخ الدفع: 14 02 2025 14:07", "الحالة: غير معروف"},
        {"DZD  : المبلغ", "طريقة الدفع: بريدي موب", "تاريخ الدفع: 05 01 2025 14:10", "الحالة: غير معروف"},
        {"DZD 0500 : المبلغ", "طريقة الدفع: بريدي موب", "تاريخ الدفع: 05 01 2025 14:09", "الحالة: قيد الانتظار"},
        {"DZD 2000.5 : المبلغ", "طريقة الدفع: بريدي موب", "تاريخ الدفع: 05 01 2025 14:08", "الحالة: تم رفضه"},
        {"DZD 1500 : المبلغ", "طريقة الدفع: بريدي موب", "تاريخ الدفع: 05 01 2025 14:07", "الحالة: تم قبوله"},
    };
    EXPECT_EQ(page->cardLines(), expected);
    EXPECT_EQ(page->emptyText(), QString());
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);

    // All four lines of each card, Arabic ones included, end at the card's right edge.
    const QList<QFrame*> cards = page->findChildren<QFrame*>(QStringLiteral("paymentCard"));
    // Stops here on a wrong count, because the loop below would pass without checking anything if
    // no card were found.
    ASSERT_EQ(cards.size(), 5);
    for (QFrame* card : cards) {
        for (QLabel* line : card->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(line->text().toStdString());
            // Measures the drawn pixels and not the label's geometry: a label can fill the card's
            // width while its text sits at either side.
            const auto ink = testing_support::inkColumnsOf(card, line, QPoint(4, card->height() / 2));
            ASSERT_TRUE(ink.has_value());
            // In a label 300 pixels wide the ink must reach column 292 or beyond, and the next
            // check wants it to begin after column 100.
            EXPECT_GE(ink->second, line->width() - 8) << "the line ends at the right edge";
            EXPECT_GT(ink->first, line->width() / 3) << "and starts well away from the left one";
        }
    }
    testing_support::writeShot(window.get(), QStringLiteral("09_wallet_cards_right_aligned"));

    // Colours by status.
    const struct {
        std::optional<cloud::Value> status;
        QColor colour;
    } colours[] = {
        {cloud::Value("accepted"), QColor(0x4C, 0xAF, 0x50)}, {cloud::Value("refused"), QColor(0xF4, 0x43, 0x36)},
        {cloud::Value("pending"), QColor(0xFF, 0x98, 0x00)},  {cloud::Value("Accepted"), QColor(0x9E, 0x9E, 0x9E)},
        {cloud::Value(1), QColor(0x9E, 0x9E, 0x9E)},          {std::nullopt, QColor(0x9E, 0x9E, 0x9E)},
    };
    // A missing status is passed as a null pointer. The match is exact, so "Accepted" with a
    // capital and the number 1 both get the grey of an unknown status.
    for (const auto& c : colours)
        EXPECT_EQ(WalletScreen::statusColour(c.status ? &*c.status : nullptr), c.colour);
}

TEST_F(Wallet, WithoutPaymentsSaysSoAndStillOffersTheTopUp)
{
    project.load(R"({"documents": {"users/u1": {"credit": 250}}})");
    WalletScreen* page = open(QStringLiteral("u1"));
    EXPECT_EQ(page->emptyText(), QStringLiteral("لا توجد مدفوعات"));
    EXPECT_TRUE(log.contains("No payments found."));
    // The setting holds a "tel:" link, and the page shows the number without that scheme.
    EXPECT_EQ(page->supportLine()->text(), QStringLiteral("للدعم الفني يرجى الاتصال على: +213555123456"));
    EXPECT_EQ(page->creditText(), QStringLiteral("250"));
    QTest::mouseClick(page->topUpButton(), Qt::LeftButton);
    settle();
    EXPECT_NE(topAs<PaymentInformationPage>(), nullptr);
}

TEST_F(Wallet, FailedLoadsKeepTheShownValuesAndSayWhy)
{
    project.load(R"({"documents": {"users/u1": {"credit": 250}}})");
    for (const bool reads : {true, false}) {
        SCOPED_TRACE(reads ? "credit read fails" : "history query fails");
        toolkit::clearSnackBarHistory();
        log.clear();
        auto store = std::make_shared<RefusingStore>(cloud::firestore(), QStringLiteral("none"));
        // Just one kind of access fails in each round: the credit is a document read and the
        // history a query. This shows that one failed load does not spoil the other.
        store->failReads = reads;
        store->failQueries = !reads;
        WalletScreen* page = open(QStringLiteral("u1"), store);
        EXPECT_EQ(page->creditText(), reads ? QStringLiteral("0") : QStringLiteral("250"));
        EXPECT_EQ(page->emptyText(), QStringLiteral("لا توجد مدفوعات"));
        const QString prefix = reads ? QStringLiteral("تعذر تحميل الرصيد: ") : QStringLiteral("تعذر تحميل المدفوعات: ");
        EXPECT_EQ(lastSnack(), prefix + "[firestore/unavailable] The service is unavailable.");
        EXPECT_TRUE(log.contains(reads ? "Error fetching credit: [firestore/unavailable]"
                                       : "Error fetching payments: [firestore/unavailable]"))
            << log.joined().toStdString();
        nav->pop();
        settle();
    }
}

TEST_F(Wallet, CanBeLeftWhileItsLoadsAreHeld)
{
    project.load(R"({"documents": {"users/u1": {"credit": 250}}})");
    log.clear();
    nav->push(new QWidget); // the page below
    settle();
    testing_support::StoreGate gate;
    gate.close();
    // QPointer becomes null when the page is deleted, which lets the test wait for the real end of
    // the page before the gate opens. The gate is closed before the page is made, so neither load
    // can slip through.
    QPointer<WalletScreen> page = new WalletScreen(QStringLiteral("u1"));
    nav->push(page);
    ASSERT_TRUE(WaitFor([&] { return gate.waiting() == 2; })) << "the credit and the history wait at the store";
    nav->pop();
    ASSERT_TRUE(WaitFor([&] { return page.isNull(); }));
    // The answers come back to a page that is gone: nothing shows them.
    gate.open();
    // Both answers must have passed the gate, otherwise the check of the log would only prove that
    // nothing had come back yet.
    ASSERT_TRUE(WaitFor([&] { return gate.waiting() == 0 && gate.passed().size() == 2; }));
    settle();
    EXPECT_FALSE(log.contains("Error fetching")) << log.joined().toStdString();
}

} // namespace
