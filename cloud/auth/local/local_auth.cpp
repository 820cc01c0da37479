/*
 * Implements accounts on top of the project database, with the signed-in account mirrored in a
 * small session file. The public calls validate their input, look the account up, hash or verify
 * the password on a worker thread, and then change the database or the session back on the client.
 * A sign-in or sign-out goes through setUser(), which updates m_user, the file and the listeners
 * in that order. Since the object may be destroyed while a worker runs, code after such a wait
 * calls checkAlive() before it touches a member.
 */
#include "cloud/auth/local/local_auth.h"

#include "cloud/core/error.h"
#include "cloud/core/uuid.h"
#include "cloud/core/worker.h"
#include "cloud/local/project_db.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <sodium.h>

namespace cloud::local {
namespace {

Error authError(const char* code, const QString& message)
{
    return Error(QStringLiteral("auth/") + QLatin1String(code), message);
}

Error invalidEmail() { return authError("invalid-email", QStringLiteral("The email address is badly formatted.")); }
Error userNotFound()
{
    return authError("user-not-found", QStringLiteral("There is no user record corresponding to this identifier. "
                                                      "The user may have been deleted."));
}
Error wrongPassword()
{
    return authError("wrong-password",
                     QStringLiteral("The password is invalid or the user does not have a password."));
}
Error noCurrentUser() { return authError("no-current-user", QStringLiteral("No user currently signed in.")); }

void checkEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
    if (!pattern.match(email).hasMatch())
        throw invalidEmail();
}

// The empty case is tested first because it has its own error code. size() counts UTF-16 units, so
// a character outside the basic plane, such as an emoji, counts as two of the six.
void checkNewPassword(const QString& password)
{
    if (password.isEmpty())
        throw authError("missing-password", QStringLiteral("A non-empty password must be provided."));
    if (password.size() < 6)
        throw authError("weak-password", QStringLiteral("Password should be at least 6 characters"));
}

QString emailKey(const QString& email) { return email.toCaseFolded(); }

QString newUid()
{
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    // The alphabet has 26 + 26 + 10 = 62 characters, so the drawn index runs from 0 to 61 and
    // cannot reach the terminating zero. randombytes_uniform() also avoids the bias a plain modulo
    // would give.
    for (int i = 0; i < 28; ++i)
        uid += QLatin1Char(chars[randombytes_uniform(62)]);
    return uid;
}

// sodium_init() returns 0 the first time, 1 when already initialised and -1 on failure, hence the
// test for a negative value. The static keeps the result, so after a failure each later call
// throws without a new attempt.
void ensureSodium()
{
    static const int rc = sodium_init();
    if (rc < 0)
        throw authError("internal-error", QStringLiteral("The password library could not be initialised."));
}

// Argon2id, on a worker thread: hashing takes a noticeable moment by design.
QCoro::Task<QString> hashPassword(QString password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    // Named, not a temporary of the co_await expression (GCC 12 destroys
    // such temporaries twice).
    auto work = onWorker([utf8] {
        // The result is a zero-terminated text that includes the salt and the cost settings, so
        // this one column is enough to verify the password later.
        char out[crypto_pwhash_STRBYTES];
        const int rc = crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                                         crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
        // An empty string reports the failure, such as too little memory, and the coroutine turns
        // it into an exception after the wait.
        return rc == 0 ? QString::fromLatin1(out) : QString();
    });
    const QString hash = co_await work;
    if (hash.isEmpty())
        throw authError("internal-error", QStringLiteral("The password could not be stored."));
    co_return hash;
}

QCoro::Task<bool> verifyPassword(QString hash, QString password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    const QByteArray h = hash.toLatin1();
    // The lambda owns copies of both byte arrays, so the worker does not depend on the caller's
    // strings. Salt and cost are read from the hash itself, which keeps old hashes valid if the
    // cost constants change.
    auto work = onWorker([h, utf8] {
        return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    });
    const bool ok = co_await work;
    co_return ok;
}

// QPointer becomes null when the client is destroyed. Call this directly after a wait, before
// using m_db or m_user.
void checkAlive(const QPointer<LocalAuth>& self)
{
    if (!self)
        throw authError("internal-error", QStringLiteral("The authentication client was closed."));
}

} // namespace

LocalAuth::LocalAuth(const QString& projectDir, const QString& session, QObject* parent)
    : Auth(parent), m_projectDir(projectDir), m_session(session)
{
    // The name becomes part of a file name in sessionFile(), so characters such as '/' and '.' are
    // refused before the database is opened.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!name.match(session).hasMatch())
        throw Error(QStringLiteral("core/invalid-settings"),
                    QStringLiteral("The session name must be 1 to 64 letters, digits, '-' or '_'."));
    m_db = openProjectDatabase(projectDir);
    // Needs the open database, because the uid from the file is looked up there.
    loadSession();
}

// Defined here because the header only forward-declares Database, and destroying the unique_ptr
// needs the complete type.
LocalAuth::~LocalAuth() = default;

QString LocalAuth::sessionFile() const
{
    return QDir(m_projectDir).filePath(QStringLiteral("sessions/") + m_session + QStringLiteral(".json"));
}

QString LocalAuth::outboxDir() const { return QDir(m_projectDir).filePath(QStringLiteral("outbox")); }

// A missing file, broken JSON or a uid whose account is gone all end as signed out, without an
// error. Sets m_user directly, so nothing is written back and no signal is sent.
void LocalAuth::loadSession()
{
    QFile f(sessionFile());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString uid = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("uid")).toString();
    if (uid.isEmpty())
        return;
    if (auto account = findByUid(uid))
        m_user = AuthUser{account->uid, account->email};
}

void LocalAuth::saveSession()
{
    QDir().mkpath(QFileInfo(sessionFile()).absolutePath());
    if (!m_user) {
        // A session left behind would sign the account in again at the next start.
        if (QFileInfo::exists(sessionFile()) && !QFile::remove(sessionFile()))
            throw authError("internal-error", QStringLiteral("The session could not be removed."));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the old one in commit(), so an interrupted
    // write leaves the previous session intact. Only the uid is stored; the e-mail is read from
    // the database at the next start.
    QSaveFile f(sessionFile());
    QJsonObject o{{QStringLiteral("uid"), m_user->uid}};
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson()) < 0 || !f.commit())
        throw authError("internal-error", QStringLiteral("The session could not be saved."));
}

void LocalAuth::setUser(std::optional<AuthUser> user)
{
    // Assigned first because saveSession() writes what m_user holds. If that throws, no signal is
    // queued.
    m_user = std::move(user);
    saveSession();
    // Queued, so listeners run from the event loop and not in the middle of the calling operation.
    QMetaObject::invokeMethod(this, &Auth::authStateChanged, Qt::QueuedConnection);
}

std::optional<LocalAuth::Account> LocalAuth::findByEmail(const QString& email)
{
    // The statement is shared between calls: the row is copied out first, and reset() runs whether
    // or not one was found. Parameters count from 1, columns from 0.
    Statement& s = m_db->cached("SELECT uid, email, password_hash FROM accounts WHERE email_key = ?");
    s.bind(1, emailKey(email));
    std::optional<Account> a;
    if (s.step())
        a = Account{s.text(0), s.text(1), s.text(2)};
    s.reset();
    return a;
}

std::optional<LocalAuth::Account> LocalAuth::findByUid(const QString& uid)
{
    Statement& s = m_db->cached("SELECT uid, email, password_hash FROM accounts WHERE uid = ?");
    s.bind(1, uid);
    std::optional<Account> a;
    if (s.step())
        a = Account{s.text(0), s.text(1), s.text(2)};
    s.reset();
    return a;
}

QCoro::Task<UserCredential> LocalAuth::createUserWithEmailAndPassword(QString email, QString password)
{
    QPointer<LocalAuth> self(this);
    checkEmail(email);
    checkNewPassword(password);
    // An early answer that spares the slow hash. It does not settle the matter, since another
    // client can take the address during the wait; the insert below decides.
    if (findByEmail(email))
        throw authError("email-already-in-use", QStringLiteral("The email address is already in use by another account."));
    const QString hash = co_await hashPassword(password);
    checkAlive(self);
    QString uid;
    // Draws again in the unlikely case that the uid is already in use.
    do {
        uid = newUid();
    } while (findByUid(uid));
    Statement& s = m_db->cached(
        "INSERT OR IGNORE INTO accounts(uid, email, email_key, password_hash, created_at) VALUES (?, ?, ?, ?, ?)");
    s.bind(1, uid).bind(2, email).bind(3, emailKey(email)).bind(4, hash).bind(5, QDateTime::currentSecsSinceEpoch());
    s.run();
    // An ignored insert changes no row, so the count must be read directly after run().
    if (m_db->changes() == 0) // taken meanwhile by another client
        throw authError("email-already-in-use", QStringLiteral("The email address is already in use by another account."));
    setUser(AuthUser{uid, email});
    co_return UserCredential{*m_user};
}

// Runs entirely on the calling thread, hashing included, so it blocks until the account is stored.
// Without a wait between the lookups and the insert it needs no checkAlive().
void LocalAuth::importAccount(const QString& uid, const QString& email, const QString& password)
{
    checkEmail(email);
    checkNewPassword(password);
    if (findByUid(uid))
        throw authError("uid-already-exists", QStringLiteral("The user with the provided uid already exists."));
    if (findByEmail(email))
        throw authError("email-already-in-use", QStringLiteral("The email address is already in use by another account."));
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw authError("internal-error", QStringLiteral("The password could not be hashed."));
    Statement& s = m_db->cached(
        "INSERT INTO accounts(uid, email, email_key, password_hash, created_at) VALUES (?, ?, ?, ?, ?)");
    s.bind(1, uid).bind(2, email).bind(3, emailKey(email)).bind(4, QString::fromLatin1(hash))
        .bind(5, QDateTime::currentSecsSinceEpoch());
    s.run();
}

bool LocalAuth::hasAccount(const QString& uid, const QString& email)
{
    return findByUid(uid).has_value() || findByEmail(email).has_value();
}

QCoro::Task<UserCredential> LocalAuth::signInWithEmailAndPassword(QString email, QString password)
{
    QPointer<LocalAuth> self(this);
    checkEmail(email);
    // Only emptiness is refused here; the minimum length applies to new passwords, and a short
    // wrong one is reported as wrong-password.
    if (password.isEmpty())
        throw authError("missing-password", QStringLiteral("A non-empty password must be provided."));
    const auto account = findByEmail(email);
    if (!account)
        throw userNotFound();
    const bool ok = co_await verifyPassword(account->passwordHash, password);
    checkAlive(self);
    if (!ok)
        throw wrongPassword();
    setUser(AuthUser{account->uid, account->email});
    co_return UserCredential{*m_user};
}

QCoro::Task<> LocalAuth::signOut()
{
    if (m_user) {
        // When the session cannot be removed the account stays signed in, here
        // as at the next start, and the caller learns why.
        const std::optional<AuthUser> before = m_user;
        try {
            setUser(std::nullopt);
        } catch (...) {
            // setUser() had already cleared m_user when saving failed; listeners were not told, so
            // restoring the value is enough.
            m_user = before;
            throw;
        }
    }
    co_return;
}

QCoro::Task<> LocalAuth::sendPasswordResetEmail(QString email)
{
    checkEmail(email);
    const auto account = findByEmail(email);
    if (!account)
        throw userNotFound();
    QDir().mkpath(outboxDir());
    // The UTC time makes the names sort by age, and the uuid separates mails written in the same
    // millisecond.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QLatin1Char('-')
                       + uuidV4() + QStringLiteral(".eml");
    QSaveFile f(QDir(outboxDir()).filePath(name));
    const QString text = QStringLiteral("To: %1\r\n"
                                        "Subject: Reset your password\r\n"
                                        "Content-Type: text/plain; charset=utf-8\r\n"
                                        "\r\n"
                                        "Hello,\r\n\r\n"
                                        "Somebody asked to reset the password of the account %1.\r\n\r\n"
                                        "If you didn't ask to reset your password, you can ignore this email.\r\n")
                             .arg(account->email);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw authError("internal-error", QStringLiteral("The password reset email could not be sent."));
    co_return;
}

QCoro::Task<> LocalAuth::reauthenticateWithCredential(EmailAuthCredential credential)
{
    QPointer<LocalAuth> self(this);
    if (!m_user)
        throw noCurrentUser();
    checkEmail(credential.email);
    if (credential.password.isEmpty())
        throw authError("missing-password", QStringLiteral("A non-empty password must be provided."));
    const auto account = findByEmail(credential.email);
    if (!account)
        throw userNotFound();
    const bool ok = co_await verifyPassword(account->passwordHash, credential.password);
    checkAlive(self);
    if (!ok)
        throw wrongPassword();
    // Compared after the wait because the user may have signed out or changed meanwhile. Correct
    // credentials of another account therefore end here, while a wrong password is reported as
    // such first.
    if (!m_user || account->uid != m_user->uid)
        throw authError("user-mismatch",
                        QStringLiteral("The supplied credentials do not correspond to the previously signed in user."));
}

QCoro::Task<> LocalAuth::updatePassword(QString newPassword)
{
    QPointer<LocalAuth> self(this);
    if (!m_user)
        throw noCurrentUser();
    checkNewPassword(newPassword);
    // Copied before the wait, so the new hash goes to the account that asked even if another one
    // is signed in by then.
    const QString uid = m_user->uid;
    const QString hash = co_await hashPassword(newPassword);
    checkAlive(self);
    Statement& s = m_db->cached("UPDATE accounts SET password_hash = ? WHERE uid = ?");
    s.bind(1, hash).bind(2, uid);
    s.run();
    // No row matched, so the account was deleted during the wait.
    if (m_db->changes() == 0)
        throw userNotFound();
}

QCoro::Task<> LocalAuth::deleteUser()
{
    if (!m_user)
        throw noCurrentUser();
    Statement& s = m_db->cached("DELETE FROM accounts WHERE uid = ?");
    s.bind(1, m_user->uid);
    s.run();
    // Follows the delete so that a session file that cannot be removed does no harm at the next
    // start: loadSession() no longer finds its uid.
    setUser(std::nullopt);
    co_return;
}

} // namespace cloud::local
