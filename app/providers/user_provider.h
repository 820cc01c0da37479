#pragma once
// The user notifier above the root view. It keeps no record of its own:
// refreshUser() reads the signed-in user's record (failing like
// AuthMethods::getUserDetails) and tells the listeners.
#include "resources/auth_methods.h"

#include <QObject>

class UserProvider : public QObject {
    Q_OBJECT
public:
    explicit UserProvider(QObject* parent = nullptr);
    UserProvider(AuthMethods auth, QObject* parent = nullptr);
    ~UserProvider() override;

    // The provider nearest to the root view's content (the last one created
    // that still exists), or nullptr.
    static UserProvider* current();

    QCoro::Task<> refreshUser();

Q_SIGNALS:
    void changed();

private:
    AuthMethods m_authMethods;
};
