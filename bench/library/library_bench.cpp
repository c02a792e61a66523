// Costs of the meeting library's data layer at library sizes users reach.
//
//   bench_library
//     - PollRefetch/N: one stale list refetched from the reference server on loopback and
//       filtered, as the home screen's 4-second processing poll does, for N meetings
//     - ServerListOnly/N: the same request sent straight to the server, without the client
//     - ServerListBrotli/N: the same, accepting brotli as the client's network stack does
//     - ClientListOnly/N: the API client alone, without the provider
//     - MeetingFacts/N: the date, duration, language and updated texts of N meetings
//     - FolderParentOptions/N: depth and path label of every folder, as the new-folder dialog
//       lists its parent options, for N folders nested up to the 20-level limit

#include "dev_server.h"
#include "run_task.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/folder_utils.h"
#include "vorlen_client/library/meeting_formatters.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_models/sort_mode.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using namespace vorlen;

Meeting sampleMeeting(int i)
{
    Meeting meeting;
    meeting.id = QStringLiteral("meeting-%1").arg(i);
    meeting.displayName = QStringLiteral("Weekly sync %1").arg(i);
    meeting.title = QStringLiteral("Planning the next release");
    meeting.start = 1'750'000'000'000 - qint64(i) * 3'600'000;
    meeting.durationMs = i % 10 == 0 ? 0 : 1'800'000 + i;
    meeting.language = i % 3 == 0 ? QStringLiteral("sv") : QStringLiteral("en");
    meeting.status = i % 10 == 0 ? MeetingStatus::recording : MeetingStatus::ready;
    meeting.categoryTopics = {QStringLiteral("planning"), QStringLiteral("budget")};
    meeting.createdAt = meeting.start;
    meeting.updatedAt = meeting.start + 7'200'000;
    return meeting;
}

// One server for every size; an account per size holds that many meetings, nine in ten of
// them failed in processing (listed) and one in ten still recording without a duration (left
// out). Failed ones, since processed ones would soon meet the plan's recording minutes.
test::DevServer& benchServer()
{
    static test::DevServer server;
    return server;
}

std::string accountWithMeetings(int count)
{
    static std::map<int, std::string> tokens;
    auto& token = tokens[count];
    if (!token.empty())
        return token;
    auto& server = benchServer();
    token = server.signUp("bench" + std::to_string(count) + "@example.test");
    for (int i = 0; i < count; ++i) {
        const auto created = server.call("POST", "/v1/meetings", token,
                                         nlohmann::json{{"displayName", "Weekly sync " + std::to_string(i)},
                                                        {"folderId", nullptr},
                                                        {"includeCamera", false},
                                                        {"includeSystemAudio", false}});
        if (i % 10 != 0)
            server.call("POST", "/__test/process/" + created.body.value("id", "") + "/complete", "",
                        nlohmann::json{{"status", "error"}});
    }
    return token;
}

void PollRefetch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string token = accountWithMeetings(count);
    ProviderContainer container;
    container.read(apiBaseUrlProvider).set(QStringLiteral("http://127.0.0.1:%1").arg(benchServer().port()));
    container.read(authTokenProvider).set(QString::fromStdString(token));
    auto entry = container.read(meetingsProvider).watch(MeetingsQuery{});
    if (test::runTask(entry->result()).size() != count - (count + 9) / 10) {
        state.SkipWithError("unexpected list size");
        return;
    }
    for (auto _ : state) {
        entry->invalidate();
        benchmark::DoNotOptimize(test::runTask(entry->result()).size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PollRefetch)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same request straight to the server, for the share the server takes of PollRefetch.
void ServerListOnly(benchmark::State& state)
{
    const std::string token = accountWithMeetings(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(benchServer().call("GET", "/v1/meetings?sort=date", token).raw.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ServerListOnly)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client's network stack offers brotli; the server then compresses every answer.
void ServerListBrotli(benchmark::State& state)
{
    const std::string token = accountWithMeetings(static_cast<int>(state.range(0)));
    auto client = benchServer().client();
    const httplib::Headers headers = {{"Authorization", "Bearer " + token},
                                      {"Accept-Encoding", "gzip, deflate, br"}};
    for (auto _ : state)
        benchmark::DoNotOptimize(client->Get("/v1/meetings?sort=date", headers)->body.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ServerListBrotli)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The API client alone, without the provider around it.
void ClientListOnly(benchmark::State& state)
{
    const std::string token = accountWithMeetings(static_cast<int>(state.range(0)));
    VorlenApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(benchServer().port()));
    client.setToken(QString::fromStdString(token));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            test::runTask(client.listMeetings(false, std::nullopt, std::nullopt, SortMode::date)).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ClientListOnly)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void MeetingFacts(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QList<Meeting> meetings;
    for (int i = 0; i < count; ++i)
        meetings.append(sampleMeeting(i));
    const VorlenL10n texts = l10n();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'750'100'000'000);
    for (auto _ : state) {
        qsizetype length = 0;
        for (const Meeting& meeting : meetings) {
            length += formatMeetingDateTime(meeting.start, texts, now).size();
            length += formatMeetingDuration(meeting.durationMs).size();
            length += formatMeetingLanguage(meeting.language, texts).size();
            length += formatMeetingUpdated(meeting.updatedAt, texts, now).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(MeetingFacts)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// Chains of 20 levels side by side: the deepest walks the limit allows.
QList<Folder> nestedFolders(int count)
{
    QList<Folder> folders;
    for (int i = 0; i < count; ++i) {
        Folder folder;
        folder.id = QStringLiteral("f%1").arg(i);
        folder.name = QStringLiteral("Folder %1").arg(i);
        if (i % maxFolderDepth != 0)
            folder.parentId = QStringLiteral("f%1").arg(i - 1);
        folders.append(folder);
    }
    return folders;
}

void FolderParentOptions(benchmark::State& state)
{
    const QList<Folder> folders = nestedFolders(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const FolderIndex index = folderById(folders);
        qsizetype offered = 0;
        for (const Folder& folder : folders) {
            if (canCreateSubfolder(folder.id, index))
                offered += folderPathLabel(folder, index).size() + folderDepth(folder.id, index);
        }
        benchmark::DoNotOptimize(offered);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FolderParentOptions)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
