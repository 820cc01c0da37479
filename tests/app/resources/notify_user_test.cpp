/*
 * Tests notifyUser from the stored notification document to the push message that may follow it.
 * The fixture stores three users and runs two loopback servers, one that issues access tokens and
 * one that receives the push. Without configurePush no credential is set up, so only the document
 * is written. The push runs on after the notifyUser task has finished, so tests have to wait for
 * requests or log lines before they check them.
 */
#include "resources/notifications.h"

#include "push_support.h"
#include "resources/get_server_key.h"
#include "services_fixture.h"
#include "wait_for.h"

#include "cloud/messaging/access_token.h"

#include <QJsonDocument>
#include <QRegularExpression>

using push_support::credentialJson;
using push_support::tokenEndpoint;

namespace {

// Calls notifyUser with fixed content, so tests vary only the target and the logging. The task
// yields the id of the new document, or nothing when none was created.
QCoro::Task<std::optional<QString>> notifyComment(QString target, PushLogging logging = PushLogging::Detailed)
{
    return notifyUser("sender-uid", "comment", "post-1", "Amina commented on your post: \"salut\"", "", target, false,
                      logging);
}

} // namespace

class NotifyUserTest : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The token source is shared by the whole process and keeps its token between messages.
        // Without clearing it, a token from an earlier test would be reused and the counts of
        // token requests would be wrong.
        cloud::messaging::TokenSource::shared().clear();
        setDoc("users/with-token", {{"uid", "with-token"}, {"token", "device-1"}});
        setDoc("users/no-token", {{"uid", "no-token"}});
        // The token is a number here, to cover a field that exists but has the wrong type.
        setDoc("users/odd-token", {{"uid", "odd-token"}, {"token", 42}});
    }

    // Push configured: the credential's token endpoint and the send host are loopback servers.
    void configurePush(int sendStatus, QByteArray sendBody = "{}")
    {
        // The answer is stored in members that the sender's handler reads at each request, so a
        // later call changes the reply without a new server.
        m_sendStatus = sendStatus;
        m_sendBody = std::move(sendBody);
        cloud::Settings s;
        // The credential names the loopback server as its token endpoint, so the token request
        // stays on this machine too.
        s.pushServiceAccountFile = scratchFile("service-account.json", credentialJson(tokens.url("/token")));
        s.pushSendHost = sender.base();
        start(s);
    }

    QList<cloud::ValueMap> notifications()
    {
        QList<cloud::ValueMap> all;
        const cloud::QuerySnapshot snap = cloud::blockingWait(cloud::firestore()->collection("notifications").get());
        for (const auto& d : snap.docs())
            all.append(d.data());
        return all;
    }

    // Lets a push started without waiting run to its end: until the log holds
    // `lines` lines, or for a push that logs nothing, a moment after the send
    // request arrived.
    void settleAfterSend(qsizetype sends, qsizetype lines)
    {
        // ASSERT_TRUE in a helper leaves only the helper: after a timeout the calling test is
        // marked as failed but continues. Both counts are totals, not increments, so a second push
        // waits for two requests.
        ASSERT_TRUE(testing_support::waitUntil([&] { return sender.requests().size() >= sends; }));
        if (lines > 0)
            ASSERT_TRUE(testing_support::waitUntil([&] { return log.lines().size() >= lines; }));
        else
            ProcessEventsFor(100);
    }

    // Declared ahead of the token server, whose handler uses it, so it is initialised first and
    // destroyed last.
    int issued = 0;
    HttpTestServer tokens{[this](const HttpTestServer::Request& r) { return tokenEndpoint(r, issued); }};
    HttpTestServer sender{[this](const HttpTestServer::Request&) { return HttpTestServer::Reply{m_sendStatus, m_sendBody}; }};

private:
    int m_sendStatus = 200;
    QByteArray m_sendBody;
};

TEST_F(NotifyUserTest, TheDocumentHasTheTenKeysInOrder)
{
    const QString id = cloud::blockingWait(notifyComment("with-token")).value_or(QString());
    // The third group must start with 1, the version digit of a time-based UUID. A missing id
    // became an empty string above and fails here.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-").match(id).hasMatch()) << id.toStdString();
    const auto stored = doc("notifications/" + id);
    ASSERT_TRUE(stored.has_value());
    // Comparing lists makes the order of the keys count, not just their presence.
    EXPECT_EQ(stored->keys(), QStringList({"userId", "type", "postId", "message", "isRead", "timestamp", "id",
                                           "parentCommentId", "targetUserUid", "show"}));
    EXPECT_EQ(stored->value("userId"), cloud::Value("sender-uid"));
    EXPECT_EQ(stored->value("type"), cloud::Value("comment"));
    EXPECT_EQ(stored->value("postId"), cloud::Value("post-1"));
    EXPECT_EQ(stored->value("message"), cloud::Value("Amina commented on your post: \"salut\""));
    EXPECT_EQ(stored->value("isRead"), cloud::Value(false));
    EXPECT_TRUE(stored->value("timestamp").isTimestamp());
    EXPECT_EQ(stored->value("id"), cloud::Value(id));
    EXPECT_EQ(stored->value("parentCommentId"), cloud::Value(""));
    EXPECT_EQ(stored->value("targetUserUid"), cloud::Value("with-token"));
    EXPECT_EQ(stored->value("show"), cloud::Value(false));
}

TEST_F(NotifyUserTest, UsersWithoutADeviceTokenStillGetTheDocumentAndNoPush)
{
    configurePush(200);
    for (const QString target : {"no-token", "odd-token"}) {
        const QString id = cloud::blockingWait(notifyComment(target)).value_or(QString());
        EXPECT_TRUE(doc("notifications/" + id).has_value()) << target.toStdString();
    }
    // A push would start on its own after the calls above, so the event loop runs a little longer
    // to let an unwanted request show up.
    ProcessEventsFor(100);
    EXPECT_TRUE(tokens.requests().isEmpty());
    EXPECT_TRUE(sender.requests().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.joined().toStdString();
}

TEST_F(NotifyUserTest, WithoutACredentialNothingIsSentAndNothingAlarmingLogged)
{
    const QString id = cloud::blockingWait(notifyComment("with-token")).value_or(QString());
    EXPECT_TRUE(doc("notifications/" + id).has_value());
    ProcessEventsFor(100);
    EXPECT_TRUE(sender.requests().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty()) << log.joined().toStdString();
    // Asking for the key directly does throw, so the silence above comes from the way notifyUser
    // treats a missing credential.
    EXPECT_THROW(cloud::blockingWait(GetServerKey().getServerKeyToken()), cloud::Error);
}

TEST_F(NotifyUserTest, TargetsWithoutAUsersDocumentGetNothing)
{
    EXPECT_FALSE(cloud::blockingWait(notifyComment("nobody")).has_value());
    EXPECT_TRUE(notifications().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    // A failing read or write is logged and no id comes back.
    EXPECT_FALSE(cloud::blockingWait(notifyComment("not/a")).has_value());
    // The slash turns the user path into users/not/a. Firestore document paths need an even number
    // of segments and this one has three, so the lookup fails, whereas the unknown user "nobody"
    // is simply not found and logs nothing.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("Error creating notification: ")) << log.joined().toStdString();
}

TEST_F(NotifyUserTest, ThePushCarriesTheTitleAndBodyWithTheBearerToken)
{
    configurePush(200);
    cloud::blockingWait(notifyComment("with-token"));
    settleAfterSend(1, 1);

    ASSERT_EQ(tokens.requests().size(), 1);
    ASSERT_EQ(sender.requests().size(), 1);
    const auto& send = sender.requests().first();
    EXPECT_EQ(send.method, "POST");
    EXPECT_EQ(send.path, "/v1/projects/velnor-test/messages:send");
    EXPECT_EQ(send.header("Content-Type"), "application/json");
    EXPECT_EQ(send.header("Authorization"), "Bearer access-token-1");
    // Both sides are parsed before they are compared, so key order and spacing do not matter.
    const QJsonDocument expected = QJsonDocument::fromJson(
        R"({"message": {"token": "device-1",
             "notification": {"body": "Amina commented on your post: \"salut\"", "title": "comment"}}})");
    EXPECT_EQ(QJsonDocument::fromJson(send.body), expected) << send.body.toStdString();
    EXPECT_EQ(log.lines(), QStringList({"Push notification sent successfully."}));

    // The next message reuses the token.
    cloud::blockingWait(notifyComment("with-token"));
    settleAfterSend(2, 2);
    // Two messages were sent but the count of token requests is still one.
    EXPECT_EQ(tokens.requests().size(), 1);
    EXPECT_EQ(sender.requests().last().header("Authorization"), "Bearer access-token-1");
}

TEST_F(NotifyUserTest, PushOutcomesAreLoggedAsTheCallerAsks)
{
    struct Case {
        const char* name;
        PushLogging logging;
        int status;
        bool senderDown;
        QStringList expected; // line prefixes, in order
    };
    const Case cases[] = {
        {"refused, comment thread", PushLogging::Detailed, 401, false,
         {R"(Failed to send push notification. Status code: 401, Body: {"error":{"code":401,"status":"UNAUTHENTICATED"}})"}},
        {"refused, rooms", PushLogging::Brief, 401, false, {}},
        {"accepted, rooms", PushLogging::Brief, 200, false, {}},
        {"no answer, comment thread", PushLogging::Detailed, 200, true,
         {"Error sending push notification: [http/transport]", "Stack trace: "}},
        {"no answer, rooms", PushLogging::Brief, 200, true, {"error"}},
    };
    for (const Case& c : cases) {
        configurePush(c.status, R"({"error":{"code":401,"status":"UNAUTHENTICATED"}})");
        if (c.senderDown) {
            // Starting from a copy of the current settings keeps the credential that configurePush
            // just wrote, and only the send host changes to a port where no listener is expected.
            cloud::Settings s = cloud::settings();
            s.pushSendHost = QStringLiteral("http://127.0.0.1:1");
            start(s);
        }
        // The server keeps its requests across the cases, so each wait is relative: the second
        // case starts with 1 recorded request and waits for 2.
        const qsizetype sentBefore = sender.requests().size();
        log.clear();
        const QString id = cloud::blockingWait(notifyComment("with-token", c.logging)).value_or(QString());
        // With the sender down no request ever reaches the server, so the log is the only sign
        // that the push has ended.
        if (c.senderDown)
            ASSERT_TRUE(testing_support::waitUntil([&] { return log.lines().size() >= c.expected.size(); })) << c.name;
        else
            settleAfterSend(sentBefore + 1, c.expected.size());
        // The exact count catches extra lines and also keeps the index in the loop below within
        // the log.
        ASSERT_EQ(log.lines().size(), c.expected.size()) << c.name << ": " << log.joined().toStdString();
        for (qsizetype i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(log.lines()[i].startsWith(c.expected[i])) << c.name << ": " << log.lines()[i].toStdString();
        // A refused or lost push leaves the notification document in place.
        EXPECT_TRUE(doc("notifications/" + id).has_value()) << c.name;
    }
}

TEST_F(NotifyUserTest, ARefusedTokenRequestIsLoggedWithoutSecrets)
{
    configurePush(200);
    // A credential whose key the endpoint does not know.
    QJsonObject record = QJsonDocument::fromJson(credentialJson(tokens.url("/token"))).object();
    EVP_PKEY* other = EVP_RSA_gen(2048);
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(out, other, nullptr, nullptr, 0, nullptr, nullptr);
    // The text has to be taken out before BIO_free releases the memory that holds it.
    record.insert("private_key", QString::fromLatin1(push_support::bioText(out)));
    BIO_free(out);
    EVP_PKEY_free(other);
    // Writes under the file name that configurePush put in the settings, without a new start. The
    // test therefore depends on the credential being read when the push needs it.
    scratchFile("service-account.json", QJsonDocument(record).toJson());

    cloud::blockingWait(notifyComment("with-token"));
    ASSERT_TRUE(testing_support::waitUntil([this] { return log.lines().size() >= 2; }));
    EXPECT_TRUE(log.lines()[0].startsWith("Error sending push notification: [http/status] The token request was "
                                          "refused with status 400 (invalid_grant: Invalid JWT Signature.)"))
        << log.lines()[0].toStdString();
    EXPECT_EQ(log.lines()[1], "Stack trace: sendPushMessage > getServerKeyToken");
    EXPECT_TRUE(sender.requests().isEmpty());
    EXPECT_FALSE(log.joined().contains("PRIVATE KEY"));
    // The assertion is the signed JWT sent in the token request, so its field name must not show
    // up in the log either.
    EXPECT_FALSE(log.joined().contains("assertion"));
}

TEST_F(NotifyUserTest, NoSecretReachesTheLog)
{
    configurePush(401, R"({"error":"denied"})");
    cloud::blockingWait(notifyComment("with-token"));
    settleAfterSend(1, 1);
    cloud::blockingWait(notifyComment("with-token", PushLogging::Brief));
    // Brief logging writes nothing for a refused push, so the expected line count is 0 and the
    // helper waits a fixed moment instead.
    settleAfterSend(2, 0);
    const QString all = log.joined();
    // An empty log would pass the search below without proving anything.
    EXPECT_FALSE(all.isEmpty());
    for (const QString secret : {"access-token-1", "Bearer", "PRIVATE KEY", "private_key"})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
}
