// Filing top-up requests: what a request stores, what a failure leaves
// behind (nothing), and many clients filing at once while the back office
// accepts requests.
#include "refusing_store.h"
#include "topup_plan.h"
#include "wallet_support.h"

#include "screens/wallet/wallet_screen.h"
#include "services/top_up_request.h"

#include <QProcess>
#include <QSet>

#include <map>
#include "test_paths.h"

using namespace wallettest;
using topup::TopUpRequest;

namespace {

// Tests of the filing call itself, without the form. Each one starts from the same four users, and
// file() runs one request to its end, so that results and errors can be checked right after it.
class TopUp : public WalletFixture {
protected:
    void SetUp() override
    {
        WalletFixture::SetUp();
        // The users differ in their credit: an integer for u1, a real number for u2, none for u3
        // and not-a-number for u4, which JSON cannot write as a plain number. u3 has no email
        // either, so both values missing can be tested at once.
        project.load(R"({"documents": {
            "users/u1": {"username": "amina", "email": "amina@example.com", "credit": 0, "uid": "u1"},
            "users/u2": {"username": "karim", "email": "karim@example.com", "credit": 1499.75, "uid": "u2"},
            "users/u3": {"username": "sara", "uid": "u3"},
            "users/u4": {"username": "nan", "credit": {"$real": "NaN"}, "uid": "u4"}
        }})");
    }

    // A complete request that each test spoils or uses as it is. The amount has a leading zero on
    // purpose: the payment must keep the text "0500" while the ledger holds the number 500.
    static TopUpRequest valid()
    {
        TopUpRequest r;
        r.fullName = QStringLiteral("Amina Haddad");
        r.phone = QStringLiteral("0555123456");
        r.amount = QStringLiteral("0500");
        r.method = topup::methodMobile();
        r.notes = QString();
        r.receipt = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x01');
        return r;
    }

    // Without a store or file store the shared ones of the fixture are used; the failure tests
    // pass their wrappers instead. The call blocks until the request is filed, and an error in the
    // filing is thrown from here.
    topup::Filed file(const QString& uid, const TopUpRequest& request,
                      std::shared_ptr<cloud::Firestore> store = nullptr, std::shared_ptr<cloud::Storage> files = nullptr)
    {
        QCoro::Task<topup::Filed> filing =
            topup::fileRequest(store ? store : cloud::firestore(), files ? files : cloud::storage(), uid, request);
        return cloud::blockingWait(std::move(filing));
    }

    // Nothing of any request is stored.
    void expectNothingStored()
    {
        // A request leaves traces in three places: its payment, its ledger entry and its receipt
        // file. A failed one must leave none of them.
        EXPECT_TRUE(all("payments").isEmpty());
        EXPECT_TRUE(all("financial_record").isEmpty());
        EXPECT_EQ(objects("paymentImages"), QStringList());
    }
};

// Each case spoils one part of a valid request. The amount and phone are checked here as well as
// by the form's fields, so a caller that does not go through the form is held to the same digits.
TEST_F(TopUp, IncompleteRequestsUploadAndWriteNothing)
{
    const struct {
        const char* name;
        std::function<void(TopUpRequest&)> change;
    } cases[] = {
        {"no full name", [](TopUpRequest& r) { r.fullName.clear(); }},
        {"no phone", [](TopUpRequest& r) { r.phone.clear(); }},
        {"no amount", [](TopUpRequest& r) { r.amount.clear(); }},
        {"no picture", [](TopUpRequest& r) { r.receipt.clear(); }},
        {"Arabic-Indic amount", [](TopUpRequest& r) { r.amount = QStringLiteral("٥٠٠"); }},
        {"amount with a sign", [](TopUpRequest& r) { r.amount = QStringLiteral("-500"); }},
        {"phone with a space", [](TopUpRequest& r) { r.phone = QStringLiteral("0555 12"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TopUpRequest r = valid();
        c.change(r);
        // Caught by hand so that the error code can be checked. A call that returns normally is
        // recorded as a failure and the loop goes on to the next case.
        try {
            file(QStringLiteral("u1"), r);
            ADD_FAILURE() << "filed";
        } catch (const cloud::Error& e) {
            EXPECT_EQ(e.code(), "invalid-argument");
        }
        // Checked within the loop, so that leftovers are reported under the case that caused them.
        expectNothingStored();
    }
}

TEST_F(TopUp, RequestStoresTwelveKeysAndItsLedgerEntry)
{
    const struct {
        const char* uid;
        // A missing credit is told apart from a credit of 0: for u3 the payment stores null, while
        // the ledger, which needs a number, stores 0.0.
        std::optional<cloud::Value> creditBefore; // nullopt: null
        double ledgerCredit;
        cloud::Value email;
    } cases[] = {
        {"u1", cloud::Value(0), 0.0, cloud::Value("amina@example.com")},
        {"u2", cloud::Value(1499.75), 1499.75, cloud::Value("karim@example.com")},
        {"u3", std::nullopt, 0.0, cloud::Value(nullptr)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        const QString uid = QString::fromLatin1(c.uid);
        const topup::Filed filed = file(uid, valid());

        const auto payment = doc("payments/" + filed.paymentId);
        ASSERT_TRUE(payment);
        // The whole list is compared, so an extra key, a missing one or another order fails the
        // test.
        EXPECT_EQ(payment->keys(), (QStringList{"name", "phone_number", "payment_method", "total_price",
                                                "payment_proof_url", "timestamp", "status", "username",
                                                "creditbefore", "email", "uid", "notes"}));
        EXPECT_EQ(payment->value("name"), cloud::Value("Amina Haddad"));
        EXPECT_EQ(payment->value("phone_number"), cloud::Value("0555123456"));
        EXPECT_EQ(payment->value("payment_method"), cloud::Value("بريدي موب"));
        EXPECT_EQ(payment->value("total_price"), cloud::Value("0500"));
        EXPECT_EQ(payment->value("payment_proof_url"), cloud::Value(filed.receiptUrl));
        EXPECT_TRUE(payment->value("timestamp").isTimestamp());
        EXPECT_EQ(payment->value("status"), cloud::Value("pending"));
        EXPECT_EQ(payment->value("creditbefore"), c.creditBefore ? *c.creditBefore : cloud::Value(nullptr));
        EXPECT_EQ(payment->value("email"), c.email);
        EXPECT_EQ(payment->value("uid"), cloud::Value(uid));
        // The request was made with a null string for its notes; it is stored as an empty text,
        // not as null.
        EXPECT_EQ(payment->value("notes"), cloud::Value(""));

        const auto entry = doc("financial_record/" + filed.recordId);
        ASSERT_TRUE(entry);
        // The ledger turns the text "0500" into the number 500.0, while the payment above keeps it
        // as typed.
        EXPECT_EQ(entry->value("amount"), cloud::Value(500.0));
        EXPECT_EQ(entry->value("initialCredit"), cloud::Value(c.ledgerCredit));
        // The new credit equals the initial one because a request moves no money; that happens
        // when it is accepted.
        EXPECT_EQ(entry->value("newCredit"), cloud::Value(c.ledgerCredit));
        // The receipt address is what ties a ledger entry to its payment. The concurrency test
        // below pairs the two by it.
        EXPECT_EQ(entry->value("fileId"), cloud::Value(filed.receiptUrl));
        EXPECT_EQ(entry->value("operationType"), cloud::Value("REQUEST A CREDIT RECHARGE"));
        EXPECT_EQ(entry->value("description"), cloud::Value("The user requested a credit recharge."));
        EXPECT_EQ(entry->value("userRole"), cloud::Value("STUDENT"));
        EXPECT_EQ(entry->value("destinationID"), cloud::Value("PLATFORM"));
        EXPECT_EQ(entry->value("sourceID"), cloud::Value(uid));
        EXPECT_EQ(entry->value("userId"), cloud::Value(uid));
        EXPECT_EQ(entry->value("relatedEntityId"), cloud::Value(""));
        // Filing a request never changes the credit.
        EXPECT_EQ(doc("users/" + uid)->value("credit"), c.creditBefore ? *c.creditBefore : cloud::Value());
    }
    // The three cases share one store, so one payment and one entry per user make three of each.
    EXPECT_EQ(all("payments").size(), 3);
    EXPECT_EQ(all("financial_record").size(), 3);
}

TEST_F(TopUp, ReceiptIsStoredUnchangedInTheUsersFolderUnderItsOwnName)
{
    const TopUpRequest r = valid();
    const topup::Filed first = file(QStringLiteral("u1"), r);
    // The same request filed twice for the same user must give two files; a name made from the
    // user or the content alone would overwrite the first.
    const topup::Filed second = file(QStringLiteral("u1"), r);
    const QStringList stored = objects("paymentImages");
    ASSERT_EQ(stored.size(), 2);
    for (const QString& path : stored) {
        EXPECT_TRUE(path.startsWith("paymentImages/u1/")) << path.toStdString();
        // The name ends in .jpg even though this receipt begins with a PNG signature, so the
        // ending says nothing about the content.
        EXPECT_TRUE(path.endsWith(".jpg"));
        EXPECT_FALSE(path.contains(':'));
    }
    for (const auto& filed : {first, second}) {
        // Read back through the returned address and not the listed path, which shows that the
        // address kept with the request leads to the right file.
        const auto bytes = cloud::blockingWait(cloud::storage()->refFromURL(filed.receiptUrl).getData());
        EXPECT_EQ(bytes, r.receipt);
    }
    // Two names of one instant differ too.
    EXPECT_NE(topup::receiptPath("u1", 1736085600000000), topup::receiptPath("u1", 1736085600000000));
    EXPECT_TRUE(topup::receiptPath("u1", 1736085600000000).startsWith("paymentImages/u1/"));
}

// Each row makes one step fail and names the error code the caller must then see. In the address
// row the receipt has already been uploaded, so leaving nothing means that it was removed again.
// In the ledger row the payment must not survive without its entry.
TEST_F(TopUp, AFailureAtAnyStepLeavesNoRequestNoEntryAndNoReceipt)
{
    const struct {
        const char* name;
        const char* uid;
        // At most one of these is set in a row. The credit row sets none, since the stored credit
        // of u4 is enough to make the filing fail.
        bool failUpload, failAddress, failRead, refuseLedger;
        const char* code;
    } cases[] = {
        {"upload", "u1", true, false, false, false, "storage/retry-limit-exceeded"},
        {"download address", "u1", false, true, false, false, "storage/unauthorized"},
        {"user read", "u1", false, false, true, false, "unavailable"},
        {"credit not a number", "u4", false, false, false, false, "invalid-argument"},
        {"ledger entry refused", "u1", false, false, false, true, "permission-denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrappers are built anew for each row, so no switch carries over. "none" is a
        // collection that no request writes to, so in the other rows commits pass through.
        auto store = std::make_shared<RefusingStore>(cloud::firestore(),
                                                     c.refuseLedger ? QStringLiteral("financial_record") : "none");
        store->failReads = c.failRead;
        auto files = std::make_shared<FlakyStorage>(cloud::storage());
        files->failUploads = c.failUpload;
        files->failAddresses = c.failAddress;
        try {
            file(QString::fromLatin1(c.uid), valid(), store, files);
            ADD_FAILURE() << "reported as filed";
        } catch (const cloud::Error& e) {
            // The original code must reach the caller; an error met while cleaning up must not
            // take its place.
            EXPECT_EQ(e.code(), c.code) << e.what();
        }
        expectNothingStored();
    }
    // Filing again once the store accepts the entry leaves exactly one request.
    const topup::Filed filed = file(QStringLiteral("u1"), valid());
    // Five attempts failed before this one, so a count of exactly one also shows that none of them
    // left anything to turn up later.
    ASSERT_EQ(all("payments").size(), 1);
    ASSERT_EQ(all("financial_record").size(), 1);
    EXPECT_EQ(objects("paymentImages").size(), 1);
    EXPECT_EQ(doc("financial_record/" + filed.recordId)->value("fileId"), cloud::Value(filed.receiptUrl));
}

// Many clients, each a process with its own store and file-store
// connections, file requests for a shared user and for their own users,
// while the back office accepts half of all requests as they arrive.
class TopUpConcurrency : public TopUp, public ::testing::WithParamInterface<int> {};

// Runs real processes against one project directory and then checks the result from three sides:
// what the clients reported, what the store holds and what each credit became. With 4 clients
// there are 12 requests, 6 of them accepted.
TEST_P(TopUpConcurrency, EveryRequestIsStoredOnceAndCreditsAddUpExactly)
{
    const int clients = GetParam();
    const int perClient = 3;
    const int total = clients * perClient;
    // Even clients file for the shared user u1 (integer credit), odd ones for
    // their own users (real credits).
    auto userOf = [](int tag) { return tag % 2 == 0 ? QStringLiteral("u1") : QStringLiteral("own%1").arg(tag); };
    // Adds a user for each odd client, own1 and own3 for 4 clients; u1 is there from SetUp. The
    // placeholder is the first entry of the list, so that each added user can begin with a comma.
    QByteArray users;
    for (int tag = 1; tag < clients; tag += 2)
        users += ",\"users/own" + QByteArray::number(tag) + "\": {\"uid\": \"own" + QByteArray::number(tag)
            + "\", \"credit\": 1499.75}";
    project.load("{\"documents\": {\"users/placeholder\": {\"uid\": \"x\"}" + users + "}}");
    // Read before any program starts, since these credits are the base for the sums checked at the
    // end.
    std::map<QString, cloud::Value> start;
    for (int tag = 0; tag < clients; ++tag)
        start[userOf(tag)] = doc("users/" + userOf(tag))->value("credit");

    // Kept until the test ends, because the output is read later. Should an assertion end the test
    // early, the QProcess destructors kill the programs still running.
    std::vector<std::unique_ptr<QProcess>> running;
    auto launch = [&](const QString& program, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted()) << program.toStdString();
        running.push_back(std::move(p));
    };
    // Started first, so it takes place 0 in the list and the client with tag t is found at t + 1.
    // It is told to accept half of the requests, which are only now about to be filed.
    launch(velnor::test::besideProgram(BACKOFFICE_ACCEPT), {project.dir(), QString::number(total / 2)});
    for (int tag = 0; tag < clients; ++tag)
        launch(velnor::test::besideProgram(TOPUP_CLIENT), {project.dir(), userOf(tag), QString::number(tag), QString::number(perClient)});
    for (auto& p : running) {
        // The programs run side by side, so waiting for them one after another does not hold any
        // of them up. The limit of a minute applies to each wait.
        ASSERT_TRUE(p->waitForFinished(60000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    // Which request each payments document is, from the clients' own reports.
    std::map<QString, std::pair<int, int>> requestOf; // payments id -> (tag, i)
    for (int tag = 0; tag < clients; ++tag) {
        // The output ends with a line break, so the split yields an empty last line; having no
        // tab, it is skipped by the size check below.
        const QList<QByteArray> lines = running[size_t(tag + 1)]->readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() == 2)
                requestOf[QString::fromUtf8(parts[0])] = {tag, parts[1].toInt()};
        }
    }
    // The map is keyed by payment id, so a full count also shows that no two requests were given
    // the same id.
    ASSERT_EQ(int(requestOf.size()), total);

    const auto payments = all("payments");
    const auto entries = all("financial_record");
    ASSERT_EQ(payments.size(), total);
    ASSERT_EQ(entries.size(), total);
    // Ledger entries by receipt address, which each payment also carries. One address found twice
    // would mean that two entries share a receipt.
    std::map<QString, cloud::ValueMap> entryOfFile;
    for (const auto& e : entries) {
        const QString fileId = e.data().value("fileId").toString();
        EXPECT_FALSE(entryOfFile.count(fileId)) << "two entries for one receipt";
        entryOfFile[fileId] = e.data();
    }
    // The accepted amounts are summed twice, as real numbers and as whole ones, because a user's
    // final credit is compared in the kind of number it started with.
    std::map<QString, double> acceptedSum;
    std::map<QString, qint64> acceptedWhole;
    int accepted = 0;
    for (const auto& p : payments) {
        SCOPED_TRACE(p.id().toStdString());
        ASSERT_TRUE(requestOf.count(p.id()));
        const auto [tag, i] = requestOf[p.id()];
        // The plan is worked out again from tag and number, so the expected values need not pass
        // between processes. Request 0 of client 2 has the amount "0120", stored as that text in
        // the payment and as 120 in the ledger; its request 1 has 121.
        const TopUpRequest planned = plannedRequest(tag, i);
        const cloud::ValueMap& d = p.data();
        EXPECT_EQ(d.value("uid"), cloud::Value(userOf(tag)));
        EXPECT_EQ(d.value("total_price"), cloud::Value(planned.amount));
        const QString url = d.value("payment_proof_url").toString();
        ASSERT_TRUE(entryOfFile.count(url));
        EXPECT_EQ(entryOfFile[url].value("amount"), cloud::Value(planned.amount.toDouble()));
        EXPECT_EQ(entryOfFile[url].value("userId"), cloud::Value(userOf(tag)));
        // Each planned receipt ends with its client and request number, so receipts swapped
        // between clients would not match.
        EXPECT_EQ(cloud::blockingWait(cloud::storage()->refFromURL(url).getData()), planned.receipt);
        if (d.value("status") == cloud::Value("accepted")) {
            ++accepted;
            acceptedSum[userOf(tag)] += planned.amount.toDouble();
            acceptedWhole[userOf(tag)] += planned.amount.toLongLong();
        } else {
            EXPECT_EQ(d.value("status"), cloud::Value("pending"));
        }
    }
    // Exactly the number asked of the back office, so 3, 6 or 12 for 2, 4 or 8 clients. With the
    // credit check below, this shows that no acceptance was lost or counted twice.
    EXPECT_EQ(accepted, total / 2);
    EXPECT_EQ(objects("paymentImages").size(), total);

    for (const auto& [uid, before] : start) {
        SCOPED_TRACE(uid.toStdString());
        const cloud::Value credit = doc("users/" + uid)->value("credit");
        // An integer credit must stay an integer. The real credits can be compared exactly:
        // 1499.75 and whole amounts of this size have exact binary forms, so the order of the
        // additions does not matter. A user with nothing accepted gets a sum of 0 from the map and
        // must keep the starting credit.
        if (before.isInteger())
            EXPECT_EQ(credit, cloud::Value(before.asInt() + acceptedWhole[uid]));
        else
            EXPECT_EQ(credit, cloud::Value(before.asDouble() + acceptedSum[uid]));
    }

    // The shared user's wallet shows the credit the back office left.
    auto* wallet = new WalletScreen(QStringLiteral("u1"));
    nav->push(wallet);
    ASSERT_TRUE(WaitFor([wallet] { return wallet->creditLoaded() && wallet->paymentsLoaded(); }));
    // The page must show the integer credit as plain digits, without a decimal part.
    EXPECT_EQ(wallet->creditText(), QString::number(start["u1"].asInt() + acceptedWhole["u1"]));
    int ofShared = 0;
    // Counts the requests of the even clients, which file for u1: 8 clients have the tags 0, 2, 4
    // and 6, so 12 cards are expected, accepted and pending ones alike.
    for (int tag = 0; tag < clients; tag += 2)
        ofShared += perClient;
    EXPECT_EQ(wallet->cards().size(), ofShared);
}

// With 2 clients only client 0 files for u1, so its credit is shared with the back office alone.
// From 4 clients on, several processes file for u1 at the same time.
INSTANTIATE_TEST_SUITE_P(Clients, TopUpConcurrency, ::testing::Values(2, 4, 8));

} // namespace
