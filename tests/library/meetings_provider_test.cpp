// The shared meeting data against the real reference server.

#include "dev_server.h"
#include "qt_printers.h"
#include "run_task.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using json = nlohmann::json;

// The length of the first whole HTTP answer in `bytes`, or 0 while it is incomplete.
qsizetype wholeAnswerLength(const QByteArray& bytes)
{
    // Index of the blank line that ends the headers. Its own four bytes are added to the length
    // further down.
    const qsizetype headerEnd = bytes.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return 0;
    qsizetype bodyLength = 0;
    // Splitting at the line feed leaves a carriage return at the end of a line, which trimmed()
    // takes off before the number is read.
    for (const QByteArray& line : bytes.left(headerEnd).split('\n')) {
        // Compared in lower case because HTTP header names ignore case. An answer without this
        // header is taken to have no body and ends at the blank line.
        static const QByteArray key = "content-length:";
        if (line.toLower().startsWith(key))
            bodyLength = line.mid(key.size()).trimmed().toLongLong();
    }
    // With the headers ending at 40 and a body of 10 bytes the length is 54. A buffer of 60 bytes
    // then still gives 54, and the other 6 belong to the next answer.
    const qsizetype length = headerEnd + 4 + bodyLength;
    return bytes.size() >= length ? length : 0;
}

// A loopback relay between the client and the server that can keep the server's answers back,
// so that an older request's answer reaches the client after a newer one's. It passes on whole
// answers only, and counts them.
class AnswerRelay
{
public:
    explicit AnswerRelay(int serverPort)
    {
        // No port is given, so the system picks a free one, which baseUrl() reads back. A
        // constructor cannot use ASSERT_TRUE, since that macro returns from the function.
        EXPECT_TRUE(m_listener.listen(QHostAddress::LocalHost));
        QObject::connect(&m_listener, &QTcpServer::newConnection, &m_listener, [this, serverPort] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* client = m_listener.nextPendingConnection())
                relay(client, serverPort);
        });
    }
    // Sockets closing on the way out report to no one.
    ~AnswerRelay()
    {
        // The socket handlers hold raw pointers to links. The links are destroyed before the
        // sockets, so a socket that signals its disconnect during destruction would reach a link
        // that is gone.
        for (const auto& link : m_links) {
            link->client->disconnect();
            link->server->disconnect();
        }
    }
    // The handlers capture this object's address, so a copy would not be the relay they work on.
    AnswerRelay(const AnswerRelay&) = delete;
    AnswerRelay& operator=(const AnswerRelay&) = delete;

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_listener.serverPort()); }
    // Answers that come in while holding are kept back until release().
    void hold(bool holding) { m_holding = holding; }
    // Summed over all connections, since a held answer stays with the connection it came in on.
    int heldAnswers() const
    {
        int count = 0;
        for (const auto& link : m_links)
            count += int(link->held.size());
        return count;
    }
    int passedAnswers() const { return m_passed; }
    // Sends what is held but leaves the holding mode as it is: answers that arrive later are still
    // kept back if hold(true) is in force.
    void release()
    {
        for (const auto& link : m_links) {
            // The list is swapped for an empty one first, so the connection no longer counts as
            // holding anything and later answers can go straight through.
            for (const QByteArray& answer : std::exchange(link->held, {}))
                pass(*link, answer);
            // The server closed while answers were waiting, so the closing was put off.
            // disconnectFromHost() lets the bytes just written go out before it closes.
            if (link->serverGone)
                link->client->disconnectFromHost();
        }
    }

private:
    // One client connection and its counterpart to the server. Links are kept behind shared
    // pointers so that their addresses stay valid for the handlers while the list grows, and they
    // stay in the list until the relay ends.
    struct Link
    {
        // Owned by the listener, as sockets from nextPendingConnection() are. The server socket is
        // in turn a child of this one.
        QTcpSocket* client = nullptr;
        QTcpSocket* server = nullptr;
        QByteArray toServer;   // what the client sent before the server connection was up
        QByteArray fromServer; // the start of an answer not yet whole
        // Whole answers in order of arrival.
        QList<QByteArray> held;
        // Remembers that the client side still has to be closed once the held answers are out.
        bool serverGone = false;
    };

    void relay(QTcpSocket* client, int serverPort)
    {
        auto link = std::make_shared<Link>();
        link->client = client;
        link->server = new QTcpSocket(client);
        m_links.append(link);
        Link* raw = link.get();
        // The client may send its request before the server connection is up. The bytes are
        // collected, and whichever comes last, the data or the connection, sends them on and
        // empties the buffer.
        QObject::connect(client, &QTcpSocket::readyRead, client, [raw] {
            raw->toServer += raw->client->readAll();
            if (raw->server->state() == QAbstractSocket::ConnectedState)
                raw->server->write(std::exchange(raw->toServer, {}));
        });
        QObject::connect(raw->server, &QTcpSocket::connected, client,
                         [raw] { raw->server->write(std::exchange(raw->toServer, {})); });
        // TCP keeps no message borders: one read can bring half an answer or several. The loop
        // takes off whole answers until the length is 0 and leaves the rest for the next read.
        QObject::connect(raw->server, &QTcpSocket::readyRead, client, [this, raw] {
            raw->fromServer += raw->server->readAll();
            while (const qsizetype length = wholeAnswerLength(raw->fromServer)) {
                const QByteArray answer = raw->fromServer.left(length);
                raw->fromServer.remove(0, length);
                // An answer on a connection that already holds one waits behind it.
                if (m_holding || !raw->held.isEmpty())
                    raw->held.append(answer);
                else
                    pass(*raw, answer);
            }
        });
        // Closing the client at once would lose the held answers, so with any waiting it is left
        // to release().
        QObject::connect(raw->server, &QTcpSocket::disconnected, client, [raw] {
            raw->serverGone = true;
            if (raw->held.isEmpty())
                raw->client->disconnectFromHost();
        });
        // Closing works in the other direction too, so a client that leaves does not keep its
        // server connection open.
        QObject::connect(client, &QTcpSocket::disconnected, client,
                         [raw] { raw->server->disconnectFromHost(); });
        link->server->connectToHost(QHostAddress::LocalHost, quint16(serverPort));
    }

    // The single way to the client, so direct and released answers are counted alike. The count
    // rises when the bytes are queued, not when the client has read them.
    void pass(Link& link, const QByteArray& answer)
    {
        link.client->write(answer);
        ++m_passed;
    }

    // Declared before the links and therefore destroyed after them, along with the sockets it
    // owns. The destructor relies on this order when it cuts the signals.
    QTcpServer m_listener;
    QList<std::shared_ptr<Link>> m_links;
    bool m_holding = false;
    int m_passed = 0;
};

// Counts the replies the client is done with: each is deleted once its answer has been handled.
class FinishedReplies : public QObject
{
public:
    // A filter on the application object sees the events of all objects in the main thread, so
    // replies need not be known beforehand. It needs a running application object, and Qt drops
    // the filter when this object is destroyed.
    FinishedReplies() { QCoreApplication::instance()->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // deleteLater() leads to this event. It is seen just before the deletion, while the object
        // is still whole and the cast can tell its type.
        if (event->type() == QEvent::DeferredDelete && qobject_cast<QNetworkReply*>(watched))
            ++m_count;
        // Returning true would swallow the event and the reply would never be deleted.
        return false;
    }

private:
    int m_count = 0;
};

QStringList namesOf(const QList<Meeting>& meetings)
{
    QStringList names;
    for (const Meeting& meeting : meetings)
        names.append(meeting.displayName);
    return names;
}

QStringList idsOf(const QList<Meeting>& meetings)
{
    QStringList ids;
    for (const Meeting& meeting : meetings)
        ids.append(meeting.id);
    return ids;
}

json meetingJson(const char* id, MeetingStatus status, qint64 durationMs)
{
    Meeting meeting;
    meeting.id = QString::fromLatin1(id);
    // The name repeats the id, so a failed comparison points to the same meeting either way.
    meeting.displayName = meeting.id;
    meeting.status = status;
    meeting.durationMs = durationMs;
    // Going through text gives a plain json value that can be placed in the body of a fault rule.
    return json::parse(meeting.toJson().dump());
}

// GoogleTest builds a new fixture for each test, so server, account and provider state start
// fresh.
class MeetingsProviderTest : public ::testing::Test
{
protected:
    MeetingsProviderTest()
    {
        m_ada = m_server.signUp("ada@example.test");
        // Set before a test watches a provider, so the first request already goes to this server.
        m_container.read(apiBaseUrlProvider).set(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
        signInAs(m_ada);
    }

    // Signing in is no more than setting the token. The lists react to the change themselves,
    // which the session test relies on.
    void signInAs(const std::string& token)
    {
        m_container.read(authTokenProvider).set(QString::fromStdString(token));
    }

    // Talks to the server directly, past the client's providers, so the client learns of the new
    // meeting only when it fetches again. The second call marks the meeting ready, since a ready
    // meeting is listed even without a duration.
    QString createMeeting(const std::string& name, const std::string& token)
    {
        const auto created = m_server.call("POST", "/v1/meetings", token,
                                           json{{"displayName", name},
                                                {"folderId", nullptr},
                                                {"includeCamera", false},
                                                {"includeSystemAudio", false}});
        // The function returns a value, so the fatal ASSERT macros cannot be used here and a
        // failure lets the test run on.
        EXPECT_EQ(created.status, 201) << created.raw;
        const std::string id = created.body.value("id", "");
        EXPECT_EQ(m_server.call("POST", "/__test/process/" + id + "/complete", "", json{{"status", "ready"}})
                      .status,
                  200);
        return QString::fromStdString(id);
    }
    QString createMeeting(const std::string& name) { return createMeeting(name, m_ada); }

    // Makes the server give a prepared answer to matching requests, for as many of them as "count"
    // says. A failed ASSERT leaves only this helper, not the calling test.
    void fault(const json& rule) { ASSERT_EQ(m_server.call("POST", "/__test/faults", "", rule).status, 201); }

    MeetingsFamily& meetings() { return m_container.read(meetingsProvider); }
    // Drives the provider's pending result to its end and returns the value. A failed load comes
    // out as an exception, which the error tests catch.
    template <typename Provider> auto valueOf(Provider& provider) { return runTask(provider.result()); }

    // Declared before the container, so the server outlives the providers that send requests to
    // it.
    DevServer m_server;
    std::string m_ada;
    ProviderContainer m_container;
};

TEST_F(MeetingsProviderTest, EqualQueriesShareAnEntryThatOutlivesItsWatchers)
{
    // Created in reverse alphabetical order, so the expected list by name is not simply the order
    // of creation.
    createMeeting("Beta");
    createMeeting("Alpha");
    // The home screen's "All Meetings" without search and a fixed screen query, both by date.
    auto home =
        meetings().watch(MeetingsQuery::forSelection(std::nullopt, SortMode::date, QStringLiteral("   ")));
    auto fixed = meetings().watch(MeetingsQuery{});
    auto byName = meetings().watch(MeetingsQuery::forSelection(std::nullopt, SortMode::name, QString()));
    // Compares handles, not contents: equal keys must lead to the very same entry, and hence to
    // one shared fetch.
    EXPECT_EQ(home, fixed);
    EXPECT_NE(home, byName);
    EXPECT_EQ(valueOf(*byName).size(), 2);
    EXPECT_EQ(namesOf(*byName->state().value), (QStringList{"Alpha", "Beta"}))
        << "the server's order is kept";
    EXPECT_EQ(valueOf(*home).size(), 2);

    // Becomes null if the entry is deleted, without keeping it alive as another handle would.
    const QPointer<MeetingsEntry> entry = home.get();
    home.reset();
    fixed.reset();
    // A deletion that was only scheduled would go unnoticed, so pending ones are carried out
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(entry.isNull()) << "a query used once keeps its entry";
    EXPECT_EQ(meetings().peek(MeetingsQuery{}), entry.data());
    EXPECT_FALSE(entry->state().isLoading()) << "and its last result, without a refetch";
    EXPECT_EQ(entry->state().value->size(), 2);
    EXPECT_EQ(meetings().watch(MeetingsQuery{}).get(), entry.data());
}

TEST_F(MeetingsProviderTest, ListsLeaveOutRecordingsWithoutDurationButTheTrashCountsThem)
{
    const json list = json::array({meetingJson("recording-0", MeetingStatus::recording, 0),
                                   meetingJson("recording-1", MeetingStatus::recording, 1),
                                   meetingJson("error-0", MeetingStatus::error, 0)});
    // Three, because the normal list, the trash selection and the trash provider each send a
    // request of their own.
    fault({{"method", "GET"}, {"path", "^/v1/meetings$"}, {"status", 200}, {"body", list}, {"count", 3}});

    auto all = meetings().watch(MeetingsQuery{});
    EXPECT_EQ(idsOf(valueOf(*all)), (QStringList{"recording-1", "error-0"}));
    auto trashView =
        meetings().watch(MeetingsQuery::forSelection(trashFolderId(), SortMode::date, QString()));
    EXPECT_EQ(idsOf(valueOf(*trashView)), (QStringList{"recording-1", "error-0"}));
    // The same answer without the visibility filter: the recording of zero length is hidden in
    // lists but still counts in the trash.
    EXPECT_EQ(idsOf(valueOf(m_container.read(trashedMeetingsProvider))),
              (QStringList{"recording-0", "recording-1", "error-0"}));
}

TEST_F(MeetingsProviderTest, TrashSelectionListsTrashedMeetingsWithoutAFolder)
{
    const QString kept = createMeeting("Kept");
    const QString binned = createMeeting("Binned");
    ASSERT_EQ(m_server.call("DELETE", "/v1/meetings/" + binned.toStdString(), m_ada).status, 200);

    // The server answers an unknown folder id with an error, so "__trash__" sent as a folder
    // would fail this list.
    auto trash = meetings().watch(MeetingsQuery::forSelection(trashFolderId(), SortMode::date, QString()));
    EXPECT_EQ(idsOf(valueOf(*trash)), QStringList{binned});
    EXPECT_EQ(idsOf(valueOf(m_container.read(trashedMeetingsProvider))), QStringList{binned});
    EXPECT_EQ(idsOf(valueOf(*meetings().watch(MeetingsQuery{}))), QStringList{kept});
}

TEST_F(MeetingsProviderTest, StaleEntriesRefetchWhileShowingTheirPreviousList)
{
    createMeeting("First");
    auto byDate = meetings().watch(MeetingsQuery{});
    auto byName = meetings().watch(MeetingsQuery::forSelection(std::nullopt, SortMode::name, QString()));
    ASSERT_EQ(valueOf(*byDate).size(), 1);
    ASSERT_EQ(valueOf(*byName).size(), 1);
    createMeeting("Second");

    int changes = 0;
    // Connected after the first loads, so only changes caused by the invalidation are counted.
    QObject::connect(byDate.get(), &ProviderNode::changed, [&] { ++changes; });
    invalidateAllMeetings(m_container);
    // No event loop has run since the invalidation, so this sees the state between the two lists:
    // marked as refreshing, with the old value still in place.
    for (auto* entry : {byDate.get(), byName.get()}) {
        EXPECT_TRUE(entry->state().isRefreshing());
        EXPECT_EQ(namesOf(*entry->state().value), QStringList{"First"});
    }
    EXPECT_EQ(valueOf(*byDate).size(), 2);
    EXPECT_EQ(namesOf(valueOf(*byName)), (QStringList{"First", "Second"}));
    EXPECT_EQ(changes, 2) << "stale, then the new list";
}

TEST_F(MeetingsProviderTest, FailedRefetchShowsTheErrorUntilTheNextOneSucceeds)
{
    createMeeting("Only");
    auto entry = meetings().watch(MeetingsQuery{});
    ASSERT_EQ(valueOf(*entry).size(), 1);

    // Applies to one request only, so the refetch after it reaches the normal handler again.
    fault({{"method", "GET"}, {"path", "^/v1/meetings$"}, {"status", 500}, {"count", 1}});
    entry->invalidate();
    EXPECT_ANY_THROW(valueOf(*entry));
    EXPECT_TRUE(entry->state().hasError());
    EXPECT_FALSE(entry->state().hasValue()) << "the error replaces the previous list";
    EXPECT_FALSE(entry->state().errorText.isEmpty());

    entry->invalidate();
    // The old list was given up with the error, so a refetch from here has nothing to show until
    // its answer arrives.
    EXPECT_FALSE(entry->state().hasValue());
    EXPECT_EQ(namesOf(valueOf(*entry)), QStringList{"Only"});
}

TEST_F(MeetingsProviderTest, NewSessionLoadsAfreshAndRefetchesEveryList)
{
    const QString adas = createMeeting("Ada's meeting");
    ASSERT_EQ(
        m_server.call("POST", "/v1/folders", m_ada, json{{"name", "Ada's folder"}, {"parentId", nullptr}})
            .status,
        201);
    const std::string bob = m_server.signUp("bob@example.test");
    const QString bobs = createMeeting("Bob's meeting", bob);

    auto list = meetings().watch(MeetingsQuery{});
    // Plain references, since these providers have no key. Only the lists are a family watched
    // through handles.
    auto& folders = m_container.read(foldersProvider);
    auto& trash = m_container.read(trashedMeetingsProvider);
    EXPECT_EQ(idsOf(valueOf(*list)), QStringList{adas});
    EXPECT_EQ(valueOf(folders).size(), 1);
    EXPECT_TRUE(valueOf(trash).isEmpty());

    // Unlike an invalidation, a new token drops the old values at once. Otherwise Bob would see
    // Ada's list until his own arrived.
    signInAs(bob);
    EXPECT_TRUE(list->state().isLoading());
    EXPECT_FALSE(list->state().hasValue()) << "nothing of the old session is shown";
    EXPECT_FALSE(folders.state().hasValue());
    EXPECT_EQ(idsOf(valueOf(*list)), QStringList{bobs});
    EXPECT_TRUE(valueOf(folders).isEmpty());

    m_container.read(authTokenProvider).set(std::nullopt);
    EXPECT_ANY_THROW(valueOf(*list)) << "signed out, the server refuses";

    // Recovering from the refused load needs no explicit invalidation, the new token alone starts
    // the fetches.
    signInAs(m_ada);
    EXPECT_EQ(idsOf(valueOf(*list)), QStringList{adas});
    EXPECT_EQ(valueOf(folders).size(), 1);
    EXPECT_TRUE(valueOf(trash).isEmpty());
}

TEST_F(MeetingsProviderTest, OnlyTheNewestComputationSetsTheList)
{
    const QString id = createMeeting("Before");
    // Created before the first request through the relay, so that replies and passed answers are
    // both counted from zero.
    FinishedReplies finished;
    AnswerRelay relay(m_server.port());
    // Must come before the watch below, or the first list would be fetched past the relay and the
    // final counts would differ.
    m_container.read(apiBaseUrlProvider).set(relay.baseUrl());
    auto entry = meetings().watch(MeetingsQuery{});
    ASSERT_EQ(namesOf(valueOf(*entry)), QStringList{"Before"});

    // The older request's answer still names the meeting "Before"; it is kept back while the
    // meeting is renamed and a newer request answers.
    relay.hold(true);
    entry->invalidate();
    // Once the answer is held, the server has already built it with the old name. Renaming earlier
    // could let the older request see "After" and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.heldAnswers() == 1; }, 20000));
    // Stops keeping back new answers but does not let go of the held one. The newer request needs
    // a connection of its own, as an answer on the same one would queue behind it.
    relay.hold(false);
    // Sent straight to the server, so it does not pass the relay and does not add to its count.
    ASSERT_EQ(
        m_server.call("PATCH", "/v1/meetings/" + id.toStdString(), m_ada, json{{"displayName", "After"}})
            .status,
        200);
    entry->invalidate();
    EXPECT_EQ(namesOf(valueOf(*entry)), QStringList{"After"});

    int changes = 0;
    // Connected once the newer list is in, so any change counted from here could only come from
    // the late answer.
    QObject::connect(entry.get(), &ProviderNode::changed, [&] { ++changes; });
    relay.release();
    // The client is done with every answer it got, the older one included.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return relay.heldAnswers() == 0 && finished.count() == relay.passedAnswers(); }, 20000));
    // The first load, the held refetch and the newer refetch.
    EXPECT_EQ(relay.passedAnswers(), 3);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(namesOf(*entry->state().value), QStringList{"After"});
}

TEST_F(MeetingsProviderTest, FoldersBundleAndGoogleStatusComeFromTheirOperations)
{
    const QString meetingId = createMeeting("Review me");
    ASSERT_EQ(
        m_server.call("POST", "/v1/folders", m_ada, json{{"name", "Team"}, {"parentId", nullptr}}).status,
        201);

    const auto folders = valueOf(m_container.read(foldersProvider));
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0].name, QStringLiteral("Team"));

    auto bundle = m_container.read(meetingBundleProvider).watch(MeetingBundleQuery{meetingId, std::nullopt});
    EXPECT_EQ(valueOf(*bundle).meeting.id, meetingId);
    // Bundles are shared by key like the lists. A different second field, even for the same
    // meeting, gives a separate entry.
    EXPECT_EQ(m_container.read(meetingBundleProvider).watch(MeetingBundleQuery{meetingId, std::nullopt}),
              bundle);
    EXPECT_NE(
        m_container.read(meetingBundleProvider).watch(MeetingBundleQuery{meetingId, QStringLiteral("es")}),
        bundle);

    EXPECT_FALSE(valueOf(m_container.read(googleStatusProvider)).connected);
}

} // namespace
} // namespace vorlen::test
