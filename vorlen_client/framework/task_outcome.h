#pragma once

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
