#include "vorlen_client/framework/latest_flow_runner.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"

#include <QObject>

namespace vorlen {

namespace {

QCoro::Task<void> runInScope(QPointer<QObject> scope, QCoro::Task<void> flow, FailureHandler onFailure)
{
    const TaskFailure failure = co_await failureOf(std::move(flow));
    // Superseded, cancelled, or its owner gone: nothing to report to.
    if (!scope)
        co_return;
    delete scope.data();
    if (failure && onFailure && !isOwnerGone(failure.error))
        onFailure(failure.error);
}

} // namespace

LatestFlowRunner::LatestFlowRunner(QObject* owner) : m_owner(owner) {}

LatestFlowRunner::~LatestFlowRunner()
{
    cancel();
}

void LatestFlowRunner::run(const Flow& flow, FailureHandler onFailure)
{
    cancel();
    auto* scope = new QObject(m_owner);
    m_scope = scope;
    // The flow is kept until it ends: a coroutine lambda's captures live in the callable.
    runInScope(QPointer<QObject>(scope), callHeld(flow, scope), std::move(onFailure));
}

void LatestFlowRunner::cancel()
{
    // Deleted now, not later: the superseded flow must not resume into what the new one set up.
    delete m_scope.data();
}

bool LatestFlowRunner::isRunning() const
{
    return !m_scope.isNull();
}

} // namespace vorlen
