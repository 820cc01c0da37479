/*
 * Drives AuthMethods through sign-up, log-in, sign-out and reading the user record, with local
 * accounts and a local store kept in a temporary project. Two wrappers sit in between: one counts
 * sign-in attempts, the other throws on commit when told to, and both pass the rest through. The
 * fixture also keeps the unwrapped store, so a test can look at or change records whatever the
 * wrapper refuses. The calls are coroutines run to their end by said or blockingWait, and said
 * turns the outcome into "success" or "[code] message". The last test does without the fixture and
 * lets AuthMethods find its back ends through the default app.
 */
#include "resources/auth_methods.h"

#include "outcome_said.h"
#include "temp_project.h"

#include "cloud/core/wait.h"

#include <gtest/gtest.h>

using cloud::Value;
using testing_support::TempProject;

namespace {

// The local accounts, counting sign-in attempts.
class CountingAuth : public cloud::Auth {
public:
    // Shares ownership of the wrapped accounts, so they stay alive although the fixture keeps no
    // pointer of its own to them.
    explicit CountingAuth(std::shared_ptr<cloud::local::LocalAuth> inner) : m_inner(std::move(inner)) {}
    // Counts calls, not successes: a wrong password adds one as well.
    int signIns = 0;

    std::optional<cloud::AuthUser> currentUser() const override { return m_inner->currentUser(); }
    QCoro::Task<cloud::UserCredential> createUserWithEmailAndPassword(QString e, QString p) override
    {
        return m_inner->createUserWithEmailAndPassword(e, p);
    }
    QCoro::Task<cloud::UserCredential> signInWithEmailAndPassword(QString e, QString p) override
    {
        // This method is no coroutine, so the count goes up at the moment of the call, before the
        // returned task is awaited.
        ++signIns;
        return m_inner->signInWithEmailAndPassword(e, p);
    }
    QCoro::Task<> signOut() override { return m_inner->signOut(); }
    QCoro::Task<> sendPasswordResetEmail(QString e) override { return m_inner->sendPasswordResetEmail(e); }
    QCoro::Task<> reauthenticateWithCredential(cloud::EmailAuthCredential c) override
    {
        return m_inner->reauthenticateWithCredential(c);
    }
    QCoro::Task<> updatePassword(QString p) override { return m_inner->updatePassword(p); }
    QCoro::Task<> deleteUser() override { return m_inner->deleteUser(); }

private:
    std::shared_ptr<cloud::local::LocalAuth> m_inner;
};

// The local store, whose writes can be made to fail as a refused write would.
class RefusingStore : public cloud::Firestore {
public:
    explicit RefusingStore(std::shared_ptr<cloud::local::LocalFirestore> inner) : m_inner(std::move(inner)) {}
    // Looked at on each commit, so a test can switch it between two calls on the same AuthMethods.
    // Reads, queries and listeners go on working while it is set.
    bool refuseWrites = false;

    QCoro::Task<cloud::DocumentSnapshot> getDocument(QString path, QString txn) override
    {
        return m_inner->getDocument(path, txn);
    }
    QCoro::Task<cloud::QuerySnapshot> runQuery(cloud::QuerySpec querySpec) override { return m_inner->runQuery(querySpec); }
    QCoro::Task<qint64> runCount(cloud::QuerySpec querySpec) override { return m_inner->runCount(querySpec); }
    QCoro::Task<> commit(QList<cloud::Write> writes, QString txn) override
    {
        // With no co_await or co_return here, the error leaves the call itself and not a later
        // await. A caller that writes co_await store->commit(...) as one expression sees no
        // difference.
        if (refuseWrites)
            throw cloud::storeError("permission-denied", "Missing or insufficient permissions.");
        return m_inner->commit(writes, txn);
    }
    QCoro::Task<QString> beginTransaction() override { return m_inner->beginTransaction(); }
    void rollback(const QString& txn) override { m_inner->rollback(txn); }
    cloud::ListenerRegistration listenDocument(QString path, QObject* ctx, cloud::DocumentCallback next,
                                               cloud::ErrorCallback err) override
    {
        return m_inner->listenDocument(path, ctx, next, err);
    }
    cloud::ListenerRegistration listenQuery(cloud::QuerySpec querySpec, QObject* ctx, cloud::QueryCallback next,
                                            cloud::ErrorCallback err) override
    {
        return m_inner->listenQuery(querySpec, ctx, next, err);
    }

private:
    std::shared_ptr<cloud::local::LocalFirestore> m_inner;
};

const QString kAvatar = QStringLiteral("https://example.net/default-avatar.png");

} // namespace

// The order of the members matters: each is built from those above it and they are destroyed in
// reverse, so the project comes first and goes last.
class AuthMethodsTest : public ::testing::Test {
protected:
    TempProject project;
    // The same store that RefusingStore wraps. Reads and updates made through this pointer bypass
    // refuseWrites.
    std::shared_ptr<cloud::local::LocalFirestore> localStore = project.openStore();
    std::shared_ptr<RefusingStore> store = std::make_shared<RefusingStore>(localStore);
    std::shared_ptr<CountingAuth> auth = std::make_shared<CountingAuth>(project.openAuth());
    AuthMethods methods{store, auth, kAvatar};

    // Fills in a complete sign-up in which only the address, the password and the username vary.
    // It does not stop a test on failure, so callers compare the answer with "success" where later
    // steps need the account.
    QString signUp(const QString& email, const QString& password, const QString& username = "Amina")
    {
        return said(methods.signUpUser("DZ", email, 12, "", password, "0550000000", "علوم تجريبية",
                                                      false, "طالب بكالوريا", username, "16- الجزائر"));
    }
    qint64 userCount() { return cloud::blockingWait(localStore->collection("users").count()); }
};

TEST_F(AuthMethodsTest, LoginNeedsBothFieldsBeforeAnyAttempt)
{
    // Each field is left empty in turn. The count of 0 below proves that the check comes before
    // the back end is asked, which the message alone would not show.
    EXPECT_EQ(said(methods.loginUser("a@example.com", "")), "[app/empty-fields] Please enter all the fields");
    EXPECT_EQ(said(methods.loginUser("", "secret1")), "[app/empty-fields] Please enter all the fields");
    EXPECT_EQ(auth->signIns, 0);
}

TEST_F(AuthMethodsTest, LoginReportsTheBackEndsTextOrSuccess)
{
    ASSERT_EQ(signUp("amina@example.com", "secret1"), "success");
    // A successful sign-up leaves the new account signed in. Without this sign-out the checks of
    // currentUser below would see that session and not the effect of loginUser.
    cloud::blockingWait(methods.signOut());
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(said(methods.loginUser("amina@example.com", "wrong-one")),
              "[auth/wrong-password] The password is invalid or the user does not have a password.");
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(said(methods.loginUser("amina@example.com", "secret1")), "success");
    EXPECT_TRUE(auth->currentUser());
    // One refused and one accepted attempt. The sign-up adds nothing, as it creates the account
    // without going through signInWithEmailAndPassword.
    EXPECT_EQ(auth->signIns, 2);
}

TEST_F(AuthMethodsTest, SignUpWritesTheWholeUserRecord)
{
    // Only the e-mail and the password filled: the sign-up goes on.
    ASSERT_EQ(said(methods.signUpUser("FR", "only@example.com", 11, "", "secret1", "", "", false, "",
                                                     "", "France")),
              "success");
    const auto user = auth->currentUser();
    ASSERT_TRUE(user);
    const auto snap = cloud::blockingWait(localStore->doc("users/" + user->uid).get());
    ASSERT_TRUE(snap.exists());
    // Comparing with the keys of a default User catches a field left out of the written record, or
    // one too many, without listing the names here.
    EXPECT_EQ(snap.data().keys(), User().toJson().keys());
    EXPECT_EQ(snap.get("credit"), Value(0));
    // The kind is checked apart from the value: a new credit is an integer and becomes a real
    // number only later, as GetUserDetails shows.
    EXPECT_TRUE(snap.get("credit").isInteger());
    EXPECT_EQ(snap.get("uid"), Value(user->uid));
    EXPECT_EQ(snap.get("email"), Value("only@example.com"));
    EXPECT_EQ(snap.get("photoUrl"), Value(kAvatar));
    EXPECT_EQ(snap.get("year"), Value(11));
    // The last argument of the sign-up lands in wilaya, here a country name. The code given first
    // goes to country, which the last test checks.
    EXPECT_EQ(snap.get("wilaya"), Value("France"));
    EXPECT_EQ(snap.get("subscriptionType"), Value("free"));
    EXPECT_EQ(snap.get("subscriptionType2"), Value("free"));
    EXPECT_EQ(snap.get("subscriptionExpiry"), Value(cloud::Timestamp{cloud::Timestamp::kMaxSeconds, 999999000}));
    EXPECT_EQ(snap.get("hasAds"), Value(true));
    EXPECT_EQ(snap.get("verified"), Value(false));
    EXPECT_EQ(snap.get("followers"), Value(cloud::ValueList{}));
}

TEST_F(AuthMethodsTest, SignUpWithNothingFilledStops)
{
    // The country code and the year are given, yet the call stops: they do not count as filled
    // fields.
    EXPECT_EQ(said(methods.signUpUser("DZ", "", 12, "", "", "", "", false, "", "", "")),
              "[app/empty-fields] Please enter all the fields");
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(userCount(), 0);
}

TEST_F(AuthMethodsTest, SignUpWithAnAddressInUseWritesNothing)
{
    ASSERT_EQ(signUp("taken@example.com", "secret1"), "success");
    cloud::blockingWait(methods.signOut());
    // Differs from the first address only in letter case and still counts as the same one.
    EXPECT_EQ(signUp("Taken@Example.com", "secret2", "Other"),
              "[auth/email-already-in-use] The email address is already in use by another account.");
    EXPECT_EQ(userCount(), 1);
    EXPECT_FALSE(auth->currentUser());
}

TEST_F(AuthMethodsTest, FailedRecordWriteRemovesTheNewAccount)
{
    // The account is created before the record, so the refused write finds an account already
    // there. signUpUser has to remove it again; otherwise the address would stay taken and the
    // second sign-up below would end in email-already-in-use.
    store->refuseWrites = true;
    EXPECT_EQ(signUp("retry@example.com", "secret1"),
              "[firestore/permission-denied] Missing or insufficient permissions.");
    EXPECT_FALSE(auth->currentUser());
    // The answer user-not-found, and not wrong-password, shows that the account is gone and not
    // merely signed out.
    EXPECT_EQ(said(methods.loginUser("retry@example.com", "secret1")),
              "[auth/user-not-found] There is no user record corresponding to this identifier. The user may have "
              "been deleted.");
    // The address can sign up again.
    store->refuseWrites = false;
    EXPECT_EQ(signUp("retry@example.com", "secret1"), "success");
    EXPECT_EQ(userCount(), 1);
}

TEST_F(AuthMethodsTest, GetUserDetails)
{
    // Caught by hand because the code has to be read. FAIL() covers the case that the call returns
    // normally.
    try {
        cloud::blockingWait(methods.getUserDetails());
        FAIL();
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.code(), "auth/no-current-user");
    }
    ASSERT_EQ(signUp("me@example.com", "secret1"), "success");
    User me = cloud::blockingWait(methods.getUserDetails());
    EXPECT_EQ(me.username, "Amina");
    EXPECT_EQ(me.studentspeciality, "علوم تجريبية");
    EXPECT_EQ(me.uid, auth->currentUser()->uid);

    // After a purchase the credit is a real number; the record stays readable.
    cloud::blockingWait(localStore->doc("users/" + me.uid).update({{"credit", cloud::FieldValue::increment(-250.5)}}));
    me = cloud::blockingWait(methods.getUserDetails());
    EXPECT_EQ(me.credit, Value(-250.5));

    // A record lacking a field is refused as a whole: getUserDetails throws and does not hand out
    // a User with an empty phone.
    cloud::blockingWait(localStore->doc("users/" + me.uid).update({{"phone", cloud::FieldValue::deleteField()}}));
    EXPECT_THROW(cloud::blockingWait(methods.getUserDetails()), cloud::TypeError);
}

TEST(AuthMethodsDefaults, UseTheDefaultAppAndItsAvatarSetting)
{
    TempProject project;
    cloud::Settings settings;
    settings.defaultAvatarUrl = "https://example.net/from-settings.png";
    // Has to come before the AuthMethods without arguments, which takes its store, accounts and
    // avatar from the default app.
    project.makeDefaultApp(settings);
    AuthMethods methods;
    ASSERT_EQ(said(methods.signUpUser("MA", "ma@example.com", 12, "", "secret1", "", "", false,
                                                     "طالب بكالوريا", "Ali", "Morocco")),
              "success");
    const User me = cloud::blockingWait(methods.getUserDetails());
    EXPECT_EQ(me.photoUrl, "https://example.net/from-settings.png");
    EXPECT_EQ(me.country, "MA");
    cloud::blockingWait(methods.signOut());
    // Asks the default app itself, which shows that the methods worked on its accounts.
    EXPECT_FALSE(cloud::auth()->currentUser());

    // Without the setting the new account gets the avatar shipped with the program.
    TempProject unset;
    // Replaces the default app, so a fresh AuthMethods is built after it.
    unset.makeDefaultApp(cloud::Settings());
    AuthMethods plain;
    ASSERT_EQ(said(plain.signUpUser("FR", "fr@example.com", 12, "", "secret1", "", "", false,
                                                   "étudiant terminale", "Lea", "France")),
              "success");
    EXPECT_EQ(cloud::blockingWait(plain.getUserDetails()).photoUrl, cloud::kShippedAvatarUrl);
}
