/*
 * Runs sign-in, sign-up, sign-out and the reading of the signed-in user's record as coroutines.
 * The public methods hand their clients by value to the free coroutines above them, so a running
 * call does not depend on the AuthMethods object staying alive. Sign-in and sign-up turn
 * exceptions into an Outcome, while userDetails and doSignOut let them reach the caller. The uid
 * ties account and record together: signUp stores the record under it, and userDetails looks it up
 * by the current user's uid.
 */
#include "resources/auth_methods.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "utils/session.h"

namespace {

velnor::Error emptyFields()
{
    return shownFailure(QStringLiteral("empty-fields"), QStringLiteral("Please enter all the fields"));
}

// Unlike login and signUp this gives no Outcome: a missing user, a failed read and an error from
// User::fromSnap all arrive as exceptions where the task is awaited.
QCoro::Task<User> userDetails(std::shared_ptr<cloud::Firestore> firestore, std::shared_ptr<cloud::Auth> auth)
{
    const auto user = auth->currentUser();
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user currently signed in."));
    const cloud::DocumentSnapshot snap = co_await firestore->collection(QStringLiteral("users")).doc(user->uid).get();
    co_return User::fromSnap(snap);
}

QCoro::Task<Outcome> login(std::shared_ptr<cloud::Auth> auth, QString email, QString password)
{
    if (email.isEmpty() || password.isEmpty())
        co_return emptyFields();
    try {
        // The result is not needed: the auth client keeps the signed-in user, and userDetails asks
        // it through currentUser().
        co_await auth->signInWithEmailAndPassword(email, password);
        co_return Outcome();
    } catch (const std::exception& e) {
        co_return asError(e);
    }
}

// signUpUser fills this by position, so the fields must keep the order of its parameters, with the
// avatar last. Two swapped QString fields would still compile and store values under the wrong
// names.
struct SignUp {
    QString country, email;
    qint64 year;
    QString materialTeacher, password, phone, studentspeciality;
    bool teacher;
    QString type, username, wilaya, defaultAvatarUrl;
};

// Works in two steps, first the account and then its record, because the record's key is the uid
// that the first step yields. A failure in the second step takes the account away again.
QCoro::Task<Outcome> signUp(std::shared_ptr<cloud::Firestore> firestore, std::shared_ptr<cloud::Auth> auth, SignUp in)
{
    if (in.email.isEmpty() && in.password.isEmpty() && in.username.isEmpty() && in.type.isEmpty()
        && in.studentspeciality.isEmpty() && in.materialTeacher.isEmpty())
        co_return emptyFields();

    QString uid;
    try {
        const cloud::UserCredential cred = co_await auth->createUserWithEmailAndPassword(in.email, in.password);
        uid = cred.user.uid;
    } catch (const std::exception& e) {
        co_return asError(e);
    }

    User user;
    user.credit = qint64(0);
    user.teacher = in.teacher;
    user.username = in.username;
    user.uid = uid;
    user.photoUrl = in.defaultAvatarUrl;
    user.email = in.email;
    user.bio = QString();
    user.type = in.type;
    user.studentspeciality = in.studentspeciality;
    user.materialTeacher = in.materialTeacher;
    user.country = in.country;
    user.year = in.year;
    user.verified = false;
    user.subscriptionType = QStringLiteral("free");
    user.subscriptionType2 = QStringLiteral("free");
    // The largest timestamp serves as the expiry, so a free subscription does not run out.
    user.subscriptionExpiry = cloud::Timestamp::max();
    user.hasAds = true;
    user.wilaya = in.wilaya;
    user.phone = in.phone;

    // Kept outside the handler because C++ forbids co_await inside a catch block, and the clean-up
    // below has to wait for deleteUser.
    std::optional<velnor::Error> failure;
    try {
        co_await firestore->collection(QStringLiteral("users")).doc(uid).set(user.toJson());
        co_return Outcome();
    } catch (const std::exception& e) {
        failure = asError(e);
    }
    // Without its record the account could never be used; remove it so the
    // address can sign up again.
    try {
        co_await auth->deleteUser();
    } catch (const std::exception&) {
        // A failed removal is only logged; the caller still gets the first failure, the one that
        // explains why the sign-up ended.
        velnor::logLine(QStringLiteral("Error removing the incomplete account: ") + velnor::currentExceptionText());
    }
    // Set whenever this point is reached: the try block above either returned success or left
    // through the handler that fills it.
    co_return *failure;
}

// The session values belong to the account that signs out; they are emptied
// so that the next account never sees them.
QCoro::Task<> doSignOut(std::shared_ptr<cloud::Auth> auth)
{
    // Signing out comes first: if it throws, the session keeps its values for the account that is
    // still signed in.
    co_await auth->signOut();
    session().clear();
}

} // namespace

AuthMethods::AuthMethods()
    : AuthMethods(cloud::firestore(), cloud::auth(), cloud::settings().defaultAvatarUrl)
{
}

AuthMethods::AuthMethods(std::shared_ptr<cloud::Firestore> firestore, std::shared_ptr<cloud::Auth> auth,
                         QString defaultAvatarUrl)
    : m_firestore(std::move(firestore)), m_auth(std::move(auth)), m_defaultAvatarUrl(std::move(defaultAvatarUrl))
{
}

QCoro::Task<User> AuthMethods::getUserDetails() const { return userDetails(m_firestore, m_auth); }

QCoro::Task<Outcome> AuthMethods::loginUser(QString email, QString password) const
{
    return login(m_auth, std::move(email), std::move(password));
}

QCoro::Task<Outcome> AuthMethods::signUpUser(QString country, QString email, qint64 year, QString materialTeacher,
                                             QString password, QString phone, QString studentspeciality, bool teacher,
                                             QString type, QString username, QString wilaya) const
{
    return signUp(m_firestore, m_auth,
                  SignUp{std::move(country), std::move(email), year, std::move(materialTeacher), std::move(password),
                         std::move(phone), std::move(studentspeciality), teacher, std::move(type), std::move(username),
                         std::move(wilaya), m_defaultAvatarUrl});
}

QCoro::Task<> AuthMethods::signOut() const { return doSignOut(m_auth); }
