#pragma once

// Flows bound to an owner. The three ways to run one:
//
//   // A screen's flow: its waits end it quietly once the screen is gone.
//   runOwned(this, saveFlow(), showInMessageBar(container));
//   QCoro::Task<void> Screen::saveFlow() {
//       const Meeting saved = co_await whileAlive(this, api.updateMeeting(id, name));
//       m_title = saved.title;                // runs only while `this` lives
//   }
//
//   // Work that must land even if the owner goes (a change on the server, a file closed);
//   // only what it reports needs the owner:
//   co_await finishThenReport(this, api.deleteMeetingCue(id, cueId), [this] { dropCue(cueId); });
//
//   // A flow that a newer one supersedes (loading what the screen shows now):
//   m_loads.run([this](QObject* scope) { return loadFlow(scope, meetingId); });
//   // ...where loadFlow waits through whileAlive(scope, ...); see LatestFlowRunner.

#include "vorlen_client/framework/failure_text.h"
#include "vorlen_client/framework/signal_gate.h"

#include <QCoroTask>
#include <QPointer>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace vorlen {

// Raised at a wait of a flow whose owner was destroyed meanwhile, so that nothing after the
// wait runs. Not a std::exception: handlers of failures never mistake it for one.
struct OwnerGone
{};

namespace detail {

template <typename T> struct PendingResult
{
    SignalGate gate;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr failure;
    bool done = false;
    bool ownerGone = false;
};

// Resumes inside the gate's signal, not on a later turn of the event loop: a flow whose dialog
// answers while its owner is being destroyed (and is still whole) ends before the owner does.
class GateOpened
{
public:
    explicit GateOpened(SignalGate& gate) : m_gate(gate) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_connection = QObject::connect(&m_gate, &SignalGate::opened, &m_gate, [this, handle] {
            QObject::disconnect(m_connection);
            handle.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    SignalGate& m_gate;
    QMetaObject::Connection m_connection;
};

template <typename T>
QCoro::Task<void> settleInto(std::shared_ptr<PendingResult<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = true;
        } else {
            state->value = co_await std::move(task);
        }
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->done = true;
    state->gate.open();
}

} // namespace detail

// Waits for `task` on behalf of `owner`: its value or its failure, or OwnerGone as soon as the
// owner is destroyed, also when the task would never end (a dialog that went with its owner).
// The task itself runs on unobserved; it must not touch the owner.
template <typename T> QCoro::Task<T> whileAlive(const QObject* owner, QCoro::Task<T> task)
{
    QPointer<QObject> alive(const_cast<QObject*>(owner));
    auto state = std::make_shared<detail::PendingResult<T>>();
    detail::settleInto(state, std::move(task));
    if (!state->done && alive) {
        // A widget announces its end before its QPointers clear: the flag is what counts.
        const QMetaObject::Connection gone =
            QObject::connect(owner, &QObject::destroyed, &state->gate, [raw = state.get()] {
                raw->ownerGone = true;
                raw->gate.open();
            });
        co_await detail::GateOpened(state->gate);
        QObject::disconnect(gone);
    }
    if (!alive || state->ownerGone)
        throw OwnerGone{};
    if (state->failure)
        std::rethrow_exception(state->failure);
    if constexpr (!std::is_void_v<T>) {
        T value = std::move(*state->value); // a copy: co_return moves from lvalues
        co_return value;
    }
}

// True when a flow ended only because its owner (or its scope) went away.
bool isOwnerGone(const std::exception_ptr& failure);

// Waits until `gate` opens, resuming inside its signal. The gate must outlive the wait.
inline QCoro::Task<void> gateOpened(SignalGate& gate)
{
    co_await detail::GateOpened(gate);
}

// Runs `work` to its end whatever becomes of `owner` meanwhile, then hands its value to `report`
// only while the owner lives. The work's failure reaches the caller either way.
template <typename T, typename Report>
QCoro::Task<T> finishThenReport(const QObject* owner, QCoro::Task<T> work, Report report)
{
    QPointer<QObject> alive(const_cast<QObject*>(owner));
    T value = co_await std::move(work);
    if (alive)
        report(value);
    co_return value;
}

template <typename Report>
QCoro::Task<void> finishThenReport(const QObject* owner, QCoro::Task<void> work, Report report)
{
    QPointer<QObject> alive(const_cast<QObject*>(owner));
    co_await std::move(work);
    if (alive)
        report();
}

// Calls a callback that returns a task and keeps a copy of the callback (and of the arguments)
// until the task ends: a coroutine lambda's captures live in the callable, which must outlive
// the call even when its holder goes first.
template <typename Callback, typename... Args> QCoro::Task<void> callHeld(Callback callback, Args... args)
{
    co_await callback(args...);
}

// Starts a flow on behalf of `owner`: it ends quietly when the owner goes first, and any other
// failure reaches onFailure while the owner lives (dropped without a handler). The flow waits
// through whileAlive, so that its code never runs on a destroyed owner.
void runOwned(QObject* owner, QCoro::Task<void> task, FailureHandler onFailure = {});

} // namespace vorlen
