#pragma once
// Runs a task to completion in a nested event loop and gives its result, or
// rethrows its failure (QCoro::waitFor loses failures). For command-line
// tools and tests; the program itself co_awaits.
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace cloud {

namespace detail {
template <typename T>
QCoro::Task<> captureOutcome(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& failure)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
}

inline QCoro::Task<> captureOutcome(QCoro::Task<> task, std::exception_ptr& failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
}
} // namespace detail

template <typename T>
T blockingWait(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureOutcome(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        QCoro::waitFor(detail::captureOutcome(std::move(task), result, failure));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

} // namespace cloud
