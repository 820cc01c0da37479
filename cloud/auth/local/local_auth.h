#pragma once
// Accounts of a local project: kept in the project's database with argon2id
// password hashes (libsodium); the signed-in account of this client is kept
// in <project>/sessions/<session>.json so it survives a restart; password
// reset mails are written to <project>/outbox/.
#include "cloud/auth/auth.h"

#include <memory>

namespace cloud::local {

class Database;

class LocalAuth : public Auth {
    Q_OBJECT
public:
    // `session` names this client's session file (two clients of one project
    // can be signed in as different users).
    LocalAuth(const QString& projectDir, const QString& session = QStringLiteral("default"),
              QObject* parent = nullptr);
    ~LocalAuth() override;

    std::optional<AuthUser> currentUser() const override { return m_user; }

    QCoro::Task<UserCredential> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<UserCredential> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<> sendPasswordResetEmail(QString email) override;
    QCoro::Task<> reauthenticateWithCredential(EmailAuthCredential credential) override;
    QCoro::Task<> updatePassword(QString newPassword) override;
    QCoro::Task<> deleteUser() override;

    QString outboxDir() const;

    // The back office's import of an account under a chosen uid; checks the
    // e-mail and the password as sign-up does and signs nobody in. Throws
    // Error("auth/uid-already-exists" or "auth/email-already-in-use").
    void importAccount(const QString& uid, const QString& email, const QString& password);
    // Whether an account holds this uid or this e-mail (case-insensitively).
    bool hasAccount(const QString& uid, const QString& email);

private:
    struct Account {
        QString uid;
        QString email;
        QString passwordHash;
    };
    std::optional<Account> findByEmail(const QString& email);
    std::optional<Account> findByUid(const QString& uid);
    void setUser(std::optional<AuthUser> user);
    void saveSession();
    void loadSession();
    QString sessionFile() const;

    QString m_projectDir;
    QString m_session;
    std::unique_ptr<Database> m_db;
    std::optional<AuthUser> m_user;
};

} // namespace cloud::local
