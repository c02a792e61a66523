// What the meeting providers ask for, as a recording peer on loopback receives it.

#include "loopback_http_peer.h"
#include "qt_printers.h"
#include "run_task.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/library/trash_folder.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Runs the real providers against a scripted peer on loopback and compares what the peer recorded
// with what should have been asked. The constructor points a fresh container at the peer through
// the base URL and token providers; a test then drives a provider's result to completion with
// runTask and reads the recorded requests back. The record keeps growing until it is cleared, so a
// test that counts requests has to clear whatever earlier steps left there. The container is
// declared after the peer and is therefore destroyed before it.
class RequestParametersTest : public ::testing::Test
{
protected:
    RequestParametersTest()
    {
        m_peer.on("GET", "/v1/meetings", ScriptedResponse{200, "[]"});
        m_peer.on("GET", "/v1/folders", ScriptedResponse{200, "[]"});
        m_container.read(apiBaseUrlProvider).set(QString::fromStdString(m_peer.baseUrl()));
        m_container.read(authTokenProvider).set(QStringLiteral("token-one"));
    }

    // Copies of the meeting list requests in the order they were recorded. Folder requests are
    // left out, so they cannot disturb a count.
    std::vector<RecordedRequest> listRequests() const
    {
        std::vector<RecordedRequest> lists;
        for (auto& request : m_peer.requests()) {
            if (request.path == "/v1/meetings")
                lists.push_back(request);
        }
        return lists;
    }

    // Every parameter of a request, decoded.
    static QMap<QString, QString> parameters(const RecordedRequest& request)
    {
        QMap<QString, QString> map;
        const QUrlQuery query(QString::fromStdString(request.query));
        // A repeated key would keep its last value, since insert overwrites.
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            map.insert(key, value);
        return map;
    }

    // Sends one query and gives the parameters it went out with. The record is cleared first, so
    // exactly one list request must follow; a query whose result the container already holds would
    // send none and fail that check.
    QMap<QString, QString> fetch(const MeetingsQuery& query)
    {
        m_peer.clear();
        runTask(m_container.read(meetingsProvider).watch(query)->result());
        const auto requests = listRequests();
        // An EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns one. The empty map below keeps back() from being called on no
        // requests.
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? QMap<QString, QString>{} : parameters(requests.back());
    }

    LoopbackHttpPeer m_peer;
    ProviderContainer m_container;
};

using Parameters = QMap<QString, QString>;

TEST_F(RequestParametersTest, QueriesBecomeOnlyTheParametersThatAreSet)
{
    EXPECT_EQ(fetch(MeetingsQuery::forSelection(trashFolderId(), SortMode::date, QStringLiteral("   "))),
              (Parameters{{"sort", "date"}, {"trashed", "true"}}))
        << "neither the trash id nor a blank search reaches the server";
    // The space and the ampersand would break the query apart if they were not escaped: unescaped,
    // "f 1&x" would end at the ampersand and leave a stray "x" parameter.
    EXPECT_EQ(fetch(MeetingsQuery::forSelection(QStringLiteral("f 1&x"), SortMode::updated,
                                                QStringLiteral(" plan & do "))),
              (Parameters{{"folderId", "f 1&x"}, {"sort", "updated"}, {"query", "plan & do"}}));
    EXPECT_EQ(fetch(MeetingsQuery::forSelection(std::nullopt, SortMode::topic, QString())),
              (Parameters{{"sort", "topic"}}));

    m_peer.clear();
    runTask(m_container.read(trashedMeetingsProvider).result());
    ASSERT_EQ(listRequests().size(), 1u);
    EXPECT_EQ(parameters(listRequests()[0]), (Parameters{{"sort", "date"}, {"trashed", "true"}}));
}

TEST_F(RequestParametersTest, EqualQueriesFetchOnceAndAnotherSortFetchesAgain)
{
    auto& family = m_container.read(meetingsProvider);
    // A blank search gives the same query as the default one, so home and fixed share an entry,
    // and three handles lead to two requests.
    auto home = family.watch(MeetingsQuery::forSelection(std::nullopt, SortMode::date, QStringLiteral(" ")));
    auto fixed = family.watch(MeetingsQuery{});
    auto byName = family.watch(MeetingsQuery::forSelection(std::nullopt, SortMode::name, QString()));
    runTask(home->result());
    runTask(fixed->result());
    runTask(byName->result());
    const auto requests = listRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Joining the values checks their order as well: "date" from the first request and "name" from
    // the second.
    EXPECT_EQ(parameters(requests[0]).value("sort") + parameters(requests[1]).value("sort"),
              QStringLiteral("datename"));
}

TEST_F(RequestParametersTest, ANewTokenRefetchesWithThatToken)
{
    auto& folders = m_container.read(foldersProvider);
    runTask(folders.result());
    // Drops the request made with the first token, so that the one counted below can only come
    // from the token change.
    m_peer.clear();
    m_container.read(authTokenProvider).set(QStringLiteral("token-two"));
    runTask(folders.result());
    const auto requests = m_peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-two");
}

} // namespace
} // namespace vorlen::test
