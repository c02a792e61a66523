#pragma once

#include "vorlen_client/framework/async_value.h"
#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/framework/provider_node.h"
#include "vorlen_client/framework/provider_scope.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>
#include <functional>

namespace vorlen {

// An asynchronously computed value. The first read of state() starts the computation.
// invalidate() marks the value stale: it refetches while keeping the previous value. A change
// of a watched provider recomputes from scratch (loading, no previous value). Only the newest
// computation's result is kept.
template <typename T> class AsyncProvider : public ProviderNode
{
public:
    using Compute = std::function<QCoro::Task<T>(ProviderScope)>;

    explicit AsyncProvider(Compute compute) : m_compute(std::move(compute)) {}

    const AsyncValue<T>& state()
    {
        if (!m_started)
            start(false, false);
        return m_state;
    }

    // Refetch on next read, keeping the previous value meanwhile. Refetches at once when started.
    void invalidate()
    {
        if (m_started)
            start(true, true);
    }

    // Waits for the current computation and returns its value or rethrows its failure.
    QCoro::Task<T> result()
    {
        QPointer<AsyncProvider> self(this);
        state();
        while (self && self->m_state.isLoading())
            co_await qCoro(static_cast<ProviderNode*>(self.data()), &ProviderNode::changed);
        if (!self)
            throw std::runtime_error("provider discarded");
        if (self->m_state.hasError())
            std::rethrow_exception(self->m_state.error);
        // A copy: QCoro's co_return moves from any non-const lvalue it is given.
        T value = *self->m_state.value;
        co_return value;
    }

private:
    void start(bool keepPrevious, bool notify)
    {
        m_started = true;
        const quint64 generation = ++m_generation;
        delete m_scopeContext;
        m_scopeContext = new QObject(this);
        m_state.status = AsyncValue<T>::Status::loading;
        if (!keepPrevious)
            m_state.value.reset();
        m_state.error = nullptr;
        m_state.errorText.clear();
        if (notify)
            emit changed();
        ProviderScope scope(m_scopeContext, [this] { start(false, true); });
        settle(QPointer<AsyncProvider>(this), generation, m_compute(scope));
    }

    static QCoro::Task<void> settle(QPointer<AsyncProvider> self, quint64 generation,
                                    QCoro::Task<T> computation)
    {
        try {
            T value = co_await std::move(computation);
            if (!self || self->m_generation != generation)
                co_return;
            self->m_state.status = AsyncValue<T>::Status::data;
            self->m_state.value = std::move(value);
        } catch (...) {
            if (!self || self->m_generation != generation)
                co_return;
            self->fail(std::current_exception());
        }
        emit self->changed();
    }

    void fail(std::exception_ptr error)
    {
        m_state.status = AsyncValue<T>::Status::error;
        m_state.value.reset();
        m_state.errorText = failureText(error);
        m_state.error = std::move(error);
    }

    Compute m_compute;
    AsyncValue<T> m_state;
    bool m_started = false;
    quint64 m_generation = 0;
    QObject* m_scopeContext = nullptr;
};

} // namespace vorlen
