#pragma once

#include "vorlen_client/framework/signal_gate.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace vorlen {

// Waits for a task at most `limit`: its value, its failure rethrown, or none when the time
// ran out. A task that outlives the limit runs to its end unobserved.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    struct State
    {
        SignalGate gate;
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    [](std::shared_ptr<State> shared, QCoro::Task<T> inner) -> QCoro::Task<void> {
        try {
            shared->value = co_await std::move(inner);
        } catch (...) {
            shared->error = std::current_exception();
        }
        shared->done = true;
        shared->gate.open();
    }(state, std::move(task));
    if (!state->done)
        co_await qCoro(&state->gate, &SignalGate::opened, limit);
    if (!state->done)
        co_return std::nullopt;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(state->value);
}

} // namespace vorlen
