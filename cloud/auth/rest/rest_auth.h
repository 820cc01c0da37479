#pragma once
// Accounts of the cloud back end over the account service's REST API
// (accounts:signUp, :signInWithPassword, :sendOobCode, :update, :delete) and
// the token service (ID tokens refreshed five minutes before they expire,
// one refresh shared by every caller waiting for it; a refused refresh signs
// out). The signed-in account (uid, e-mail, refresh token) is kept in an
// owner-only file per cloud project and session:
// <project folder>/cloud-sessions/<projectId>/<session>.json.
// The same checks as the local back end run before anything is sent, and
// the service's refusals give the local back end's codes and texts.
#include "cloud/auth/auth.h"
#include "cloud/rest/rest_client.h"

#include <QDateTime>

namespace cloud::rest {

struct AuthOptions {
    QString identityToolkit; // ".../v1"
    QString secureToken;     // ".../v1/token"
    QString sessionFile;     // where the signed-in account is kept
    std::function<qint64()> nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

class RestAuth : public Auth, public Authorizer {
    Q_OBJECT
public:
    RestAuth(std::shared_ptr<RestClient> client, AuthOptions options, QObject* parent = nullptr);
    ~RestAuth() override;

    static QString sessionFileFor(const QString& projectDir, const QString& projectId, const QString& session);

    std::optional<AuthUser> currentUser() const override { return m_user; }

    QCoro::Task<UserCredential> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<UserCredential> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<> sendPasswordResetEmail(QString email) override;
    QCoro::Task<> reauthenticateWithCredential(EmailAuthCredential credential) override;
    QCoro::Task<> updatePassword(QString newPassword) override;
    QCoro::Task<> deleteUser() override;

    // "Bearer <ID token>" of the signed-in account ("" when none), refreshed
    // when it is within five minutes of expiry or when `refresh` is set.
    QCoro::Task<QByteArray> authorization(bool refresh) override;
    // "Firebase <ID token>" for the file service.
    QCoro::Task<QByteArray> idToken(bool refresh);

Q_SIGNALS:
    void tokenRefreshDone();

private:
    struct Tokens {
        QString idToken;
        QString refreshToken;
        qint64 expiresAtMs = 0;
    };
    QCoro::Task<velnor::http::Response> call(QString method, QByteArray body);
    QCoro::Task<QString> freshIdToken(bool force);
    QCoro::Task<> refreshNow();
    void signedIn(const velnor::http::Response& answer, const QString& email);
    void setUser(std::optional<AuthUser> user, Tokens tokens);
    void saveSession();
    void loadSession();

    std::shared_ptr<RestClient> m_client;
    AuthOptions m_options;
    std::optional<AuthUser> m_user;
    Tokens m_tokens;
    bool m_refreshing = false;
};

// The failure for an account service refusal ("EMAIL_EXISTS", "WEAK_PASSWORD : ...").
Error authFailure(const QByteArray& answerBody);

} // namespace cloud::rest
