#pragma once
// A gate in front of the default app's account service, as StoreGate is in
// front of its store: while it is closed, every call that waits on the service
// (sign-in, account creation, sign-out, reset mail, ...) waits at it; opening
// it lets them through in order. Both gates can be used together.
#include "gate.h"

#include "cloud/app.h"

#include <memory>

namespace testing_support {

// passed() names the calls "sign-in", "sign-up", "sign-out", "reset",
// "reauthenticate", "password" and "delete".
class AuthGate : public Gate {
    Q_OBJECT
public:
    // Wraps the current default app's account service and makes the wrapped
    // app the default; the previous app comes back when the gate goes.
    AuthGate();
    ~AuthGate() override;

    // Waits while the gate is closed (the gated service calls it).
    QCoro::Task<> pass(QString kind);

private:
    std::shared_ptr<cloud::App> m_previous;
};

} // namespace testing_support
