// A 3-hour meeting (2,700 segments of about 25 words, four renamed speakers, a full summary)
// exported to each format as the app does it: content from the bundle, the file's bytes, and the
// whole-file write into a temporary directory.

#include "vorlen_client/export/export_file.h"
#include "vorlen_client/export/export_format.h"
#include "vorlen_client/export/export_headings.h"
#include "vorlen_client/export/meeting_export_content.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_models/meeting_bundle.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace vorlen;

// The content is fixed by the segment index, so each run exports the same meeting. The 2,700
// segments spaced 4,000 ms apart fill exactly the 10,800,000 ms set as the duration.
MeetingBundle threeHourMeeting()
{
    static const QStringList words =
        QStringLiteral(
            "we should look at the numbers for the next quarter before we decide how the roadmap changes and "
            "who takes which part of the work so that nothing falls between two teams again this time")
            .split(u' ');
    MeetingBundle bundle;
    bundle.meeting.id = QStringLiteral("bench-meeting");
    bundle.meeting.displayName = QStringLiteral("Quarterly planning, all day");
    bundle.meeting.start = 1741075500000;
    bundle.meeting.durationMs = 3 * 3600 * 1000;
    bundle.meeting.language = QStringLiteral("en");
    Transcript transcript;
    transcript.language = QStringLiteral("en");
    const int segments = 2700;
    for (int i = 0; i < segments; ++i) {
        TranscriptSegment segment;
        segment.id = QStringLiteral("s%1").arg(i);
        // Ids count from 0 and labels from 1: segment 5 gets spk1 and "Speaker 2".
        segment.speakerId = QStringLiteral("spk%1").arg(i % 4);
        segment.speakerLabel = QStringLiteral("Speaker %1").arg(i % 4 + 1);
        // Each segment leaves a 200 ms gap before the next. The last one starts at 10,796,000 ms
        // and ends at 10,799,800, just inside the meeting.
        segment.startMs = qint64(i) * 4000;
        segment.endMs = segment.startMs + 3800;
        QStringList text;
        // The start moves on 7 words per segment and wraps around the 35-word list, so segment 4
        // begins at word 28 and runs past the end to word 17. The texts repeat every 5 segments.
        for (int w = 0; w < 25; ++w)
            text.append(words[(i * 7 + w) % words.size()]);
        segment.text = text.join(u' ') + QLatin1Char('.');
        transcript.segments.append(segment);
    }
    // The keys must match the speakerId values set in the loop, or a segment's speaker would have
    // no name here.
    transcript.speakerNames = {{QStringLiteral("spk0"), QStringLiteral("Ada")},
                               {QStringLiteral("spk1"), QStringLiteral("Bo")},
                               {QStringLiteral("spk2"), QStringLiteral("Cleo")},
                               {QStringLiteral("spk3"), QStringLiteral("Dag")}};
    bundle.transcript = transcript;
    MeetingSummary summary;
    summary.overview = QStringLiteral("A long planning day. ").repeated(20);
    for (int i = 0; i < 15; ++i) {
        summary.keyPoints.append(QStringLiteral("Key point %1 about the roadmap").arg(i));
        summary.decisions.append(QStringLiteral("Decision %1 taken by the group").arg(i));
        summary.actionItems.append(QStringLiteral("Action %1 for someone to do").arg(i));
    }
    bundle.summary = summary;
    return bundle;
}

// Built on the first call and kept for the life of the process, so both benchmarks read one
// shared, constant bundle.
const MeetingBundle& bundle()
{
    static const MeetingBundle meeting = threeHourMeeting();
    return meeting;
}

void BM_Content(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(meetingExportContent(bundle()));
}
BENCHMARK(BM_Content)->Unit(benchmark::kMillisecond);

// From the bundle to the file on disk.
void BM_Export(benchmark::State& state)
{
    // The argument is used as an index without a check, so the range registered below must stay
    // within the list of formats.
    const ExportFormat format = allExportFormats()[state.range(0)];
    state.SetLabel(exportFormatExtension(format).toStdString());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("meeting.") + exportFormatExtension(format));
    const ExportHeadings headings;
    qint64 bytes = 0;
    for (auto _ : state) {
        // The content is built anew in every iteration, so these times include the work BM_Content
        // measures alone.
        const QByteArray data = renderMeetingExport(format, meetingExportContent(bundle()), headings);
        writeExportFile(path, data);
        bytes = data.size();
    }
    state.counters["file_KB"] = double(bytes) / 1024.0;
}
// DenseRange includes both ends: six runs, for indices 0 to 5, each timed for at least one second.
BENCHMARK(BM_Export)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is constructed, so this has to come first.
    // A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt's font database needs the QGuiApplication, so fonts are registered after it and before
    // any benchmark renders.
    vorlen::registerVorlenFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
