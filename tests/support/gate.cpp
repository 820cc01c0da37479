/*
 * Suspends callers while the gate is closed and counts those waiting.
 */
#include "gate.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace testing_support {

void Gate::open()
{
    m_closed = false;
    Q_EMIT opened();
}

QCoro::Task<bool> Gate::waitWhileClosed()
{
    QPointer<Gate> self(this);
    if (m_closed) {
        ++m_waiting;
        co_await qCoro(this, &Gate::opened);
        // A gate that is gone has no counter left to lower.
        if (!self)
            co_return false;
        --m_waiting;
    }
    co_return true;
}

} // namespace testing_support
