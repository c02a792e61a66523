// The newest flow wins: an older one ends at its next wait and writes nothing, also when its
// wait ends later than the newer flow's; and work that must land lands when its owner has gone.

#include "vorlen_client/framework/latest_flow_runner.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/signal_gate.h"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace vorlen {
namespace {

// A wait the test opens by hand.
QCoro::Task<void> until(std::shared_ptr<SignalGate> gate)
{
    co_await gateOpened(*gate);
}

// Each load() starts a flow that waits on its gate and then either records its name in shown or
// throws its name, so the two lists tell which flows got past their wait.
struct Loads
{
    // Declared before the runner, so it exists when its address is handed over and is destroyed
    // after the runner.
    QObject owner;
    LatestFlowRunner runner{&owner};
    QStringList shown;
    QStringList failures;

    void load(const QString& name, std::shared_ptr<SignalGate> gate, bool fail = false)
    {
        // Name, gate and flag are captured by value because the flow is still waiting when load()
        // returns.
        runner.run(
            [this, name, gate, fail](QObject* scope) -> QCoro::Task<void> {
                // The wait is tied to the scope passed in, not to the owner, so a superseded flow
                // stops here although the owner still lives.
                co_await whileAlive(scope, until(gate));
                if (fail)
                    throw std::runtime_error(name.toStdString());
                shown << name;
            },
            [this](const std::exception_ptr& error) { failures << failureText(error); });
    }
};

TEST(LatestFlowRunnerTest, TheNewestFlowWinsWhicheverWaitEndsFirst)
{
    Loads loads;
    auto first = std::make_shared<SignalGate>();
    auto second = std::make_shared<SignalGate>();
    loads.load(QStringLiteral("first"), first);
    EXPECT_TRUE(loads.runner.isRunning());
    loads.load(QStringLiteral("second"), second);
    // The newer flow finishes first; if the older one then resumed, shown would hold "second",
    // "first".
    second->open();
    first->open();
    EXPECT_EQ(loads.shown, QStringList{QStringLiteral("second")});
    EXPECT_TRUE(loads.failures.isEmpty());
    EXPECT_FALSE(loads.runner.isRunning());
}

TEST(LatestFlowRunnerTest, ACancelledOrFailedFlowReportsOnlyItsOwnFailure)
{
    Loads loads;
    auto cancelled = std::make_shared<SignalGate>();
    // Set to fail, so a flow that wrongly resumed after cancel() would show up in failures.
    loads.load(QStringLiteral("cancelled"), cancelled, true);
    loads.runner.cancel();
    cancelled->open();
    EXPECT_TRUE(loads.failures.isEmpty());

    auto failing = std::make_shared<SignalGate>();
    loads.load(QStringLiteral("failing"), failing, true);
    failing->open();
    EXPECT_EQ(loads.failures, QStringList{QStringLiteral("failing")});
    EXPECT_FALSE(loads.runner.isRunning());
}

TEST(LatestFlowRunnerTest, TheOwnersEndEndsItsFlowQuietly)
{
    auto loads = std::make_unique<Loads>();
    auto gate = std::make_shared<SignalGate>();
    bool resumed = false;
    loads->runner.run([&resumed, gate](QObject* scope) -> QCoro::Task<void> {
        co_await whileAlive(scope, until(gate));
        resumed = true;
    });
    // Destroys owner and runner while the flow is suspended; the flag and the gate are locals of
    // the test and outlive both.
    loads.reset();
    gate->open();
    EXPECT_FALSE(resumed);
}

TEST(FinishThenReportTest, TheWorkEndsAfterItsOwnerButReportsOnlyWhileItLives)
{
    auto gate = std::make_shared<SignalGate>();
    bool workEnded = false;
    int reports = 0;
    // Captures nothing: parameters are copied into the coroutine frame, so the work does not
    // depend on the closure.
    auto work = [](std::shared_ptr<SignalGate> g, bool* ended) -> QCoro::Task<int> {
        // A bare wait without whileAlive, so the owner's end does not stop the work.
        co_await gateOpened(*g);
        *ended = true;
        co_return 7;
    };
    {
        QObject owner;
        finishThenReport(&owner, work(gate, &workEnded), [&reports](int) { ++reports; });
    }
    gate->open();
    EXPECT_TRUE(workEnded);
    EXPECT_EQ(reports, 0);

    // With a live owner the result must arrive; workEnded is already true from the first half, so
    // only the value 7 counts here.
    QObject owner;
    auto second = std::make_shared<SignalGate>();
    int reported = 0;
    finishThenReport(&owner, work(second, &workEnded), [&reported](int value) { reported = value; });
    second->open();
    EXPECT_EQ(reported, 7);
}

} // namespace
} // namespace vorlen
