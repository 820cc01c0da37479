/*
 * Runs an asynchronous step and, if it throws a std::exception, logs the failure and runs the step
 * a second time. `make` must therefore be callable twice.
 */
#pragma once
// retriedOnce of duel_store.h.
#include "common/log.h"
#include "common/spawn.h"

#include <exception>
#include <type_traits>

namespace duel {

namespace detail {
template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
} // namespace detail

template <typename Make>
auto retriedOnce(QString what, Make make) -> decltype(make())
{
    using T = typename detail::TaskValue<decltype(make())>::type;
    // C++ forbids co_await inside a catch handler, so the handler just sets this flag and the
    // second attempt runs after it.
    bool failed = false;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await make();
            co_return;
        } else {
            co_return co_await make();
        }
    } catch (const std::exception&) {
        velnor::logLine(what + QStringLiteral(": ") + velnor::currentExceptionText());
        failed = true;
    }
    // Not guarded: a second failure goes to the caller.
    if (failed) {
        if constexpr (std::is_void_v<T>)
            co_await make();
        else
            co_return co_await make();
    }
    if constexpr (!std::is_void_v<T>)
        throw std::logic_error("unreachable");
}

} // namespace duel
