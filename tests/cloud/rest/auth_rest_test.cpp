// Accounts over REST against a loopback server: the service's refusals in
// the local back end's codes and texts, the kept session, token refresh.
#include "rest_fixture.h"

#include "cloud/auth/rest/rest_auth.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Builds the answer to a sign-in or sign-up. The values are pasted in without escaping, so they
// must not hold quotes or backslashes. The lifetime is 3600 seconds, sent as a string; the refresh
// test counts from it.
QByteArray signedInAnswer(const char* uid, const char* email, const QByteArray& idToken, const char* refresh)
{
    return QByteArray("{\"localId\":\"") + uid + "\",\"email\":\"" + email + "\",\"idToken\":\"" + idToken
         + "\",\"refreshToken\":\"" + refresh + "\",\"expiresIn\":\"3600\"}";
}

// The outer message is the one that counts. The entry in the inner list says just "x", so a client
// that read its code from there would fail the tests.
QByteArray identityError(const char* message)
{
    return QByteArray("{\"error\":{\"code\":400,\"message\":\"") + message
         + "\",\"errors\":[{\"message\":\"x\",\"domain\":\"global\",\"reason\":\"invalid\"}]}}";
}

} // namespace

// Adds an account client to the loopback server and HTTP client of the base fixture. dir and now
// are declared before auth because makeAuth, called while auth is initialized, needs them.
class RestAuthTest : public RestStoreTest {
protected:
    QTemporaryDir dir;
    // The clock the clients see, in milliseconds. A test moves it forward by hand instead of
    // waiting for a token to age.
    qint64 now = 1'800'000'000'000;
    std::shared_ptr<cloud::rest::RestAuth> auth = makeAuth();

    // Each call builds a new client on the same session file, which is how a restart is played.
    // The clock function reads now when it is called, so a later change reaches existing clients;
    // it holds the fixture's address, so a client must not outlive the fixture.
    std::shared_ptr<cloud::rest::RestAuth> makeAuth()
    {
        cloud::rest::AuthOptions o;
        o.identityToolkit = server.base() + "/v1";
        o.secureToken = server.base() + "/v1/token";
        o.sessionFile = cloud::rest::RestAuth::sessionFileFor(dir.path(), "demo-p", "default");
        o.nowMs = [this] { return now; };
        return std::make_shared<cloud::rest::RestAuth>(client, o);
    }
    QString sessionFile() const { return cloud::rest::RestAuth::sessionFileFor(dir.path(), "demo-p", "default"); }
};

TEST_F(RestAuthTest, RefusalsGiveTheLocalCodesAndTexts)
{
    struct Case {
        const char* serviceMessage;
        const char* text;
    };
    // The service may add details after " : ". For TOO_MANY_ATTEMPTS_TRY_LATER they do not show up
    // in the text the caller gets, which is the fixed one for that code.
    const Case cases[] = {
        {"EMAIL_EXISTS", "[auth/email-already-in-use] The email address is already in use by another account."},
        {"EMAIL_NOT_FOUND", "[auth/user-not-found] There is no user record corresponding to this identifier. The "
                            "user may have been deleted."},
        {"INVALID_PASSWORD", "[auth/wrong-password] The password is invalid or the user does not have a password."},
        {"INVALID_EMAIL", "[auth/invalid-email] The email address is badly formatted."},
        {"WEAK_PASSWORD : Password should be at least 6 characters",
         "[auth/weak-password] Password should be at least 6 characters"},
        {"MISSING_PASSWORD", "[auth/missing-password] A non-empty password must be provided."},
        {"INVALID_LOGIN_CREDENTIALS",
         "[auth/invalid-credential] The supplied auth credential is incorrect, malformed or has expired."},
        {"USER_DISABLED", "[auth/user-disabled] The user account has been disabled by an administrator."},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled",
         "[auth/too-many-requests] We have blocked all requests from this device due to unusual activity. Try again "
         "later."},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN",
         "[auth/requires-recent-login] This operation is sensitive and requires recent authentication. Log in again "
         "before retrying this request."},
    };
    for (const Case& c : cases) {
        // The answer is set anew on each pass, so one sign-in call runs through all the refusals.
        route("/v1/accounts:signInWithPassword", {{400, identityError(c.serviceMessage)}});
        EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->signInWithEmailAndPassword("a@b.dz", "secret1")); }).text(),
                  QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(auth->currentUser());

    // Local checks come first: nothing is sent.
    const qsizetype sent = server.requests().size();
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->signInWithEmailAndPassword("not-an-address", "x1")); }).code(),
              QStringLiteral("auth/invalid-email"));
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->createUserWithEmailAndPassword("a@b.dz", "12345")); }).code(),
              QStringLiteral("auth/weak-password"));
    // The same count as before the two calls: a bad address and a short password are turned down
    // without asking the server.
    EXPECT_EQ(server.requests().size(), sent);

    // No answer at all.
    server.close();
    // With the server closed, the failure to connect gets an auth code of its own. This comes last
    // because the test has no server from here on.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->signInWithEmailAndPassword("a@b.dz", "secret1")); }).code(),
              QStringLiteral("auth/network-request-failed"));
}

TEST_F(RestAuthTest, SessionIsKeptInAnOwnerOnlyFileWithoutTheIdToken)
{
    route("/v1/accounts:signUp", {{200, signedInAnswer("uid-1", "a@b.dz", kToken1, "refresh-A")}});
    // Connected before the account is created, so its change cannot be missed.
    QSignalSpy changed(auth.get(), &cloud::Auth::authStateChanged);
    const cloud::UserCredential cred = cloud::blockingWait(auth->createUserWithEmailAndPassword("a@b.dz", "secret1"));
    EXPECT_EQ(cred.user, (cloud::AuthUser{"uid-1", "a@b.dz"}));
    const auto sent = requestsTo("/v1/accounts:signUp");
    ASSERT_EQ(sent.size(), 1);
    // The key travels in a header; the body below, compared to the byte, holds only the account's
    // fields.
    EXPECT_EQ(sent[0].header("X-Goog-Api-Key"), kApiKey);
    EXPECT_EQ(sent[0].body, "{\"email\":\"a@b.dz\",\"password\":\"secret1\",\"returnSecureToken\":true}");
    EXPECT_TRUE(changed.wait(1000));

    QFile f(sessionFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Masks out the bits for group and others, all of which must be off; the owner's bits are left
    // out of the comparison.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    const QByteArray kept = f.readAll();
    EXPECT_TRUE(kept.contains("refresh-A"));
    // Only the refresh token is stored. The ID token stays in memory, so a client opened later has
    // to fetch one of its own.
    EXPECT_FALSE(kept.contains(kToken1));

    // A new client of the same session is signed in and fetches a token before its first call.
    auto again = makeAuth();
    // The user comes from the session file alone: the token route is not set up until the next
    // line.
    EXPECT_EQ(again->currentUser(), (cloud::AuthUser{"uid-1", "a@b.dz"}));
    route("/v1/token", {{200, "{\"id_token\":\"" + kToken2 + "\",\"refresh_token\":\"refresh-A\",\"expires_in\":\"3600\"}"}});
    // Not forced, but the new client has no ID token yet, so it trades the stored refresh token
    // for one first.
    EXPECT_EQ(cloud::blockingWait(again->authorization(false)), "Bearer " + kToken2);
    EXPECT_EQ(requestsTo("/v1/token").front().body, "grant_type=refresh_token&refresh_token=refresh-A");

    cloud::blockingWait(again->signOut());
    // Signing out removes the file, so a client opened after this would find no session.
    EXPECT_FALSE(QFile::exists(sessionFile()));
}

TEST_F(RestAuthTest, TokenIsRefreshedFiveMinutesBeforeExpiryOnceForAllCallers)
{
    route("/v1/accounts:signInWithPassword", {{200, signedInAnswer("uid-1", "a@b.dz", kToken1, "refresh-A")}});
    cloud::blockingWait(auth->signInWithEmailAndPassword("a@b.dz", "secret1"));
    // 3299 of the 3600 seconds have passed and 301 are left, one more than the five minutes, so
    // the token in hand is still used.
    now += (3600 - 301) * 1000;
    EXPECT_EQ(cloud::blockingWait(auth->authorization(false)), "Bearer " + kToken1);
    EXPECT_EQ(requestsTo("/v1/token").size(), 0);

    // Two seconds more leave 299, which is under the limit of 300, so the next call has to
    // refresh.
    now += 2000; // within five minutes of expiry
    route("/v1/token", {{200, "{\"id_token\":\"" + kToken2 + "\",\"refresh_token\":\"refresh-B\",\"expires_in\":\"3600\"}"}});
    // The server keeps its answer back, so the refresh is still under way while both callers wait
    // for it.
    server.setHolding(true);
    std::optional<QByteArray> first, second;
    // Takes what it needs as parameters, because a coroutine copies those into its own frame,
    // while captures would stay in the lambda object. The result goes out through the pointer, so
    // first and second must live until both tasks are done.
    auto take = [](std::shared_ptr<cloud::rest::RestAuth> a, std::optional<QByteArray>* out) -> QCoro::Task<> {
        *out = co_await a->authorization(false);
    };
    // QCoro tasks start running at once, so both calls have been made before the wait below
    // begins.
    auto t1 = take(auth, &first);
    auto t2 = take(auth, &second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/v1/token").size() == 1; }, 5000));
    server.setHolding(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 5000));
    EXPECT_EQ(*first, "Bearer " + kToken2);
    EXPECT_EQ(*second, "Bearer " + kToken2);
    // Counted again after both have their token: the second caller shared the first one's refresh
    // and did not start another when the answer came.
    EXPECT_EQ(requestsTo("/v1/token").size(), 1);
}

TEST_F(RestAuthTest, RefusedRefreshSignsOut)
{
    route("/v1/accounts:signInWithPassword", {{200, signedInAnswer("uid-1", "a@b.dz", kToken1, "refresh-A")}});
    cloud::blockingWait(auth->signInWithEmailAndPassword("a@b.dz", "secret1"));
    QSignalSpy changed(auth.get(), &cloud::Auth::authStateChanged);
    route("/v1/token", {{400, "{\"error\":{\"code\":400,\"message\":\"TOKEN_EXPIRED\",\"status\":\"INVALID_ARGUMENT\"}}"}});
    // Passing true forces a refresh although the token is fresh. The refusal ends the session, and
    // the caller gets an empty header value, not an exception.
    EXPECT_EQ(cloud::blockingWait(auth->authorization(true)), QByteArray());
    EXPECT_FALSE(auth->currentUser());
    EXPECT_FALSE(QFile::exists(sessionFile()));
    EXPECT_TRUE(changed.wait(1000));

    // A busy token service is no refusal: the account stays signed in.
    route("/v1/accounts:signInWithPassword", {{200, signedInAnswer("uid-1", "a@b.dz", kToken1, "refresh-A")}});
    cloud::blockingWait(auth->signInWithEmailAndPassword("a@b.dz", "secret1"));
    route("/v1/token", {{429, "{\"error\":{\"code\":429,\"message\":\"TOO_MANY_ATTEMPTS_TRY_LATER\"}}"}});
    // Here the call throws, unlike after a refusal, so a caller can tell "try again later" from
    // "signed out".
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->authorization(true)); }).code(),
              QStringLiteral("auth/too-many-requests"));
    EXPECT_TRUE(auth->currentUser());
    cloud::blockingWait(auth->signOut());
    route("/v1/token", {{400, "{\"error\":{\"code\":400,\"message\":\"TOKEN_EXPIRED\",\"status\":\"INVALID_ARGUMENT\"}}"}});

    // Through the store: a 401, the refused refresh, and the call's own failure.
    route(QByteArray(kRoot) + "/users/u1", {{401, apiError(401, "UNAUTHENTICATED")}});
    // Signs in again because the store's request must start with a valid token; the token route
    // now refuses.
    cloud::blockingWait(auth->signInWithEmailAndPassword("a@b.dz", "secret1"));
    cloud::rest::FirestoreOptions o;
    o.baseUrl = server.base();
    o.projectId = "demo-p";
    auto signedInStore = cloud::rest::RestFirestore::create(client, auth, o);
    // The request goes out with the token, gets 401, and makes the client refresh; the refusal
    // signs the account out. The caller still sees the read's own failure, "unauthenticated", not
    // one from the auth side.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(signedInStore->doc("users/u1").get()); }).code(),
              QStringLiteral("unauthenticated"));
    EXPECT_EQ(requestsTo(QByteArray(kRoot) + "/users/u1").front().header("Authorization"), "Bearer " + kToken1);
    EXPECT_FALSE(auth->currentUser());
}

TEST_F(RestAuthTest, AccountChangesUseTheCurrentToken)
{
    route("/v1/accounts:signInWithPassword", {{200, signedInAnswer("uid-1", "a@b.dz", kToken1, "refresh-A")}});
    cloud::blockingWait(auth->signInWithEmailAndPassword("a@b.dz", "secret1"));

    // The answer to a password change brings new tokens, which take the place of the old ones.
    route("/v1/accounts:update", {{200, signedInAnswer("uid-1", "a@b.dz", kToken2, "refresh-B")}});
    cloud::blockingWait(auth->updatePassword("newsecret"));
    // The request itself still carries the token from signing in, since the new one comes only
    // with the answer.
    EXPECT_EQ(requestsTo("/v1/accounts:update").front().body,
              "{\"idToken\":\"" + kToken1 + "\",\"password\":\"newsecret\",\"returnSecureToken\":true}");
    // The new token is used at once; no answer was set up for the token route, so a refresh would
    // not have worked here.
    EXPECT_EQ(cloud::blockingWait(auth->authorization(false)), "Bearer " + kToken2);

    // Re-authentication as someone else is refused.
    route("/v1/accounts:signInWithPassword", {{200, signedInAnswer("uid-2", "c@d.dz", kToken1, "refresh-C")}});
    // The sign-in succeeds on the server, but the answer names uid-2 while uid-1 is signed in. The
    // client compares the two and turns the answer down.
    EXPECT_EQ(failureOf([&] {
                  cloud::blockingWait(auth->reauthenticateWithCredential(
                      cloud::EmailAuthProvider::credential("c@d.dz", "secret2")));
              }).code(),
              QStringLiteral("auth/user-mismatch"));
    EXPECT_EQ(auth->currentUser()->uid, QStringLiteral("uid-1"));

    route("/v1/accounts:sendOobCode", {{200, "{\"email\":\"a@b.dz\"}"}});
    cloud::blockingWait(auth->sendPasswordResetEmail("a@b.dz"));
    EXPECT_EQ(requestsTo("/v1/accounts:sendOobCode").front().body,
              "{\"requestType\":\"PASSWORD_RESET\",\"email\":\"a@b.dz\"}");

    route("/v1/accounts:delete", {{200, "{}"}});
    cloud::blockingWait(auth->deleteUser());
    EXPECT_FALSE(auth->currentUser());
    // Sent with the token from the password change. The refused re-authentication answered with
    // kToken1, so this also shows that its tokens were not taken over.
    EXPECT_EQ(requestsTo("/v1/accounts:delete").front().body, "{\"idToken\":\"" + kToken2 + "\"}");
}
