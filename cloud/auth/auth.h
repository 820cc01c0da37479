#pragma once
// The authentication client: accounts with an e-mail address and a password.
// Failures are cloud::Error with codes such as "auth/wrong-password",
// "auth/user-not-found", "auth/email-already-in-use", "auth/invalid-email",
// "auth/weak-password", "auth/no-current-user", "auth/user-mismatch".
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace cloud {

struct AuthUser {
    QString uid;
    QString email;
    friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

struct UserCredential {
    AuthUser user;
};

// An e-mail credential for re-authentication.
struct EmailAuthCredential {
    QString email;
    QString password;
};

class EmailAuthProvider {
public:
    static EmailAuthCredential credential(QString email, QString password)
    {
        return {std::move(email), std::move(password)};
    }
};

class Auth : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Auth() override = default;

    // The signed-in account, if any.
    virtual std::optional<AuthUser> currentUser() const = 0;

    // Creates the account and signs it in.
    virtual QCoro::Task<UserCredential> createUserWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<UserCredential> signInWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<> signOut() = 0;
    virtual QCoro::Task<> sendPasswordResetEmail(QString email) = 0;
    // For the signed-in account: checks the credential again.
    virtual QCoro::Task<> reauthenticateWithCredential(EmailAuthCredential credential) = 0;
    virtual QCoro::Task<> updatePassword(QString newPassword) = 0;
    // Removes the signed-in account and signs out.
    virtual QCoro::Task<> deleteUser() = 0;

Q_SIGNALS:
    // Emitted after every sign-in and sign-out (currentUser() tells the new state).
    void authStateChanged();
};

} // namespace cloud
