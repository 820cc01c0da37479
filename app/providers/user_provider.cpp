/*
 * Keeps a creation-ordered list of living providers, whose last entry current() returns, and
 * announces changed after a user record read succeeds.
 */
#include "providers/user_provider.h"

#include <QList>
#include <QPointer>

namespace {
QList<QPointer<UserProvider>>& providers()
{
    static QList<QPointer<UserProvider>> list;
    return list;
}
} // namespace

UserProvider::UserProvider(QObject* parent)
    : UserProvider(AuthMethods(), parent)
{
}

UserProvider::UserProvider(AuthMethods auth, QObject* parent)
    : QObject(parent)
    , m_authMethods(std::move(auth))
{
    providers().append(this);
}

UserProvider::~UserProvider()
{
    providers().removeAll(this);
}

UserProvider* UserProvider::current()
{
    auto& list = providers();
    list.removeAll(nullptr);
    return list.isEmpty() ? nullptr : list.last().data();
}

QCoro::Task<> UserProvider::refreshUser()
{
    QPointer<UserProvider> self(this);
    // The copy lives in the coroutine frame, so the read can finish even if the provider is
    // destroyed meanwhile.
    const AuthMethods auth = m_authMethods;
    co_await auth.getUserDetails();
    if (self)
        Q_EMIT self->changed();
}
