// Flows started on behalf of a widget: what happens when the widget goes while a flow waits.
// Under ASan a flow that touched its owner after the wait would fail here as a use after free.

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_models/user.h"

#include <QCoroTimer>
#include <QDialog>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace vorlen {
namespace {

using namespace std::chrono_literals;

// What a test can see of a flow from outside, also after its owner and its frame are gone.
struct Trace
{
    bool resumed = false;
    bool frameDestroyed = false;
    bool innerEnded = false;
    std::optional<QString> failure;
};

struct FrameWitness
{
    std::shared_ptr<Trace> trace;
    ~FrameWitness() { trace->frameDestroyed = true; }
};

class Owner : public QWidget
{
public:
    QCoro::Task<void> waitFor(QCoro::Task<void> pending, std::shared_ptr<Trace> trace)
    {
        FrameWitness witness{trace};
        co_await whileAlive(this, std::move(pending));
        m_resumed = true; // a write into the owner: fatal under ASan if it were gone
        trace->resumed = m_resumed;
    }

private:
    bool m_resumed = false;
};

// Accepts connections and never answers, until closed.
class SilentPeer
{
public:
    SilentPeer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                m_sockets.push_back(socket);
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool hasConnection() const { return !m_sockets.empty(); }
    void hangUp()
    {
        for (QTcpSocket* socket : m_sockets)
            socket->abort();
        m_server.close();
    }

private:
    QTcpServer m_server;
    std::vector<QTcpSocket*> m_sockets;
};

QCoro::Task<void> marking(QCoro::Task<void> inner, std::shared_ptr<Trace> trace)
{
    auto ended = [](QCoro::Task<void> task) -> QCoro::Task<bool> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        co_return true;
    }(std::move(inner));
    trace->innerEnded = co_await std::move(ended);
}

QCoro::Task<void> reply(VorlenApiClient& client)
{
    co_await client.me();
}

// Fails like reply(), noting first that it ended; runOwned takes the failure right after.
QCoro::Task<void> failingReply(VorlenApiClient& client, std::shared_ptr<Trace> trace)
{
    std::exception_ptr failure;
    try {
        co_await client.me();
    } catch (...) {
        failure = std::current_exception();
    }
    trace->innerEnded = true;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> timer()
{
    co_await QCoro::sleepFor(20ms);
}

QCoro::Task<void> dialog(QDialog* dialog)
{
    co_await dialogFinished(dialog);
}

void start(Owner* owner, QCoro::Task<void> pending, const std::shared_ptr<Trace>& trace)
{
    runOwned(owner, owner->waitFor(std::move(pending), trace),
             [trace](const std::exception_ptr& failure) { trace->failure = failureText(failure); });
}

TEST(OwnedTaskTest, DestroyingTheOwnerDuringARequestEndsTheFlowQuietly)
{
    SilentPeer peer;
    VorlenApiClient client(peer.baseUrl());
    auto trace = std::make_shared<Trace>();
    auto* owner = new Owner;
    start(owner, marking(reply(client), trace), trace);
    QTRY_VERIFY(peer.hasConnection());
    delete owner;
    QTRY_VERIFY(trace->frameDestroyed);
    peer.hangUp(); // the request itself still ends, unobserved
    QTRY_VERIFY(trace->innerEnded);
    EXPECT_FALSE(trace->resumed);
    EXPECT_FALSE(trace->failure) << "a gone owner is no failure to report";
}

TEST(OwnedTaskTest, DestroyingTheOwnerDuringATimerEndsTheFlowQuietly)
{
    auto trace = std::make_shared<Trace>();
    auto* owner = new Owner;
    start(owner, marking(timer(), trace), trace);
    delete owner;
    QTRY_VERIFY(trace->innerEnded);
    QTRY_VERIFY(trace->frameDestroyed);
    EXPECT_FALSE(trace->resumed);
    EXPECT_FALSE(trace->failure);
}

// The dialog goes with its parent and never answers; the flow must still end.
TEST(OwnedTaskTest, DestroyingTheOwnerOfAnOpenDialogEndsTheFlowQuietly)
{
    auto trace = std::make_shared<Trace>();
    auto* owner = new Owner;
    auto* question = new QDialog(owner);
    question->open();
    start(owner, marking(dialog(question), trace), trace);
    delete owner;
    QTRY_VERIFY(trace->frameDestroyed);
    QTRY_VERIFY(trace->innerEnded);
    EXPECT_FALSE(trace->resumed);
    EXPECT_FALSE(trace->failure);
}

TEST(OwnedTaskTest, ALiveOwnerGetsTheValueOrTheFailure)
{
    auto trace = std::make_shared<Trace>();
    Owner owner;
    start(&owner, timer(), trace);
    QTRY_VERIFY(trace->resumed);
    EXPECT_FALSE(trace->failure);

    SilentPeer peer;
    peer.hangUp(); // nothing listens: the request fails at once
    VorlenApiClient client(peer.baseUrl());
    auto failing = std::make_shared<Trace>();
    start(&owner, reply(client), failing);
    QTRY_VERIFY(failing->failure.has_value());
    EXPECT_EQ(*failing->failure, "Cannot reach the server. Make sure it is running.");
    EXPECT_FALSE(failing->resumed);
}

TEST(OwnedTaskTest, AFailureAfterTheOwnerWentIsDropped)
{
    SilentPeer peer;
    VorlenApiClient client(peer.baseUrl());
    auto trace = std::make_shared<Trace>();
    auto* owner = new Owner;
    bool reported = false;
    runOwned(owner, failingReply(client, trace), [&reported](const std::exception_ptr&) { reported = true; });
    QTRY_VERIFY(peer.hasConnection());
    delete owner;
    peer.hangUp();
    // The request's failure arrives after the owner went: nobody is left to show it.
    QTRY_VERIFY(trace->innerEnded);
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace vorlen
