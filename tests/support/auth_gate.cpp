/*
 * Replaces the default app with one whose account service waits at a gate before it forwards a
 * call. A call such as sign-in enters GatedAuth, passes through passGate() to AuthGate::pass(), is
 * recorded there under its kind, and then reaches the wrapped service. The gated service holds the
 * gate weakly, so it may outlive it.
 */
#include "auth_gate.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace testing_support {
namespace {

class GatedAuth : public cloud::Auth {
public:
    GatedAuth(std::shared_ptr<cloud::Auth> inner, AuthGate* gate) : m_inner(std::move(inner)), m_gate(gate)
    {
        // Listeners connect to the gated service, so the wrapped one's state changes are passed on
        // to them.
        connect(m_inner.get(), &cloud::Auth::authStateChanged, this, &cloud::Auth::authStateChanged);
    }

    // Answers at once, even while the gate is closed.
    std::optional<cloud::AuthUser> currentUser() const override { return m_inner->currentUser(); }

    QCoro::Task<cloud::UserCredential> createUserWithEmailAndPassword(QString email, QString password) override
    {
        // The copy keeps the wrapped service alive across the wait; this object may be gone when
        // the call resumes, so no member is read after it. The methods below do the same.
        auto inner = m_inner;
        co_await passGate(QStringLiteral("sign-up"));
        co_return co_await inner->createUserWithEmailAndPassword(std::move(email), std::move(password));
    }
    QCoro::Task<cloud::UserCredential> signInWithEmailAndPassword(QString email, QString password) override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("sign-in"));
        co_return co_await inner->signInWithEmailAndPassword(std::move(email), std::move(password));
    }
    QCoro::Task<> signOut() override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("sign-out"));
        co_await inner->signOut();
    }
    QCoro::Task<> sendPasswordResetEmail(QString email) override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("reset"));
        co_await inner->sendPasswordResetEmail(std::move(email));
    }
    QCoro::Task<> reauthenticateWithCredential(cloud::EmailAuthCredential credential) override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("reauthenticate"));
        co_await inner->reauthenticateWithCredential(std::move(credential));
    }
    QCoro::Task<> updatePassword(QString newPassword) override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("password"));
        co_await inner->updatePassword(std::move(newPassword));
    }
    QCoro::Task<> deleteUser() override
    {
        auto inner = m_inner;
        co_await passGate(QStringLiteral("delete"));
        co_await inner->deleteUser();
    }

private:
    QCoro::Task<> passGate(QString kind)
    {
        // With the gate gone, the call goes straight on to the service.
        QPointer<AuthGate> gate(m_gate);
        if (gate)
            co_await gate->pass(std::move(kind));
    }

    std::shared_ptr<cloud::Auth> m_inner;
    QPointer<AuthGate> m_gate;
};

} // namespace

AuthGate::AuthGate() : m_previous(cloud::defaultApp())
{
    // The account service alone is replaced; store and file storage are shared with the previous
    // app, so a gate already in front of the store stays in effect.
    auto gated = std::make_shared<GatedAuth>(m_previous->auth(), this);
    cloud::setDefaultApp(
        std::make_shared<cloud::App>(m_previous->settings(), m_previous->firestore(), gated, m_previous->storage()));
}

AuthGate::~AuthGate()
{
    // Releases waiting calls before the previous app returns. Nested gates must go in reverse
    // order, or a later one would restore an app already replaced.
    open();
    cloud::setDefaultApp(m_previous);
}

QCoro::Task<> AuthGate::pass(QString kind)
{
    QCoro::Task<bool> waiting = waitWhileClosed();
    if (co_await std::move(waiting))
        record(kind);
}

} // namespace testing_support
