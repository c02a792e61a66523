#pragma once

#include "vorlen_client/framework/failure_text.h"

#include <QCoroFwd>
#include <QPointer>
#include <functional>

class QObject;

namespace vorlen {

// Runs one flow at a time for an owner, the newest winning: starting a flow ends the older one
// at its next wait, and the owner's destruction ends the current one. Each flow gets a scope
// object (a child of the owner) to wait through: `co_await whileAlive(scope, task)`. What it
// touches after such a wait is therefore never stale: not a superseded load's result, not a
// destroyed owner.
class LatestFlowRunner
{
public:
    using Flow = std::function<QCoro::Task<void>(QObject* scope)>;

    explicit LatestFlowRunner(QObject* owner);
    ~LatestFlowRunner();
    LatestFlowRunner(const LatestFlowRunner&) = delete;
    LatestFlowRunner& operator=(const LatestFlowRunner&) = delete;

    // Supersedes the running flow, if any, and starts `flow`; failures other than being
    // superseded reach `onFailure` while the owner lives.
    void run(const Flow& flow, FailureHandler onFailure = {});
    // Ends the running flow at its next wait; nothing replaces it.
    void cancel();
    // A flow started and not yet ended or superseded.
    bool isRunning() const;

private:
    QObject* m_owner;
    QPointer<QObject> m_scope;
};

} // namespace vorlen
