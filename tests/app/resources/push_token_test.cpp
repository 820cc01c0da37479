/*
 * Follows a push credential from its JSON record through RS256 signing and the JWT assertion to an
 * access token fetched from a loopback endpoint. The early tests take each stage alone; the
 * fixture tests then run the whole path against a server that verifies the signature itself. Time
 * comes from a plain variable the tests move by hand, so expiry is checked without sleeping.
 * Request counts on the server show when a token came from the cache.
 */
#include "cloud/messaging/access_token.h"
#include "cloud/messaging/jwt.h"
#include "cloud/messaging/service_account.h"

#include "push_support.h"

#include "cloud/core/error.h"
#include "cloud/core/wait.h"
#include "common/http.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace cloud::messaging;
using namespace push_support;

namespace {

// An empty result means nothing was thrown, so a missing error fails the comparison with the
// expected code. Exceptions of other types pass through and fail the test.
QString pushErrorCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const cloud::Error& e) {
        return e.code();
    }
    return {};
}

} // namespace

TEST(ServiceAccountRecord, ReadsTheKeyRecordAndRefusesIncompleteOnes)
{
    const ServiceAccount account = ServiceAccount::fromJson(credentialJson("https://oauth.example/token"));
    EXPECT_EQ(account.projectId, "velnor-test");
    EXPECT_EQ(account.clientEmail, "push@velnor-test.iam.example");
    EXPECT_EQ(account.tokenUri, "https://oauth.example/token");
    EXPECT_EQ(account.privateKeyId, "0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(account.privateKeyPem, testKey().privatePem);

    struct Case {
        const char* name;
        QByteArray json;
    };
    // Each variant is a complete record minus one key, so a refusal can only come from that key.
    auto without = [](const char* key) {
        QJsonObject o = QJsonDocument::fromJson(credentialJson("https://oauth.example/token")).object();
        o.remove(QLatin1String(key));
        return QJsonDocument(o).toJson();
    };
    QJsonObject user = QJsonDocument::fromJson(credentialJson("https://oauth.example/token")).object();
    user.insert("type", "authorized_user");
    const Case cases[] = {
        {"not JSON", "private_key: nope"},
        {"not an object", "[1, 2]"},
        {"another kind of credential", QJsonDocument(user).toJson()},
        {"no private key", without("private_key")},
        {"no client e-mail", without("client_email")},
        {"no token endpoint", without("token_uri")},
    };
    for (const Case& c : cases) {
        try {
            ServiceAccount::fromJson(c.json);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const cloud::Error& e) {
            EXPECT_EQ(e.code(), "messaging/invalid-credential") << c.name;
            // The records with a wrong type, no e-mail or no endpoint still hold the real PEM
            // text, so this checks that the error does not quote it.
            EXPECT_FALSE(e.text().contains("PRIVATE KEY")) << c.name;
        }
    }
    // A file that cannot be read reports the same code as a record that cannot be used.
    EXPECT_EQ(pushErrorCode([] { ServiceAccount::fromFile("/nonexistent/credential.json"); }),
              "messaging/invalid-credential");
}

TEST(Rs256, SignaturesVerifyWithThePublicKeyAndBadKeysAreRefused)
{
    const QByteArray data = "header.claims";
    const QByteArray signature = signRs256(data, testKey().privatePem);
    // An RSA signature is as long as the modulus: 2048 bits / 8 = 256 bytes.
    EXPECT_EQ(signature.size(), 256);
    EXPECT_TRUE(verifyRs256(data, signature, testKey().publicPem));
    EXPECT_FALSE(verifyRs256("header.claimz", signature, testKey().publicPem));

    // An encrypted key is refused at once (never a pass-phrase prompt).
    BIO* bio = BIO_new_mem_buf(testKey().privatePem.constData(), int(testKey().privatePem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    BIO* out = BIO_new(BIO_s_mem());
    char pass[] = "secret";
    // The length 6 leaves out the terminating zero of the pass array.
    PEM_write_bio_PKCS8PrivateKey(out, key, EVP_aes_128_cbc(), pass, 6, nullptr, nullptr);
    const QByteArray encrypted = bioText(out);
    BIO_free(out);
    EVP_PKEY_free(key);

    for (const QByteArray& bad : {QByteArray("not a key"), QByteArray(), encrypted})
        EXPECT_EQ(pushErrorCode([&] { signRs256(data, bad); }), "messaging/invalid-key");
}

TEST(Rs256, TheAssertionNamesTheAccountTheEndpointAndTheScopes)
{
    const ServiceAccount account = ServiceAccount::fromJson(credentialJson("https://oauth.example/token"));
    const Assertion a = readAssertion(makeAssertion(account, pushScopes(), 1700000000));
    EXPECT_TRUE(a.signatureValid);
    EXPECT_EQ(a.header.value("alg"), "RS256");
    EXPECT_EQ(a.header.value("typ"), "JWT");
    EXPECT_EQ(a.header.value("kid"), "0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(a.claims.value("iss"), "push@velnor-test.iam.example");
    EXPECT_EQ(a.claims.value("aud"), "https://oauth.example/token");
    EXPECT_EQ(a.claims.value("iat").toInteger(), 1700000000);
    // The assertion lives one hour from the given issue time: 1700000000 + 3600 = 1700003600.
    EXPECT_EQ(a.claims.value("exp").toInteger(), 1700003600);
    EXPECT_EQ(a.claims.value("scope"),
              "https://www.googleapis.com/auth/userinfo.email https://www.googleapis.com/auth/firebase.database "
              "https://www.googleapis.com/auth/firebase.messaging");
}

// Member order matters here, as members are initialised from top to bottom. The endpoint's handler
// uses issued and expiresIn, the source's clock reads now, and the account needs the URL of an
// endpoint that already exists.
class TokenSourceTest : public ::testing::Test {
protected:
    int issued = 0;
    qint64 expiresIn = 3599;
    HttpTestServer endpoint{[this](const HttpTestServer::Request& r) { return tokenEndpoint(r, issued, expiresIn); }};
    qint64 now = 1700000000;
    TokenSource source{[this] { return now; }};
    ServiceAccount account = ServiceAccount::fromJson(credentialJson(endpoint.url("/token")));
};

TEST_F(TokenSourceTest, ATokenIsKeptUntilShortlyBeforeItExpires)
{
    EXPECT_EQ(cloud::blockingWait(source.accessToken(account)), "access-token-1");
    ASSERT_EQ(endpoint.requests().size(), 1);
    EXPECT_EQ(endpoint.requests().first().path, "/token");

    // With a lifetime of 3599 seconds this stops one second short of the refresh margin, so the
    // cached token must still be served.
    now += 3599 - TokenSource::kRefreshMarginSeconds - 1;
    EXPECT_EQ(cloud::blockingWait(source.accessToken(account)), "access-token-1");
    EXPECT_EQ(endpoint.requests().size(), 1);

    // One more second lands exactly on the margin, which already counts as due for renewal.
    now += 1;
    EXPECT_EQ(cloud::blockingWait(source.accessToken(account)), "access-token-2");
    EXPECT_EQ(endpoint.requests().size(), 2);
}

TEST_F(TokenSourceTest, ConcurrentCallersShareOneRequest)
{
    QStringList tokens;
    // A coroutine copies its parameters into its own frame, while captures stay in the lambda
    // object. Passing everything as parameters keeps the calls independent of the lambda's
    // lifetime.
    auto ask = [](TokenSource* s, ServiceAccount a, QStringList* out) -> QCoro::Task<> {
        out->append(co_await s->accessToken(a));
    };
    // QCoro tasks start running when they are created, so all three have asked before the first
    // wait lets the answer in. Waiting after each call would only test the cache.
    auto first = ask(&source, account, &tokens);
    auto second = ask(&source, account, &tokens);
    auto third = ask(&source, account, &tokens);
    cloud::blockingWait(std::move(first));
    cloud::blockingWait(std::move(second));
    cloud::blockingWait(std::move(third));
    EXPECT_EQ(tokens, QStringList({"access-token-1", "access-token-1", "access-token-1"}));
    EXPECT_EQ(endpoint.requests().size(), 1);
}

TEST_F(TokenSourceTest, ARefusedRequestReachesTheCallerWithoutTheAssertion)
{
    // The account now signs with a key the endpoint does not know; everything else in the request
    // stays valid, so the signature alone causes the refusal.
    account.privateKeyId = "another";
    account.privateKeyPem = [] {
        EVP_PKEY* other = EVP_RSA_gen(2048);
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(out, other, nullptr, nullptr, 0, nullptr, nullptr);
        const QByteArray pem = bioText(out);
        BIO_free(out);
        EVP_PKEY_free(other);
        return pem;
    }();
    try {
        cloud::blockingWait(source.accessToken(account));
        ADD_FAILURE() << "a badly signed assertion got a token";
    } catch (const velnor::http::HttpError& e) {
        EXPECT_EQ(e.kind(), velnor::http::HttpError::Kind::Status);
        EXPECT_EQ(e.status(), 400);
        // The message joins the two fields of the endpoint's error body as "error:
        // error_description".
        EXPECT_TRUE(e.text().contains("invalid_grant: Invalid JWT Signature.")) << e.what();
        const QByteArray assertion = QUrlQuery(QString::fromUtf8(endpoint.requests().last().body))
                                         .queryItemValue("assertion", QUrl::FullyDecoded)
                                         .toLatin1();
        // The last dot-separated part is the signature, taken from the request as it was really
        // sent. It must not turn up in an error text that may be logged.
        EXPECT_FALSE(e.text().contains(QString::fromLatin1(assertion.split('.').last())));
    }
    EXPECT_EQ(issued, 0);
    // Nothing was cached: the next ask goes to the endpoint again.
    EXPECT_THROW(cloud::blockingWait(source.accessToken(account)), velnor::http::HttpError);
    EXPECT_EQ(endpoint.requests().size(), 2);
}
