// Cost of handing the sidebar's folder tree new data, as the home screen does after every
// refetch (the processing poll refetches every 4 seconds).
//
//   bench_folder_tree    per size (folders, every parent expanded, 10 meetings per folder):
//                        - Refetch: the same folders and selection with new meeting counts
//                        - NewFolderList: one folder renamed, so the selection's path is opened again
//                        - FirstBuild: a new tree given its first data
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "vorlen_client/folders/folder_tree.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using vorlen::Folder;
using vorlen::FolderTree;
using vorlen::Meeting;

// Top-level folders with four children each, the children with two each: 11 per group.
QList<Folder> makeFolders(int count)
{
    QList<Folder> folders;
    const auto add = [&folders](const QString& id, std::optional<QString> parent) {
        Folder folder;
        folder.id = id;
        folder.name = QStringLiteral("Folder ") + id;
        folder.parentId = std::move(parent);
        folders.append(folder);
    };
    for (int group = 0; folders.size() < count; ++group) {
        const QString top = QStringLiteral("t%1").arg(group);
        add(top, std::nullopt);
        for (int child = 0; child < 4 && folders.size() < count; ++child) {
            const QString middle = top + QStringLiteral("c%1").arg(child);
            add(middle, top);
            for (int leaf = 0; leaf < 2 && folders.size() < count; ++leaf)
                add(middle + QStringLiteral("l%1").arg(leaf), middle);
        }
    }
    return folders;
}

QList<Meeting> makeMeetings(const QList<Folder>& folders, int perFolder, int salt)
{
    QList<Meeting> meetings;
    for (const Folder& folder : folders) {
        for (int i = 0; i < perFolder + (salt % 2); ++i) {
            Meeting meeting;
            meeting.id = folder.id + QString::number(i);
            meeting.folderId = folder.id;
            meetings.append(meeting);
        }
    }
    return meetings;
}

std::unique_ptr<FolderTree> makeTree(const QList<Folder>& folders, const QList<Meeting>& meetings)
{
    auto tree = std::make_unique<FolderTree>(vorlen::FolderTreeCallbacks{});
    tree->resize(280, 800);
    tree->setData(folders, folders.last().id, meetings, 3);
    for (const Folder& folder : folders) {
        if (!tree->state().isExpanded(folder.id))
            tree->toggleExpanded(folder.id);
    }
    return tree;
}

void Refetch(benchmark::State& state)
{
    const QList<Folder> folders = makeFolders(int(state.range(0)));
    const QList<Meeting> meetings[2] = {makeMeetings(folders, 10, 0), makeMeetings(folders, 10, 1)};
    auto tree = makeTree(folders, meetings[0]);
    int turn = 0;
    for (auto _ : state)
        tree->setData(folders, folders.last().id, meetings[++turn % 2], 3);
}

void NewFolderList(benchmark::State& state)
{
    QList<Folder> lists[2] = {makeFolders(int(state.range(0))), {}};
    lists[1] = lists[0];
    lists[1][0].name = QStringLiteral("Renamed");
    const QList<Meeting> meetings = makeMeetings(lists[0], 10, 0);
    auto tree = makeTree(lists[0], meetings);
    int turn = 0;
    for (auto _ : state) {
        const QList<Folder>& folders = lists[++turn % 2];
        tree->setData(folders, folders.last().id, meetings, 3);
    }
}

void FirstBuild(benchmark::State& state)
{
    const QList<Folder> folders = makeFolders(int(state.range(0)));
    const QList<Meeting> meetings = makeMeetings(folders, 10, 0);
    for (auto _ : state) {
        FolderTree tree{vorlen::FolderTreeCallbacks{}};
        tree.setData(folders, folders.last().id, meetings, 3);
        benchmark::DoNotOptimize(tree.folderRow(folders.last().id));
    }
}

BENCHMARK(Refetch)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(NewFolderList)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstBuild)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
