#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <type_traits>
#include <variant>

namespace vorlen::test {

// Runs a task to completion on a nested event loop and rethrows its failure.
// QCoro::waitFor alone hangs when the task throws, hence the catching wrapper.
template <typename T> T runTask(QCoro::Task<T> task)
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using Outcome = std::variant<Value, std::exception_ptr>;
    auto wrapper = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                co_return Outcome{std::monostate{}};
            } else {
                co_return Outcome{co_await std::move(inner)};
            }
        } catch (...) {
            co_return Outcome{std::current_exception()};
        }
    };
    Outcome outcome = QCoro::waitFor(wrapper(std::move(task)));
    if (auto* error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    if constexpr (!std::is_void_v<T>)
        return std::move(std::get<Value>(outcome));
}

} // namespace vorlen::test
