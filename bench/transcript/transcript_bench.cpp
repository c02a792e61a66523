// The transcript view in a window, offscreen, over 200 and 20,000 segments (about half a second
// each, four speakers, sentences of a few words to several lines):
// - SetPosition: one playback position event that moves the highlight to the next segment and
//   brings it into view, near the start, the middle and the end of the meeting. "Animated" is
//   what the app does (the scroll then runs over the next frames, painted outside the timing);
//   "Instant" also moves the scroll position and measures the rows it uncovers.
// - ScrollPage: one page down and the viewport painted into an image.
// - FirstFrame: from handing a fresh view its transcript to the first painted frame.
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/screens/review/transcript/transcript_view.h"
#include "vorlen_models/transcript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

using vorlen::Transcript;
using vorlen::TranscriptSegment;
using vorlen::TranscriptView;

constexpr qint64 kSegmentMs = 500;

std::shared_ptr<const Transcript> makeTranscript(int count)
{
    static const QStringList sentences = {
        QStringLiteral("Okay."),
        QStringLiteral("Yes, exactly."),
        QStringLiteral("Let us start with the budget."),
        QStringLiteral("Can everyone hear me?"),
        QStringLiteral("I think we should move the launch by a week."),
        QStringLiteral("The numbers from March look better than we expected, mostly because of the two new "
                       "customers in the north."),
        QStringLiteral("Right."),
        QStringLiteral("Could you share the slides again? I missed the part about hiring."),
        QStringLiteral(
            "We went through the travel line yesterday and it is well over what we planned, so I "
            "would like us to decide today whether the conference comes out of the training budget "
            "or whether we take it to finance next week."),
        QStringLiteral("Mm-hm."),
        QStringLiteral("That works for me."),
        QStringLiteral("So the action is on Maria to send the revised plan by Friday."),
    };
    static const QStringList speakers = {QStringLiteral("SPEAKER_00"), QStringLiteral("SPEAKER_01"),
                                         QStringLiteral("SPEAKER_02"), QStringLiteral("SPEAKER_03")};
    auto transcript = std::make_shared<Transcript>();
    transcript->language = QStringLiteral("en");
    transcript->speakers = speakers;
    transcript->segments.reserve(count);
    for (int i = 0; i < count; ++i) {
        TranscriptSegment segment;
        segment.id = QStringLiteral("seg-%1").arg(i);
        segment.speakerId = speakers.at((i / 3 + i % 2) % speakers.size());
        segment.speakerLabel = QStringLiteral("Speaker %1").arg(segment.speakerId.right(1));
        segment.text = sentences.at((i * 7 + i / 5) % sentences.size());
        segment.startMs = qint64(i) * kSegmentMs;
        segment.endMs = segment.startMs + kSegmentMs - 40;
        transcript->segments.append(segment);
    }
    transcript->durationMs = qint64(count) * kSegmentMs;
    return transcript;
}

const std::shared_ptr<const Transcript>& transcriptOf(int count)
{
    static const auto small = makeTranscript(200);
    static const auto large = makeTranscript(20'000);
    return count == 200 ? small : large;
}

struct Window
{
    Window()
    {
        view.resize(900, 700);
        view.show();
        QApplication::processEvents();
    }

    void paintPending()
    {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    TranscriptView view;
};

enum Where { start, middle, end };
enum Scroll { animated, instant };

// A run of consecutive segments at the start, in the middle or at the end of the meeting.
int firstSegment(int count, int where, int run)
{
    switch (where) {
    case start:
        return 0;
    case middle:
        return count / 2;
    default:
        return count - run - 1;
    }
}

void BM_SetPosition(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int where = int(state.range(1));
    const bool animate = state.range(2) == animated;
    constexpr int run = 60;
    Window window;
    window.view.setScrollAnimationDuration(animate ? TranscriptView::scrollDurationMs : 0);
    window.view.setTranscript(transcriptOf(count));
    const int first = firstSegment(count, where, run);
    int segment = first;
    window.view.setPosition(qint64(segment) * kSegmentMs);
    window.view.finishScrollAnimation();
    window.paintPending();
    int scrolled = 0;
    for (auto _ : state) {
        segment = segment + 1 > first + run ? first + 1 : segment + 1;
        const int before = window.view.verticalScrollBar()->value();
        QElapsedTimer clock;
        clock.start();
        window.view.setPosition(qint64(segment) * kSegmentMs + 10);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (window.view.currentSegment() != segment)
            state.SkipWithError("highlight did not move");
        // The frames in between, untimed: the scroll runs to its end and is painted.
        window.view.finishScrollAnimation();
        scrolled += window.view.verticalScrollBar()->value() != before ? 1 : 0;
        window.paintPending();
    }
    state.counters["scrolled_share"] = double(scrolled) / double(state.iterations());
}
BENCHMARK(BM_SetPosition)
    ->ArgNames({"segments", "where", "instant"})
    ->ArgsProduct({{200, 20'000}, {start, middle, end}, {animated, instant}})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ScrollPage(benchmark::State& state)
{
    Window window;
    window.view.setTranscript(transcriptOf(int(state.range(0))));
    window.paintPending();
    QScrollBar* bar = window.view.verticalScrollBar();
    QImage frame(window.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    bar->setValue(bar->maximum() / 3);
    for (auto _ : state) {
        if (bar->value() + bar->pageStep() > bar->maximum()) {
            state.PauseTiming();
            bar->setValue(bar->maximum() / 3);
            state.ResumeTiming();
        }
        bar->setValue(bar->value() + bar->pageStep());
        window.view.viewport()->render(&frame);
    }
    state.counters["page_px"] = bar->pageStep();
    state.counters["rows_measured"] = window.view.measuredRowCount();
}
BENCHMARK(BM_ScrollPage)->Arg(200)->Arg(20'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FirstFrame(benchmark::State& state)
{
    const auto& transcript = transcriptOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        state.ResumeTiming();
        window->view.setTranscript(transcript);
        window->view.viewport()->repaint();
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFrame)->Arg(200)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The parts of a first frame that grow with the transcript, on a view already shown.
void BM_SetTranscriptOnly(benchmark::State& state)
{
    const auto& transcript = transcriptOf(int(state.range(0)));
    const auto empty = std::make_shared<const Transcript>();
    Window window;
    for (auto _ : state) {
        window.view.setTranscript(transcript);
        state.PauseTiming();
        window.view.setTranscript(empty);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetTranscriptOnly)->Arg(200)->Arg(20'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

long residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// What a bundle's transcript costs in memory once shown: from the bytes the server sends, read
// into the record, handed to a fresh view and painted. Reported as the growth of the resident set.
void BM_ShownTranscriptMemory(benchmark::State& state)
{
    const QByteArray bytes = QByteArray::fromStdString(transcriptOf(int(state.range(0)))->toJson().dump());
    for (auto _ : state) {
        const long before = residentBytes();
        auto transcript = std::make_shared<const Transcript>(Transcript::fromJsonBytes(bytes));
        Window window;
        window.view.setTranscript(transcript);
        window.view.viewport()->repaint();
        state.counters["rss_growth_mb"] = double(residentBytes() - before) / (1024.0 * 1024.0);
        state.counters["bytes_mb"] = double(bytes.size()) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_ShownTranscriptMemory)->Arg(200)->Arg(20'000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
