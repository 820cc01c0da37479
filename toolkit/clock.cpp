/*
 * Keeps one process-wide clock pointer, unowned; while it is null, system time is used.
 */
#include "toolkit/clock.h"

namespace toolkit {
namespace {
const Clock* g_clock = nullptr;
}

QDateTime now()
{
    return g_clock ? g_clock->now() : QDateTime::currentDateTime();
}

const Clock* activeClock()
{
    return g_clock;
}

void setClock(const Clock* clock)
{
    g_clock = clock;
}

} // namespace toolkit
