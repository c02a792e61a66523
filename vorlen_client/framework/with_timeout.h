#pragma once

#include "vorlen_client/framework/owned_task.h"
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
    auto state = std::make_shared<detail::PendingResult<T>>();
    detail::settleInto(state, std::move(task));
    if (!state->done)
        co_await qCoro(&state->gate, &SignalGate::opened, limit);
    if (!state->done)
        co_return std::nullopt;
    if (state->failure)
        std::rethrow_exception(state->failure);
    co_return std::move(state->value);
}

} // namespace vorlen
