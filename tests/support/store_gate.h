#pragma once
// A gate in front of the default app's document store: while it is closed,
// every read and write waits at it; opening it lets them through in order.
// Tests hold a page's request with it, leave the page, then open it.
#include "cloud/app.h"

#include <QObject>

#include <memory>
#include <optional>

namespace testing_support {

class StoreGate : public QObject {
    Q_OBJECT
public:
    // Wraps the current default app's store and makes the wrapped app the
    // default; the previous app comes back when the gate goes.
    StoreGate();
    ~StoreGate() override;

    void close() { m_closed = true; }
    void open();
    // While set, every operation fails with this error once through the gate
    // (it does not reach the store); nullopt lets them through again.
    void failWith(std::optional<cloud::Error> failure) { m_failure = std::move(failure); }
    // Operations waiting at the gate now.
    int waiting() const { return m_waiting; }
    // Operations that reached the store, by kind ("read", "query", "count", "write").
    QStringList passed() const { return m_passed; }

    // Waits while the gate is closed (the gated store calls it).
    QCoro::Task<> pass(QString kind);

Q_SIGNALS:
    void opened();

private:
    std::shared_ptr<cloud::App> m_previous;
    bool m_closed = false;
    int m_waiting = 0;
    QStringList m_passed;
    std::optional<cloud::Error> m_failure;
};

} // namespace testing_support
