/*
 * Reads, writes and removes entries in the credential store by wrapping keychain jobs as
 * coroutines. Each operation creates a job, hands it to run() and judges the copied outcome once
 * that completes. Failures leave as SessionStorageError, except that a missing entry is a normal
 * result for reading and removing.
 */
#include "vorlen_client/services/session/session_storage.h"

#include "vorlen_client/framework/signal_gate.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace vorlen {

namespace {

struct JobOutcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs a keychain job to its end. The job deletes itself once finished, so its results are
// copied out in the finished handler; it may finish inside start(), hence the flag.
QCoro::Task<JobOutcome> run(QKeychain::Job* job)
{
    auto outcome = std::make_shared<JobOutcome>();
    auto gate = std::make_shared<SignalGate>();
    auto done = std::make_shared<bool>(false);
    // The handler owns a share of the outcome, the gate and the flag, so they stay valid for as
    // long as the job can still call it.
    QObject::connect(job, &QKeychain::Job::finished, gate.get(),
                     [outcome, gate, done](QKeychain::Job* finished) {
                         outcome->error = finished->error();
                         outcome->errorString = finished->errorString();
                         // Only read jobs carry text; for writes and removals the field stays
                         // empty.
                         if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                             outcome->text = read->textData();
                         *done = true;
                         gate->open();
                     });
    job->setAutoDelete(true);
    job->start();
    // Waiting for a signal that was already sent would never end, so the wait is skipped when the
    // handler has run.
    if (!*done)
        co_await qCoro(gate.get(), &SignalGate::opened);
    co_return *outcome;
}

// Marked noreturn since it throws: callers reach their next statement only when the job succeeded.
[[noreturn]] void fail(const JobOutcome& outcome)
{
    throw SessionStorageError(QStringLiteral("The secure credential store is not available: %1")
                                  .arg(outcome.errorString)
                                  .toStdString());
}

} // namespace

SessionStorage::SessionStorage(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> SessionStorage::read()
{
    // Passes on the task of readEntry() without being a coroutine itself.
    return readEntry(tokenKey);
}

QCoro::Task<std::optional<QString>> SessionStorage::readEntry(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await run(job);
    // Tested before the general error check, which would turn a device without a stored session
    // into a failure. A stored empty text is still a value and differs from none.
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        fail(outcome);
    co_return outcome.text;
}

QCoro::Task<void> SessionStorage::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await run(job);
    if (outcome.error != QKeychain::NoError)
        fail(outcome);
}

QCoro::Task<void> SessionStorage::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await run(job);
    // The entry is gone either way, so removing twice succeeds.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        fail(outcome);
}

} // namespace vorlen
