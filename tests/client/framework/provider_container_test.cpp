/*
 * Checks how providers are created, cached, recomputed and discarded. A container builds a
 * provider from its definition on first read; a StateProvider announces changed values; an
 * AsyncProvider runs a coroutine and exposes its progress as a state and its outcome through
 * result(). The async tests count computations and use short timers or a gate to fix the order in
 * which they finish.
 */
#include "run_task.h"
#include "vorlen_client/framework/async_provider.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_family.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/framework/state_provider.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

using namespace std::chrono_literals;

// Stands in for slow work. The value is a by-value parameter, so it lives in the coroutine frame
// and survives the wait.
QCoro::Task<int> after(std::chrono::milliseconds delay, int value)
{
    co_await QCoro::sleepFor(delay);
    co_return value;
}

const ProviderDefinition<StateProvider<QString>> nameProvider{
    [](ProviderContainer&) { return std::make_unique<StateProvider<QString>>(QStringLiteral("initial")); }};

TEST(ProviderContainerTest, CreatesEachProviderOnceAndHonoursOverrides)
{
    ProviderContainer container;
    auto& first = container.read(nameProvider);
    // Compares addresses, not values: a second provider with equal contents would fail.
    EXPECT_EQ(&first, &container.read(nameProvider));
    EXPECT_EQ(first.value(), "initial");

    ProviderContainer overridden;
    overridden.overrideWith(nameProvider, [](ProviderContainer&) {
        return std::make_unique<StateProvider<QString>>(QStringLiteral("deployed"));
    });
    EXPECT_EQ(overridden.read(nameProvider).value(), "deployed");
}

TEST(StateProviderTest, NotifiesOnlyRealChanges)
{
    StateProvider<std::optional<QString>> token;
    QSignalSpy spy(&token, &ProviderNode::changed);
    // The token already holds nullopt, so this is no change. Of the two equal sets below only the
    // first one counts.
    token.set(std::nullopt);
    EXPECT_EQ(spy.count(), 0);
    token.set(QStringLiteral("t"));
    token.set(QStringLiteral("t"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(AsyncProviderTest, LoadsOnFirstReadAndKeepsThePreviousValueWhileRefetching)
{
    int calls = 0;
    // The increment happens when the function is called, not when the timer ends, so calls counts
    // started computations and each one yields its own number: 1, then 2.
    AsyncProvider<int> provider([&](ProviderScope) { return after(5ms, ++calls); });
    EXPECT_EQ(calls, 0) << "nothing runs before the first read";
    // This read starts the first computation.
    EXPECT_TRUE(provider.state().isLoading());
    EXPECT_FALSE(provider.state().hasValue());
    EXPECT_EQ(test::runTask(provider.result()), 1);

    provider.invalidate();
    EXPECT_TRUE(provider.state().isRefreshing());
    EXPECT_EQ(provider.state().value, 1);
    EXPECT_EQ(test::runTask(provider.result()), 2);
    EXPECT_FALSE(provider.state().isLoading());
}

TEST(AsyncProviderTest, WatchedChangeRecomputesFromLoadingWithoutPreviousValue)
{
    // Declared before the provider that watches it, so it is destroyed after it.
    StateProvider<QString> token(QStringLiteral("a"));
    AsyncProvider<int> lists([&](ProviderScope scope) {
        // Watching returns the current value and ties the computation to the token. The result is
        // the text's length: "a" gives 1, "abc" gives 3.
        const QString current = scope.watch(token);
        return after(5ms, current.size());
    });
    EXPECT_EQ(test::runTask(lists.result()), 1);

    token.set(QStringLiteral("abc"));
    EXPECT_TRUE(lists.state().isLoading());
    EXPECT_FALSE(lists.state().hasValue()) << "a new token must not show the old account's data";
    EXPECT_EQ(test::runTask(lists.result()), 3);
}

TEST(AsyncProviderTest, NewestComputationWins)
{
    // The first computation finishes only when the test opens the gate, after the second.
    // Not QTimer::timeout: QCoro waits for a signal through a queued call, which passes no
    // QPrivateSignal argument, and binding it to that null pointer is undefined behaviour.
    SignalGate gate;
    bool firstFinished = false;
    // The coroutine uses the lambda's reference captures after its wait, so the lambda must be a
    // named local that outlives it.
    auto first = [&]() -> QCoro::Task<int> {
        co_await qCoro(&gate, &SignalGate::opened);
        firstFinished = true;
        co_return 1;
    };
    int calls = 0;
    AsyncProvider<int> provider([&](ProviderScope) {
        ++calls;
        return calls == 1 ? first() : after(5ms, 2);
    });
    // The read starts computation 1, which stops at the gate. After the invalidation, computation
    // 2 finishes with the value 2.
    provider.state();
    provider.invalidate();
    EXPECT_EQ(test::runTask(provider.result()), 2);

    // Attached only now, so it counts nothing but what the late end of computation 1 causes.
    QSignalSpy changes(&provider, &ProviderNode::changed);
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstFinished; }));
    // Whatever its end queued runs before a call queued now.
    bool drained = false;
    QMetaObject::invokeMethod(
        &provider, [&drained] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drained; }));
    EXPECT_EQ(provider.state().value, 2);
    EXPECT_FALSE(provider.state().isLoading());
    EXPECT_EQ(changes.count(), 0) << "the older result is dropped without a notification";
}

TEST(AsyncProviderTest, FailureIsAStateAndResultRethrowsIt)
{
    AsyncProvider<int> provider([](ProviderScope) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("Cannot reach the server");
    });
    // The first read both starts the computation and rethrows its failure; the error then stays
    // readable in the state.
    EXPECT_THROW(test::runTask(provider.result()), std::runtime_error);
    EXPECT_TRUE(provider.state().hasError());
    EXPECT_EQ(provider.state().errorText, "Cannot reach the server");
}

TEST(ProviderFamilyTest, EqualKeysShareAnEntryUntilTheLastWatchEnds)
{
    int created = 0;
    // Each created entry holds its serial number: m1 gets 1, m2 gets 2, and m1 gets 3 when it is
    // made again.
    ProviderFamily<QString, StateProvider<int>> family(
        [&](const QString&) { return std::make_unique<StateProvider<int>>(++created); });
    auto first = family.watch(QStringLiteral("m1"));
    auto second = family.watch(QStringLiteral("m1"));
    auto other = family.watch(QStringLiteral("m2"));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_EQ(family.entries().size(), 2u);

    // Two watches hold m1, so releasing one leaves the entry in place. Releasing the second
    // removes it, and peek does not bring it back.
    first.reset();
    EXPECT_NE(family.peek(QStringLiteral("m1")), nullptr) << "still watched";
    second.reset();
    EXPECT_EQ(family.peek(QStringLiteral("m1")), nullptr);
    EXPECT_EQ(family.watch(QStringLiteral("m1"))->value(), 3) << "a discarded entry starts afresh";
}

} // namespace
} // namespace vorlen
