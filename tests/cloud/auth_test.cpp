/*
 * Runs the local account back end against a temporary project whose accounts, sessions and
 * outgoing mails are files on disk. A test starts with a fresh project and one client, waits for
 * each call with blockingWait, and compares the code or text of the cloud::Error that a refused
 * call throws. What must outlive a client is checked by opening another one on the same project.
 * The change signal may arrive after the call has returned, so tests that count it let the event
 * loop run first.
 */
#include "failure_code.h"
#include "temp_project.h"

#include "cloud/core/wait.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::TempProject;
using testing_support::failureCode;

class AuthTest : public ::testing::Test {
protected:
    // Declared before auth, whose initializer uses it. Members are destroyed in reverse order, so
    // the fixture lets go of its client before the project goes.
    TempProject project;
    std::shared_ptr<cloud::local::LocalAuth> auth = project.openAuth();

    // Leaves the new account signed in, replacing an account that was signed in before; tests that
    // need nobody signed in call signOut afterwards.
    cloud::AuthUser create(const QString& email, const QString& password)
    {
        return cloud::blockingWait(auth->createUserWithEmailAndPassword(email, password)).user;
    }
    void signIn(const QString& email, const QString& password)
    {
        cloud::blockingWait(auth->signInWithEmailAndPassword(email, password));
    }
};

TEST_F(AuthTest, CreateSignsInWithANewUid)
{
    QSignalSpy changes(auth.get(), &cloud::Auth::authStateChanged);
    EXPECT_FALSE(auth->currentUser());
    const auto user = create("Amina@Example.com", "secret1");
    // Anchored at both ends, so a uid of 27 or 29 characters fails as well as one with other
    // signs.
    static const QRegularExpression uidShape(QStringLiteral("^[A-Za-z0-9]{28}$"));
    EXPECT_TRUE(uidShape.match(user.uid).hasMatch()) << user.uid.toStdString();
    // The address is kept as typed; ignoring case is a matter of comparing, not of storing.
    EXPECT_EQ(user.email, "Amina@Example.com");
    ASSERT_TRUE(auth->currentUser());
    EXPECT_EQ(auth->currentUser()->uid, user.uid);
    EXPECT_TRUE(testing_support::waitUntil([&] { return changes.size() == 1; }));

    cloud::blockingWait(auth->signOut());
    EXPECT_FALSE(auth->currentUser());
    signIn("amina@example.COM", "secret1"); // e-mail compared without case
    EXPECT_EQ(auth->currentUser()->uid, user.uid);
    // One change each for creating, signing out and signing in: 1 + 1 + 1 = 3.
    EXPECT_TRUE(testing_support::waitUntil([&] { return changes.size() == 3; }));
    EXPECT_NE(create("other@example.com", "secret2").uid, user.uid);
}

TEST_F(AuthTest, FailuresCarryCodeAndMessage)
{
    create("taken@example.com", "right-password");
    // Nobody may be signed in from here on: the updatePassword case needs that, and so does the
    // last check.
    cloud::blockingWait(auth->signOut());
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // The cases share one client, so none may succeed. They also fix the order of the checks: an
    // empty password is reported as missing, not as too short, and an address with a trailing
    // space is refused rather than trimmed.
    const Case cases[] = {
        {[&] { create("TAKEN@example.com", "whatever1"); },
         "[auth/email-already-in-use] The email address is already in use by another account."},
        {[&] { create("not-an-address", "whatever1"); }, "[auth/invalid-email] The email address is badly formatted."},
        {[&] { create("new@example.com", "12345"); }, "[auth/weak-password] Password should be at least 6 characters"},
        {[&] { create("new@example.com", ""); }, "[auth/missing-password] A non-empty password must be provided."},
        {[&] { signIn("taken@example.com", "wrong-password"); },
         "[auth/wrong-password] The password is invalid or the user does not have a password."},
        {[&] { signIn("nobody@example.com", "whatever1"); },
         "[auth/user-not-found] There is no user record corresponding to this identifier. The user may have been "
         "deleted."},
        {[&] { signIn("taken@example.com ", "right-password"); },
         "[auth/invalid-email] The email address is badly formatted."},
        {[&] { cloud::blockingWait(auth->updatePassword("newpass1")); },
         "[auth/no-current-user] No user currently signed in."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw.
            ADD_FAILURE() << "no failure for: " << c.text;
        } catch (const cloud::Error& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
        }
    }
    EXPECT_FALSE(auth->currentUser());
}

TEST_F(AuthTest, SessionSurvivesARestartAndIsPerClient)
{
    const auto user = create("keep@example.com", "secret1");
    // The first client is released before the next one opens, so the account it finds comes from
    // the stored session.
    auth.reset();
    auto again = project.openAuth();
    ASSERT_TRUE(again->currentUser());
    EXPECT_EQ(again->currentUser()->uid, user.uid);

    auto second = project.openAuth("player2"); // another client of the same project
    EXPECT_FALSE(second->currentUser());
    cloud::blockingWait(second->createUserWithEmailAndPassword("p2@example.com", "secret2"));
    // Signing in as "player2" leaves the default session alone: a client opened without a name
    // still finds the first user.
    EXPECT_EQ(project.openAuth()->currentUser()->uid, user.uid);

    cloud::blockingWait(again->signOut());
    EXPECT_FALSE(project.openAuth()->currentUser());
    // The session's name goes into a file path, as in sessions/default.json, so a name that climbs
    // out of the folder is refused on opening.
    EXPECT_THROW(project.openAuth("../escape"), cloud::Error);
}

TEST_F(AuthTest, PasswordIsStoredOnlyAsAnArgon2idHash)
{
    const QString password = QStringLiteral("very-distinct-password-42");
    create("hash@example.com", password);
    // The files found at any depth are joined into one buffer, so the test need not know which of
    // them holds the accounts.
    QByteArray all;
    QDirIterator it(project.dir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        all += f.readAll();
    }
    EXPECT_FALSE(all.contains(password.toUtf8()));
    // Also shows that the accounts' file was among those read; without this, the check above would
    // pass on an empty buffer.
    EXPECT_TRUE(all.contains("$argon2id$"));
}

TEST_F(AuthTest, ResetMailGoesToTheOutbox)
{
    create("reset@example.com", "secret1");
    cloud::blockingWait(auth->sendPasswordResetEmail("Reset@Example.com"));
    const QStringList mails = QDir(auth->outboxDir()).entryList(QDir::Files);
    ASSERT_EQ(mails.size(), 1);
    QFile f(QDir(auth->outboxDir()).filePath(mails[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The mail goes to the address as the account has it, not as the caller typed it.
    EXPECT_TRUE(text.startsWith("To: reset@example.com\r\n")) << text.toStdString();
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(auth->sendPasswordResetEmail("nobody@example.com")); }),
              "auth/user-not-found");
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(auth->sendPasswordResetEmail("")); }), "auth/invalid-email");
    // Still one mail: the two refused requests wrote nothing.
    EXPECT_EQ(QDir(auth->outboxDir()).entryList(QDir::Files).size(), 1);
}

TEST_F(AuthTest, ReauthenticationAndPasswordChange)
{
    create("other@example.com", "other-pass");
    // Created second, so this is the account signed in for the calls below.
    const auto me = create("me@example.com", "old-pass");
    using cloud::EmailAuthProvider;
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(auth->reauthenticateWithCredential(EmailAuthProvider::credential("me@example.com", "nope-nope"))); }),
              "auth/wrong-password");
    // The credential is right but belongs to another account, so the answer is a mismatch, not a
    // wrong password.
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(auth->reauthenticateWithCredential(EmailAuthProvider::credential("other@example.com", "other-pass"))); }),
              "auth/user-mismatch");
    cloud::blockingWait(auth->reauthenticateWithCredential(EmailAuthProvider::credential("me@example.com", "old-pass")));
    EXPECT_EQ(failureCode([&] { cloud::blockingWait(auth->updatePassword("")); }), "auth/missing-password");
    cloud::blockingWait(auth->updatePassword("new-pass"));
    cloud::blockingWait(auth->signOut());
    EXPECT_EQ(failureCode([&] { signIn("me@example.com", "old-pass"); }), "auth/wrong-password");
    signIn("me@example.com", "new-pass");
    EXPECT_EQ(auth->currentUser()->uid, me.uid);
}

TEST_F(AuthTest, DeletingTheAccountFreesTheAddress)
{
    const auto first = create("again@example.com", "secret1");
    // Deleting also signs out, and creating the account again gives a new uid, so data filed under
    // the old uid does not pass to the new account.
    cloud::blockingWait(auth->deleteUser());
    EXPECT_FALSE(auth->currentUser());
    EXPECT_EQ(failureCode([&] { signIn("again@example.com", "secret1"); }), "auth/user-not-found");
    EXPECT_NE(create("again@example.com", "secret1").uid, first.uid);
}

TEST_F(AuthTest, ASessionThatCannotBeRemovedKeepsTheAccountSignedInAndFails)
{
    const auto user = create("stuck@example.com", "secret1");
    const QString session = project.dir() + "/sessions/default.json";
    ASSERT_TRUE(QFile::exists(session));
    // A folder with content in the session's place: removing it fails.
    ASSERT_TRUE(QFile::remove(session));
    // Creates both the folder at the session's path and a folder inside it. An empty folder could
    // still be removed by a plain delete; one with content cannot.
    ASSERT_TRUE(QDir().mkpath(session + "/inside"));
    // Without this, the change from signing in could reach the spy below and be counted as one
    // from the failed sign-out.
    QCoreApplication::processEvents(); // the sign-in's own change
    QSignalSpy changes(auth.get(), &cloud::Auth::authStateChanged);

    EXPECT_EQ(failureCode([&] { cloud::blockingWait(auth->signOut()); }), "auth/internal-error");
    ASSERT_TRUE(auth->currentUser()) << "the account is still signed in";
    EXPECT_EQ(auth->currentUser()->uid, user.uid);
    // Gives a late change the chance to arrive before zero is expected.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);

    ASSERT_TRUE(QDir(session).removeRecursively());
    // With the obstacle gone the same call succeeds, so the earlier failure left the client in a
    // state from which it can try again.
    cloud::blockingWait(auth->signOut());
    EXPECT_FALSE(auth->currentUser());
    EXPECT_FALSE(project.openAuth()->currentUser());
}
