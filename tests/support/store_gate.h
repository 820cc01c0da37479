#pragma once
// A gate in front of the default app's document store: while it is closed,
// every read and write waits at it; opening it lets them through in order.
// Tests hold a page's request with it, leave the page, then open it.
#include "gate.h"

#include "cloud/app.h"

#include <memory>
#include <optional>

namespace testing_support {

// passed() names the operations "read", "query", "count" and "write".
class StoreGate : public Gate {
    Q_OBJECT
public:
    // Wraps the current default app's store and makes the wrapped app the
    // default; the previous app comes back when the gate goes.
    StoreGate();
    ~StoreGate() override;

    // While set, every operation fails with this error once through the gate
    // (it does not reach the store); nullopt lets them through again.
    void failWith(std::optional<cloud::Error> failure) { m_failure = std::move(failure); }
    // Waits while the gate is closed (the gated store calls it).
    QCoro::Task<> pass(QString kind);

private:
    std::shared_ptr<cloud::App> m_previous;
    std::optional<cloud::Error> m_failure;
};

} // namespace testing_support
