// Accounts and files on both back ends: the local project, and the cloud
// back end on the Auth emulator and the file-service fake started by
// scripts/cloud-emulators (skipped, saying why, when they are not reachable).
#include "backend_fixture.h"

#include "cloud/auth/rest/rest_auth.h"
#include "cloud/storage/rest/rest_storage.h"

#include <QTemporaryDir>

namespace {

// Opens a TCP connection and waits up to one second for it, blocking the caller. True means only
// that something accepts connections there; what answers is not checked.
bool reachable(const QString& hostPort)
{
    // An unset address is a normal case and ends here, without spending the one-second wait.
    if (hostPort.isEmpty())
        return false;
    QTcpSocket probe;
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    probe.connectToHost(hostPort.left(colon), quint16(hostPort.mid(colon + 1).toUInt()));
    return probe.waitForConnected(1000);
}

// Gives every request the same fixed header value and ignores the argument, so the file tests need
// no signed-in account.
class FileServiceToken : public cloud::rest::Authorizer {
public:
    QCoro::Task<QByteArray> authorization(bool) override { co_return QByteArrayLiteral("Firebase owner"); }
};

} // namespace

// SetUp here replaces BackEndTest's and does not call it, so `store` stays null and `cloudProject`
// empty. A test that needs documents has to open its own client.
class AccountTest : public BackEndTest {
protected:
    // Holds the cloud session file for one test. Declared before `auth`, so it is destroyed after
    // it and the folder outlasts the client.
    QTemporaryDir sessions;
    std::shared_ptr<cloud::Auth> auth;
    QString email; // unique per test: the emulator's accounts outlive a test

    void SetUp() override
    {
        // 64 random bits in base 36 give at most 13 digits and lower-case letters. The tests put a
        // letter in front to get an address that was never registered.
        email = QStringLiteral("u%1@example.dz").arg(QRandomGenerator::global()->generate64(), 0, 36);
        if (!isCloud()) {
            auth = project.openAuth();
            return;
        }
        const QString host = emulatorHost("FIREBASE_AUTH_EMULATOR_HOST", "cloud/authEmulatorHost");
        // A skip in SetUp also keeps the test body from running, so no test meets the null `auth`.
        if (!reachable(host))
            GTEST_SKIP() << "The Auth emulator is not reachable (FIREBASE_AUTH_EMULATOR_HOST=" << host.toStdString()
                         << "); start it with scripts/cloud-emulators start";
        auth = openCloudAuth();
    }
    // Each call builds a separate client, but with the same session file, so a second one can
    // stand for the program after a restart.
    std::shared_ptr<cloud::Auth> openCloudAuth()
    {
        const QString base = QStringLiteral("http://") + emulatorHost("FIREBASE_AUTH_EMULATOR_HOST", "cloud/authEmulatorHost");
        cloud::rest::AuthOptions o;
        // The Auth emulator takes the real service's host name as the first part of the path,
        // hence a host name after the emulator's own address.
        o.identityToolkit = base + QStringLiteral("/identitytoolkit.googleapis.com/v1");
        o.secureToken = base + QStringLiteral("/securetoken.googleapis.com/v1/token");
        o.sessionFile = cloud::rest::RestAuth::sessionFileFor(sessions.path(), "demo-velnor", "default");
        return std::make_shared<cloud::rest::RestAuth>(std::make_shared<cloud::rest::RestClient>("demo-key"), o);
    }
};

TEST_P(AccountTest, SignUpSignInAndTheirRefusals)
{
    const cloud::UserCredential created = cloud::blockingWait(auth->createUserWithEmailAndPassword(email, "secret1"));
    // Creating an account also signs it in.
    EXPECT_EQ(auth->currentUser(), created.user);
    EXPECT_EQ(created.user.email, email);
    // The password differs from the first, so the address alone causes the refusal. The later
    // sign-in with "secret1" shows that the first password still holds.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->createUserWithEmailAndPassword(email, "secret2")); }),
              QStringLiteral("auth/email-already-in-use"));
    cloud::blockingWait(auth->signOut());
    EXPECT_FALSE(auth->currentUser());

    // Caught by hand instead of with failureOf, because the whole text is compared here, the
    // message as well as the code.
    try {
        cloud::blockingWait(auth->signInWithEmailAndPassword(email, "wrong-one"));
        ADD_FAILURE() << "signed in with a wrong password";
    } catch (const cloud::Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("[auth/wrong-password] The password is invalid or the user does not have a "
                                           "password."));
    }
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->signInWithEmailAndPassword("x" + email, "secret1")); }),
              QStringLiteral("auth/user-not-found"));
    // Five characters, one short of the six that Firebase asks for. The address is new, so the
    // refusal cannot be about one already in use.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->createUserWithEmailAndPassword("y" + email, "12345")); }),
              QStringLiteral("auth/weak-password"));

    const cloud::UserCredential in = cloud::blockingWait(auth->signInWithEmailAndPassword(email, "secret1"));
    EXPECT_EQ(in.user.uid, created.user.uid);
    cloud::blockingWait(auth->sendPasswordResetEmail(email));
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->sendPasswordResetEmail("z" + email)); }),
              QStringLiteral("auth/user-not-found"));
}

TEST_P(AccountTest, PasswordChangeDeletionAndAKeptSession)
{
    const cloud::UserCredential created = cloud::blockingWait(auth->createUserWithEmailAndPassword(email, "secret1"));
    // Firebase wants a recent sign-in before sensitive changes such as a new password; proving the
    // current one renews it.
    cloud::blockingWait(auth->reauthenticateWithCredential(cloud::EmailAuthProvider::credential(email, "secret1")));
    cloud::blockingWait(auth->updatePassword("secret2"));

    // Another client of the same session (a restart) is still signed in.
    auto again = isCloud() ? openCloudAuth() : project.openAuth();
    // The first client is still open and signed in here, so the second must find the session, as
    // it stands after the password change, outside that object.
    EXPECT_EQ(again->currentUser(), created.user);

    cloud::blockingWait(auth->signOut());
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->signInWithEmailAndPassword(email, "secret1")); }),
              QStringLiteral("auth/wrong-password"));
    // deleteUser names no account and acts on the signed-in one, so this sign-in has to come
    // first.
    cloud::blockingWait(auth->signInWithEmailAndPassword(email, "secret2"));
    cloud::blockingWait(auth->deleteUser());
    EXPECT_FALSE(auth->currentUser());
    // The password is the current one, and the code is user-not-found, not wrong-password: the
    // account itself is gone.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(auth->signInWithEmailAndPassword(email, "secret2")); }),
              QStringLiteral("auth/user-not-found"));
}

TEST_P(AccountTest, TheSignedInAccountReachesItsOwnDocument)
{
    if (!isCloud())
        GTEST_SKIP() << "a local project has no security rules";
    // SetUp probed only the Auth emulator, so the Firestore one is checked here.
    if (firestoreEmulatorHost().isEmpty())
        GTEST_SKIP() << "The Firestore emulator is not reachable; start it with scripts/cloud-emulators start";
    // The account service's token, checked by the document service's rules
    // (scripts/emulators/firestore.rules: owned/<uid> is its account's alone).
    const cloud::UserCredential me = cloud::blockingWait(auth->createUserWithEmailAndPassword(email, "secret1"));
    cloud::rest::FirestoreOptions o;
    o.baseUrl = QStringLiteral("http://") + firestoreEmulatorHost();
    o.projectId = QStringLiteral("demo-velnor-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    // `auth` is held as the general interface. Local runs have already left the test, so the
    // object is the RestAuth made by openCloudAuth and the cast succeeds.
    auto fs = cloud::rest::RestFirestore::create(std::make_shared<cloud::rest::RestClient>("demo-key"),
                                                 std::dynamic_pointer_cast<cloud::rest::RestAuth>(auth), o);
    cloud::blockingWait(fs->doc("owned/" + me.user.uid).set({{"wilaya", "31- وهران"}}));
    EXPECT_EQ(cloud::blockingWait(fs->doc("owned/" + me.user.uid).get()).get("wilaya"), Value("31- وهران"));
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(fs->doc("owned/someone-else").set({{"wilaya", "x"}})); }),
              QStringLiteral("permission-denied"));
    cloud::blockingWait(auth->signOut());
    // Same client and same path as the read that succeeded; only the sign-out lies between, so the
    // account's token must no longer be sent.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(fs->doc("owned/" + me.user.uid).get()); }),
              QStringLiteral("permission-denied"));
}

// Like AccountTest, skips BackEndTest's SetUp, so only `storage` is opened and no Firestore
// emulator is needed.
class FileTest : public BackEndTest {
protected:
    std::shared_ptr<cloud::Storage> storage;

    void SetUp() override
    {
        if (!isCloud()) {
            storage = project.openStorage();
            return;
        }
        const QString host = emulatorHost("VELNOR_STORAGE_FAKE_HOST", "cloud/storageEmulatorHost");
        if (!reachable(host))
            GTEST_SKIP() << "The file-service fake is not reachable (VELNOR_STORAGE_FAKE_HOST=" << host.toStdString()
                         << "); start it with scripts/cloud-emulators start";
        cloud::rest::StorageOptions o;
        o.base = QStringLiteral("http://") + host + QStringLiteral("/v0");
        // A new bucket name for each test keeps files left by earlier runs out of sight.
        o.bucket = QStringLiteral("demo-velnor-%1.appspot.com").arg(QRandomGenerator::global()->generate64(), 0, 36);
        storage = cloud::rest::RestStorage::create(std::make_shared<cloud::rest::RestClient>("demo-key"),
                                                   std::make_shared<FileServiceToken>(), o);
    }
};

TEST_P(FileTest, UploadAddressDownloadAndDelete)
{
    // The slashes and the space must be escaped in a URL and come back unchanged from refFromURL.
    auto ref = storage->ref("posts/u1/a b.jpg");
    // No real count is -1, so a progress callback that never runs fails the checks below.
    qint64 lastSent = -1, lastTotal = -1;
    const cloud::TaskSnapshot put =
        cloud::blockingWait(ref.putData(QByteArray("hello"), [&](qint64 s, qint64 t) { lastSent = s, lastTotal = t; }));
    EXPECT_EQ(put.totalBytes, 5);
    EXPECT_EQ(lastSent, 5);
    EXPECT_EQ(lastTotal, 5);

    const QString url = cloud::blockingWait(ref.getDownloadURL());
    EXPECT_EQ(storage->refFromURL(url).fullPath(), QStringLiteral("posts/u1/a b.jpg"));
    EXPECT_EQ(cloud::blockingWait(ref.getData()), QByteArray("hello"));
    // The limit is one byte below the five stored.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(ref.getData(4)); }), QStringLiteral("storage/download-size-exceeded"));

    cloud::blockingWait(ref.del());
    // Deleting a file that is already gone is an error on both back ends, not a silent success.
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(ref.del()); }), QStringLiteral("storage/object-not-found"));
    EXPECT_EQ(failureOf([&] { cloud::blockingWait(ref.getDownloadURL()); }), QStringLiteral("storage/object-not-found"));
}

// Each value reaches the fixture through GetParam(), so every account test runs once per back end,
// with the back end's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Accounts, AccountTest, ::testing::Values("local", "cloud"), backEndName);
INSTANTIATE_TEST_SUITE_P(Files, FileTest, ::testing::Values("local", "cloud"), backEndName);
