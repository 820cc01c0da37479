/*
 * Signs accounts in, up and out over HTTP and keeps one account with its tokens in memory and in a
 * session file. An operation checks its input, sends a JSON body through call(), turns a refusal
 * into an Error with authFailure(), and hands a good answer to signedIn(). Account changes after
 * construction go through setUser(), which updates memory, writes the file and then announces the
 * change. Requests made for the signed-in account first take a token from freshIdToken(), which
 * runs refreshNow() when the token is due. These methods are coroutines, so the account or the
 * whole object may be gone after a co_await, and shared state is checked again before use.
 */
#include "cloud/auth/rest/rest_auth.h"

#include "cloud/core/value_json.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrlQuery>

namespace cloud::rest {
namespace {

// A token counts as due this long before its expiry. One issued at 0 ms for 3600 s expires at
// 3,600,000 and is renewed from 3,300,000 on; one that lives 300 s or less is due at once.
constexpr qint64 kRefreshMarginMs = 5 * 60 * 1000;

Error authError(const char* code, const QString& message)
{
    return Error(QStringLiteral("auth/") + QLatin1String(code), message);
}

Error userNotFound()
{
    return authError("user-not-found", QStringLiteral("There is no user record corresponding to this identifier. "
                                                      "The user may have been deleted."));
}
Error wrongPassword()
{
    return authError("wrong-password", QStringLiteral("The password is invalid or the user does not have a password."));
}
Error invalidEmail() { return authError("invalid-email", QStringLiteral("The email address is badly formatted.")); }
Error missingPassword()
{
    return authError("missing-password", QStringLiteral("A non-empty password must be provided."));
}
Error weakPassword() { return authError("weak-password", QStringLiteral("Password should be at least 6 characters")); }
Error noCurrentUser() { return authError("no-current-user", QStringLiteral("No user currently signed in.")); }
Error networkFailed()
{
    return authError("network-request-failed", QStringLiteral("A network error (such as timeout, interrupted "
                                                              "connection or unreachable host) has occurred."));
}

void checkEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
    if (!pattern.match(email).hasMatch())
        throw invalidEmail();
}

// For passwords being set, not for signing in, where only an empty one is refused. The empty case
// is tested first because its size of 0 would otherwise be reported as weak. "abcde" is refused
// and "abcdef" passes.
void checkNewPassword(const QString& password)
{
    if (password.isEmpty())
        throw missingPassword();
    if (password.size() < 6)
        throw weakPassword();
}

QByteArray jsonBody(const QList<std::pair<const char*, QString>>& texts, bool returnSecureToken)
{
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, value] : texts) {
        if (!first)
            out += ',';
        first = false;
        json::writeString(QLatin1String(key), out);
        out += ':';
        json::writeString(value, out);
    }
    // Written apart from the texts because it has to be a JSON boolean, not a string. The comma
    // depends on whether any text came before it.
    if (returnSecureToken)
        out += first ? "\"returnSecureToken\":true" : ",\"returnSecureToken\":true";
    out += '}';
    return out;
}

// A missing member and one that is not text both read as an empty string, so callers need only one
// test. An expiry sent as a bare number therefore also reads as empty.
QString textMember(const json::Node& root, const char* key)
{
    const json::Node* n = root.member(QLatin1String(key));
    return n && n->kind == json::Node::Kind::Text ? n->text : QString();
}

// Keeps json::Error away from the callers: a body that does not parse becomes a default node, and
// their own tests for empty members decide what to report.
json::Node parseOrEmpty(const QByteArray& body)
{
    try {
        return json::parse(body);
    } catch (const json::Error&) {
        return {};
    }
}

} // namespace

// Without a ':' the section is the whole message, so a bare "EMAIL_EXISTS" matches as well.
// Comparisons are exact and case-sensitive, and the texts come from here rather than from the
// service's answer.
Error authFailure(const QByteArray& answerBody)
{
    const ApiError e = parseApiError(answerBody);
    // "WEAK_PASSWORD : Password should be at least 6 characters": the code is before " : ".
    const QString code = e.message.section(QLatin1Char(':'), 0, 0).trimmed();
    if (code == QLatin1String("EMAIL_EXISTS"))
        return authError("email-already-in-use", QStringLiteral("The email address is already in use by another account."));
    if (code == QLatin1String("EMAIL_NOT_FOUND") || code == QLatin1String("USER_NOT_FOUND"))
        return userNotFound();
    if (code == QLatin1String("INVALID_PASSWORD"))
        return wrongPassword();
    if (code == QLatin1String("INVALID_EMAIL"))
        return invalidEmail();
    if (code == QLatin1String("WEAK_PASSWORD"))
        return weakPassword();
    if (code == QLatin1String("MISSING_PASSWORD"))
        return missingPassword();
    if (code == QLatin1String("INVALID_LOGIN_CREDENTIALS"))
        return authError("invalid-credential",
                         QStringLiteral("The supplied auth credential is incorrect, malformed or has expired."));
    if (code == QLatin1String("USER_DISABLED"))
        return authError("user-disabled", QStringLiteral("The user account has been disabled by an administrator."));
    if (code == QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return authError("too-many-requests", QStringLiteral("We have blocked all requests from this device due to "
                                                             "unusual activity. Try again later."));
    if (code == QLatin1String("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"))
        return authError("requires-recent-login",
                         QStringLiteral("This operation is sensitive and requires recent authentication. Log in "
                                        "again before retrying this request."));
    if (code == QLatin1String("TOKEN_EXPIRED") || code == QLatin1String("INVALID_ID_TOKEN"))
        return authError("user-token-expired",
                         QStringLiteral("The user's credential is no longer valid. The user must sign in again."));
    // An empty or unlisted code ends here, so a caller gets an auth/ error for every refusal.
    return authError("internal-error", QStringLiteral("The account service refused the request."));
}

RestAuth::RestAuth(std::shared_ptr<RestClient> client, AuthOptions options, QObject* parent)
    : Auth(parent), m_client(std::move(client)), m_options(std::move(options))
{
    // The default in AuthOptions does not help when a caller passes an empty function, and calling
    // one would throw std::bad_function_call.
    if (!m_options.nowMs)
        m_options.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    loadSession();
}

RestAuth::~RestAuth() = default;

QString RestAuth::sessionFileFor(const QString& projectDir, const QString& projectId, const QString& session)
{
    // The session name becomes a file name, so a bad one is refused rather than altered. Dots and
    // slashes are not accepted, which keeps ".." and subfolders out of it.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!name.match(session).hasMatch())
        throw Error(QStringLiteral("core/invalid-settings"),
                    QStringLiteral("The session name must be 1 to 64 letters, digits, '-' or '_'."));
    // The project ID is adapted instead of refused: project "a:b" with session "main" ends in
    // cloud-sessions/a_b/main.json.
    QString project = projectId;
    project.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QDir(projectDir).filePath(QStringLiteral("cloud-sessions/%1/%2.json").arg(project, session));
}

// ---- the session file --------------------------------------------------------

void RestAuth::loadSession()
{
    QFile f(m_options.sessionFile);
    // With no path or no readable file the object simply starts signed out; nothing is thrown from
    // the constructor.
    if (m_options.sessionFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    // Malformed JSON gives a null document and so an empty object, which the check on uid and
    // refresh token below turns into "signed out".
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const QString uid = o.value(QStringLiteral("uid")).toString();
    const QString refresh = o.value(QStringLiteral("refreshToken")).toString();
    if (uid.isEmpty() || refresh.isEmpty())
        return;
    // Assigned directly rather than through setUser(), so loading neither rewrites the file nor
    // emits authStateChanged.
    m_user = AuthUser{uid, o.value(QStringLiteral("email")).toString()};
    m_tokens = Tokens{QString(), refresh, 0}; // the ID token is fetched on first use
}

// Brings the file in line with m_user: written when there is an account, removed when there is
// none. It throws on failure, and signOut() relies on that to undo its change. With an empty path
// the session lives in memory only.
void RestAuth::saveSession()
{
    if (m_options.sessionFile.isEmpty())
        return;
    const QFileInfo info(m_options.sessionFile);
    QDir().mkpath(info.absolutePath());
    // The owner needs the execute bit to open files inside a folder.
    QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!m_user) {
        // A session left behind would sign the account in again at the next start.
        if (info.exists() && !QFile::remove(m_options.sessionFile))
            throw authError("internal-error", QStringLiteral("The session could not be removed."));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves the previous session readable.
    QSaveFile f(m_options.sessionFile);
    // The ID token and its expiry are left out, since the refresh token is enough to fetch a new
    // one after a restart.
    const QJsonObject o{{QStringLiteral("uid"), m_user->uid},
                        {QStringLiteral("email"), m_user->email},
                        {QStringLiteral("refreshToken"), m_tokens.refreshToken}};
    if (!f.open(QIODevice::WriteOnly))
        throw authError("internal-error", QStringLiteral("The session could not be saved."));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // before a byte is written
    if (f.write(QJsonDocument(o).toJson()) < 0 || !f.commit())
        throw authError("internal-error", QStringLiteral("The session could not be saved."));
}

// Memory changes before the file does. If saveSession() throws, the new state stays in memory and
// no signal is queued, so a caller that must not leave it so has to restore it, as signOut() does.
void RestAuth::setUser(std::optional<AuthUser> user, Tokens tokens)
{
    // Must be read before the move below overwrites m_user.
    const bool changed = user != m_user;
    m_user = std::move(user);
    // Without an account the tokens are always dropped, whatever the caller passed.
    m_tokens = m_user ? std::move(tokens) : Tokens{};
    saveSession();
    // Signing in again as the same account, as reauthenticateWithCredential() and updatePassword()
    // do, changes only tokens and stays silent. The signal is queued, so listeners run from the
    // event loop and not in the middle of the calling operation.
    if (changed || !m_user)
        QMetaObject::invokeMethod(this, &Auth::authStateChanged, Qt::QueuedConnection);
}

// ---- calls -----------------------------------------------------------------

QCoro::Task<velnor::http::Response> RestAuth::call(QString method, QByteArray body)
{
    // Posts to one account method; "signUp" gives a URL ending in /accounts:signUp. An answer with
    // an error status is returned as it is, and the callers test for 200.
    Call c;
    c.request.method = "POST";
    c.request.url = QUrl(m_options.identityToolkit + QStringLiteral("/accounts:") + method);
    c.request.headers = {{"Content-Type", "application/json"}};
    c.request.body = body;
    // The copied pointer keeps the client alive while the request runs, even if this object is
    // destroyed. No member is touched after the co_await.
    auto client = m_client;
    try {
        // Awaited inside the try so that a NoAnswer thrown during the wait is caught here.
        co_return co_await client->send(c);
    } catch (const NoAnswer&) {
        throw networkFailed();
    }
}

// Takes over the account from a successful answer. All three required members are checked before
// setUser(), so an incomplete answer leaves the current session as it was. `email` is used only
// when the answer holds none.
void RestAuth::signedIn(const velnor::http::Response& answer, const QString& email)
{
    const json::Node root = parseOrEmpty(answer.body);
    const QString uid = textMember(root, "localId");
    const QString idToken = textMember(root, "idToken");
    const QString refresh = textMember(root, "refreshToken");
    if (uid.isEmpty() || idToken.isEmpty() || refresh.isEmpty())
        throw authError("internal-error", QStringLiteral("The account service sent an incomplete answer."));
    // Missing, unreadable or non-positive lifetimes count as 3600 s. With "1800" and a clock at
    // 10,000 ms the expiry is 1,810,000.
    const qint64 seconds = textMember(root, "expiresIn").toLongLong();
    const QString stored = textMember(root, "email");
    // `email` may refer into m_user. It is copied into the new AuthUser before setUser() replaces
    // m_user.
    setUser(AuthUser{uid, stored.isEmpty() ? email : stored},
            Tokens{idToken, refresh, m_options.nowMs() + (seconds > 0 ? seconds : 3600) * 1000});
}

QCoro::Task<UserCredential> RestAuth::createUserWithEmailAndPassword(QString email, QString password)
{
    // Becomes null when the object is destroyed during a co_await, which is how the resumed
    // coroutine knows not to touch its members.
    QPointer<RestAuth> self(this);
    checkEmail(email);
    checkNewPassword(password);
    const QByteArray body = jsonBody({{"email", email}, {"password", password}}, true);
    const velnor::http::Response answer = co_await call(QStringLiteral("signUp"), body);
    if (!self)
        throw authError("internal-error", QStringLiteral("The authentication client was closed."));
    if (answer.status != 200)
        throw authFailure(answer.body);
    signedIn(answer, email);
    // signedIn() has either set m_user or thrown, and nothing suspends in between, so the
    // dereference holds.
    co_return UserCredential{*m_user};
}

QCoro::Task<UserCredential> RestAuth::signInWithEmailAndPassword(QString email, QString password)
{
    QPointer<RestAuth> self(this);
    checkEmail(email);
    // No length check here: the six-character rule is for new passwords, and whether an existing
    // one is right is the service's decision.
    if (password.isEmpty())
        throw missingPassword();
    const QByteArray body = jsonBody({{"email", email}, {"password", password}}, true);
    const velnor::http::Response answer = co_await call(QStringLiteral("signInWithPassword"), body);
    if (!self)
        throw authError("internal-error", QStringLiteral("The authentication client was closed."));
    if (answer.status != 200)
        throw authFailure(answer.body);
    signedIn(answer, email);
    co_return UserCredential{*m_user};
}

// Works locally without a request, and does nothing when no account is signed in.
QCoro::Task<> RestAuth::signOut()
{
    if (m_user) {
        // When the session cannot be removed the account stays signed in, here
        // as at the next start, and the caller learns why.
        const std::optional<AuthUser> user = m_user;
        // Copied beforehand because setUser() clears both members before saveSession() can fail.
        const Tokens tokens = m_tokens;
        try {
            setUser(std::nullopt, {});
        } catch (...) {
            m_user = user;
            m_tokens = tokens;
            throw;
        }
    }
    co_return;
}

// Needs no QPointer, unlike its neighbours, because no member is used after the wait. It works
// without a signed-in account.
QCoro::Task<> RestAuth::sendPasswordResetEmail(QString email)
{
    checkEmail(email);
    const QByteArray body = jsonBody({{"requestType", QStringLiteral("PASSWORD_RESET")}, {"email", email}}, false);
    const velnor::http::Response answer = co_await call(QStringLiteral("sendOobCode"), body);
    if (answer.status != 200)
        throw authFailure(answer.body);
}

// Proves the password by signing in again through the same service method as
// signInWithEmailAndPassword(). Success also replaces the tokens with new ones.
QCoro::Task<> RestAuth::reauthenticateWithCredential(EmailAuthCredential credential)
{
    QPointer<RestAuth> self(this);
    if (!m_user)
        throw noCurrentUser();
    checkEmail(credential.email);
    if (credential.password.isEmpty())
        throw missingPassword();
    const QByteArray body = jsonBody({{"email", credential.email}, {"password", credential.password}}, true);
    const velnor::http::Response answer = co_await call(QStringLiteral("signInWithPassword"), body);
    if (!self)
        throw authError("internal-error", QStringLiteral("The authentication client was closed."));
    if (answer.status != 200)
        throw authFailure(answer.body);
    const json::Node root = parseOrEmpty(answer.body);
    // Compared before signedIn(), which would otherwise switch the session to whichever account
    // the credentials belong to. m_user is tested again because a sign-out may have happened
    // during the wait.
    if (!m_user || textMember(root, "localId") != m_user->uid)
        throw authError("user-mismatch",
                        QStringLiteral("The supplied credentials do not correspond to the previously signed in user."));
    signedIn(answer, m_user->email);
}

// Waits twice, for a token and for the update itself, and checks the state after each. The body
// asks for new tokens because signedIn() requires them in the answer.
QCoro::Task<> RestAuth::updatePassword(QString newPassword)
{
    QPointer<RestAuth> self(this);
    if (!m_user)
        throw noCurrentUser();
    checkNewPassword(newPassword);
    const QString token = co_await freshIdToken(false);
    // A refused refresh signs out without throwing, so an empty m_user here can also mean that the
    // session has ended. `self` comes first so that m_user is not read from a destroyed object.
    if (!self || !m_user)
        throw noCurrentUser();
    const QByteArray body = jsonBody({{"idToken", token}, {"password", newPassword}}, true);
    const velnor::http::Response answer = co_await call(QStringLiteral("update"), body);
    if (!self || !m_user)
        throw noCurrentUser();
    if (answer.status != 200)
        throw authFailure(answer.body);
    signedIn(answer, m_user->email);
}

QCoro::Task<> RestAuth::deleteUser()
{
    QPointer<RestAuth> self(this);
    if (!m_user)
        throw noCurrentUser();
    const QString token = co_await freshIdToken(false);
    if (!self || !m_user)
        throw noCurrentUser();
    const QByteArray body = jsonBody({{"idToken", token}}, false);
    const velnor::http::Response answer = co_await call(QStringLiteral("delete"), body);
    // The request has already been answered and there is no session left in memory to clear, so
    // this ends quietly.
    if (!self)
        co_return;
    if (answer.status != 200)
        throw authFailure(answer.body);
    // Also removes the session file, so the deleted account is not loaded at the next start.
    setUser(std::nullopt, {});
}

// ---- tokens ----------------------------------------------------------------

QCoro::Task<> RestAuth::refreshNow()
{
    // Renews m_tokens in place and returns nothing. freshIdToken() is its caller and keeps two
    // from running at once through m_refreshing.
    QPointer<RestAuth> self(this);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), m_tokens.refreshToken);
    Call c;
    c.request.method = "POST";
    c.request.url = QUrl(m_options.secureToken);
    c.request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    c.request.body = form.toString(QUrl::FullyEncoded).toUtf8();
    // Remembered so that the answer is not applied to another account that signed in during the
    // wait.
    const QString uid = m_user ? m_user->uid : QString();
    auto client = m_client;
    velnor::http::Response answer;
    try {
        answer = co_await client->send(c);
    } catch (const NoAnswer&) {
        throw networkFailed();
    }
    if (!self || !m_user || m_user->uid != uid)
        co_return; // signed out (or in as someone else) meanwhile
    if (answer.status != 200) {
        // Only these statuses end the session. Another one, such as 503, throws below and keeps
        // the account and its refresh token for a later try.
        if (answer.status == 400 || answer.status == 401 || answer.status == 403) {
            setUser(std::nullopt, {}); // refused: the account's session is over
            co_return;
        }
        throw authFailure(answer.body);
    }
    const json::Node root = parseOrEmpty(answer.body);
    // The token service names its members with underscores, unlike the "idToken" and "expiresIn"
    // that signedIn() reads.
    const QString idToken = textMember(root, "id_token");
    const QString refresh = textMember(root, "refresh_token");
    if (idToken.isEmpty())
        throw authError("internal-error", QStringLiteral("The token service sent an incomplete answer."));
    const qint64 seconds = textMember(root, "expires_in").toLongLong();
    m_tokens.idToken = idToken;
    // The file is rewritten only when the refresh token changed, as that is the only stored value
    // a refresh can alter. An answer without one keeps the current token.
    if (!refresh.isEmpty() && refresh != m_tokens.refreshToken) {
        m_tokens.refreshToken = refresh;
        saveSession();
    }
    m_tokens.expiresAtMs = m_options.nowMs() + (seconds > 0 ? seconds : 3600) * 1000;
}

// Gives a usable ID token, or an empty string when no account is signed in. `force` skips the
// expiry test, but a refresh already under way is still joined rather than repeated.
QCoro::Task<QString> RestAuth::freshIdToken(bool force)
{
    QPointer<RestAuth> self(this);
    if (!m_user)
        co_return QString();
    // After loadSession() the ID token is empty and the expiry 0, so the first request refreshes.
    const bool due = m_tokens.idToken.isEmpty() || m_options.nowMs() >= m_tokens.expiresAtMs - kRefreshMarginMs;
    if (!force && !due)
        co_return QString(m_tokens.idToken); // a copy: co_return moves from what it is given
    if (m_refreshing) {
        // One refresh at a time: wait for the one under way and take its outcome.
        co_await qCoro(this, &RestAuth::tokenRefreshDone);
        // The refresh waited for may have signed the account out, or the object may be gone.
        if (!self || !m_user)
            co_return QString();
        co_return QString(m_tokens.idToken);
    }
    // Set before the first suspension, so a call arriving during the wait takes the branch above.
    m_refreshing = true;
    std::exception_ptr failure;
    try {
        co_await refreshNow();
    } catch (...) {
        // Kept for later so that the flag is cleared and the waiters are woken on failure too;
        // otherwise later callers that need a refresh would wait for a signal that never comes.
        failure = std::current_exception();
    }
    if (!self)
        co_return QString();
    // Cleared before the signal, so that a resumed caller asking for another refresh can start one
    // instead of waiting again.
    m_refreshing = false;
    Q_EMIT tokenRefreshDone();
    if (failure)
        std::rethrow_exception(failure);
    // Empty when refreshNow() ended the session, which it does without throwing.
    co_return m_user ? m_tokens.idToken : QString();
}

// Without a token the result is wholly empty, not a bare "Bearer " prefix, so callers can test for
// it. Token "abc" gives "Bearer abc".
QCoro::Task<QByteArray> RestAuth::authorization(bool refresh)
{
    const QString token = co_await freshIdToken(refresh);
    co_return token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8();
}

// Shares the token and any running refresh with authorization(); only the prefix differs.
QCoro::Task<QByteArray> RestAuth::idToken(bool refresh)
{
    const QString token = co_await freshIdToken(refresh);
    co_return token.isEmpty() ? QByteArray() : "Firebase " + token.toUtf8();
}

} // namespace cloud::rest
