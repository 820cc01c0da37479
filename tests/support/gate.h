#pragma once
// What the gates in front of the default app's services share: while a gate
// is closed, every call that passes it waits; opening it lets them through in
// order. A gate's own class wraps the service and calls waitWhileClosed().
#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

namespace testing_support {

class Gate : public QObject {
    Q_OBJECT
public:
    void close() { m_closed = true; }
    void open();
    // Calls waiting at the gate now.
    int waiting() const { return m_waiting; }
    // Calls that reached the service, by kind.
    QStringList passed() const { return m_passed; }

Q_SIGNALS:
    void opened();

protected:
    // Waits while the gate is closed; false when the gate went meanwhile.
    QCoro::Task<bool> waitWhileClosed();
    // A call of `kind` reaches the service.
    void record(const QString& kind) { m_passed.append(kind); }

private:
    bool m_closed = false;
    int m_waiting = 0;
    QStringList m_passed;
};

} // namespace testing_support
