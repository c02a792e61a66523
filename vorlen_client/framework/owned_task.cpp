#include "vorlen_client/framework/owned_task.h"

namespace vorlen {

namespace {

// A task cannot carry an exception_ptr as its value (it keeps one of its own beside it).
struct Outcome
{
    std::exception_ptr failure;
};

// Kept apart from the awaiting coroutine: GCC 12 mishandles co_await inside try blocks of
// longer coroutines.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

QCoro::Task<void> finish(QPointer<QObject> owner, QCoro::Task<void> task, FailureHandler onFailure)
{
    auto outcome = outcomeOf(std::move(task));
    const std::exception_ptr failure = (co_await std::move(outcome)).failure;
    if (!failure || !owner || !onFailure || isOwnerGone(failure))
        co_return;
    onFailure(failure);
}

} // namespace

bool isOwnerGone(const std::exception_ptr& failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const OwnerGone&) {
        return true;
    } catch (...) {
        return false;
    }
}

void runOwned(QObject* owner, QCoro::Task<void> task, FailureHandler onFailure)
{
    finish(QPointer<QObject>(owner), std::move(task), std::move(onFailure));
}

} // namespace vorlen
