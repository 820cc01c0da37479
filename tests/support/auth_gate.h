#pragma once
// A gate in front of the default app's account service, as StoreGate is in
// front of its store: while it is closed, every call that waits on the service
// (sign-in, account creation, sign-out, reset mail, ...) waits at it; opening
// it lets them through in order. Both gates can be used together.
#include "cloud/app.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace testing_support {

class AuthGate : public QObject {
    Q_OBJECT
public:
    // Wraps the current default app's account service and makes the wrapped
    // app the default; the previous app comes back when the gate goes.
    AuthGate();
    ~AuthGate() override;

    void close() { m_closed = true; }
    void open();
    // Calls waiting at the gate now.
    int waiting() const { return m_waiting; }
    // Calls that reached the service, by kind ("sign-in", "sign-up", "sign-out",
    // "reset", "reauthenticate", "password", "delete").
    QStringList passed() const { return m_passed; }

    // Waits while the gate is closed (the gated service calls it).
    QCoro::Task<> pass(QString kind);

Q_SIGNALS:
    void opened();

private:
    std::shared_ptr<cloud::App> m_previous;
    bool m_closed = false;
    int m_waiting = 0;
    QStringList m_passed;
};

} // namespace testing_support
