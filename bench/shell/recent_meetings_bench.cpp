// The sidebar's recent meetings take the whole current list each time it is refetched (every
// 4 seconds while a meeting is processing), so their cost over a large list matters:
// - RecentOf: choosing the five most recently updated of the listed meetings;
// - SetMeetings: the same plus refilling the rows of a shown sidebar, offscreen.
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/shell/desktop_recent_meetings.h"

#include <QApplication>
#include <QDateTime>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

using vorlen::DesktopRecentMeetings;
using vorlen::Meeting;

// The server's order (by start), which is not the update order.
QList<Meeting> makeMeetings(int count)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<Meeting> meetings;
    meetings.reserve(count);
    for (int i = 0; i < count; ++i) {
        Meeting meeting;
        meeting.id = QStringLiteral("m%1").arg(i);
        meeting.displayName = QStringLiteral("Weekly planning meeting number %1").arg(i);
        meeting.start = now - qint64(i) * 3'600'000;
        meeting.durationMs = i % 13 == 0 ? 0 : 60'000 + qint64(i % 50) * 61'000;
        meeting.status = i % 13 == 0 ? vorlen::MeetingStatus::recording : vorlen::MeetingStatus::ready;
        meeting.createdAt = meeting.start;
        meeting.updatedAt = meeting.start + qint64((i * 7919) % 1000) * 60'000;
        meetings.append(meeting);
    }
    return meetings;
}

void RecentOf(benchmark::State& state)
{
    const QList<Meeting> meetings = makeMeetings(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DesktopRecentMeetings::recentOf(meetings, DesktopRecentMeetings::defaultMaxItems));
}
BENCHMARK(RecentOf)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void SetMeetings(benchmark::State& state)
{
    const QList<Meeting> meetings = makeMeetings(int(state.range(0)));
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* recent = new DesktopRecentMeetings([](const Meeting&) {});
    column->addWidget(recent);
    page.resize(248, 400);
    page.show();
    for (auto _ : state) {
        recent->setMeetings(meetings);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(SetMeetings)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vorlen::registerVorlenFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
