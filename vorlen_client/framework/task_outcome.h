#pragma once

#include <exception>
#include <optional>
#include <qcorotask.h>

namespace vorlen {

// How a task ended, without letting its failure escape. Failures are caught here, in small
// coroutines of their own: GCC 12 mishandles co_await inside try blocks of longer coroutines.

template <typename T> QCoro::Task<bool> succeeded(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// How a task failed, if it did. (A task's value cannot be an exception_ptr itself: QCoro keeps
// its own failure in the same variant.)
struct TaskFailure
{
    std::exception_ptr error;

    explicit operator bool() const { return bool(error); }
    void rethrowIfAny() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

// For flows that must clear a busy flag before a failure goes on to be reported.
template <typename T> QCoro::Task<TaskFailure> failureOf(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
        co_return TaskFailure{};
    } catch (...) {
        co_return TaskFailure{std::current_exception()};
    }
}

// The task's value, or none when it failed.
template <typename T> QCoro::Task<std::optional<T>> valueOrNone(QCoro::Task<T> task)
{
    try {
        std::optional<T> value = co_await std::move(task);
        co_return value;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace vorlen
