// The meeting list in a window with 100 and with 10,000 meetings, offscreen:
// - FirstFrame: from handing the list its meetings to the first frame that shows a card (the
//   counter full_layout_ms is the time until the scroll bar stays put);
// - PeakRss: the peak resident memory of a fresh process that shows the list, laid out in full
//   and scrolled to its end (each case in a child process of its own; 0 meetings is the base);
// - ScrollPage: one page down and the frame painted, over the fully laid out list of 10,000.
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/meeting_list/meeting_card_content.h"
#include "vorlen_client/meeting_list/meeting_list.h"
#include "vorlen_client/meeting_list/meeting_list_card.h"
#include "vorlen_client/meeting_list/meeting_list_view.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using vorlen::Meeting;
using vorlen::MeetingList;
using vorlen::MeetingListData;

QList<Meeting> makeMeetings(int count)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<Meeting> meetings;
    meetings.reserve(count);
    for (int i = 0; i < count; ++i) {
        Meeting meeting;
        meeting.id = QStringLiteral("m%1").arg(i);
        meeting.displayName = QStringLiteral("Weekly planning meeting number %1").arg(i);
        meeting.title = i % 3 == 0 ? QStringLiteral("Budget, hiring and the roadmap for next quarter")
                                   : QStringLiteral("Untitled meeting");
        meeting.start = now - qint64(i) * 3'600'000;
        meeting.durationMs = 60'000 + qint64(i % 50) * 61'000;
        meeting.language = i % 2 ? QStringLiteral("sv") : QStringLiteral("en");
        meeting.status = i % 11 == 0 ? vorlen::MeetingStatus::processing : vorlen::MeetingStatus::ready;
        if (i % 4 == 0)
            meeting.categoryTopics = {QStringLiteral("Budget"), QStringLiteral("Hiring"),
                                      QStringLiteral("Roadmap")};
        meeting.createdAt = meeting.start;
        meeting.updatedAt = meeting.start + meeting.durationMs;
        meetings.append(meeting);
    }
    return meetings;
}

// Passes everything to the list's own card painter and notes that a card was painted.
class PaintProbe : public QStyledItemDelegate
{
public:
    explicit PaintProbe(QAbstractItemDelegate* inner) : m_inner(inner) {}
    bool painted = false;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const_cast<PaintProbe*>(this)->painted = true;
        m_inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_inner->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate* m_inner;
};

struct Window
{
    Window()
    {
        list.resize(900, 700);
        list.show();
        QApplication::processEvents();
        probe = new PaintProbe(list.view()->itemDelegate());
        list.view()->setItemDelegate(probe);
    }
    ~Window() { list.view()->setItemDelegate(nullptr), delete probe; }

    // Processes events until every row is placed: the scroll bar's length stays put over a few
    // turns of the event loop.
    void waitForFullLayout()
    {
        const QScrollBar* scroll = list.view()->verticalScrollBar();
        int stableFor = 0;
        int maximum = -1;
        while (stableFor < 3) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            stableFor = scroll->maximum() == maximum ? stableFor + 1 : 0;
            maximum = scroll->maximum();
        }
    }

    MeetingList list;
    PaintProbe* probe = nullptr;
};

MeetingListData dataOf(const QList<Meeting>& meetings)
{
    MeetingListData data;
    data.meetings = meetings;
    data.showFolderName = true;
    return data;
}

void BM_FirstFrame(benchmark::State& state)
{
    const QList<Meeting> meetings = makeMeetings(int(state.range(0)));
    double fullLayoutMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        window->list.setData(dataOf(meetings));
        while (!window->probe->painted)
            QApplication::processEvents();
        state.PauseTiming();
        // Until the scroll bar covers every row (not part of the timed figure).
        window->waitForFullLayout();
        fullLayoutMs += double(clock.nsecsElapsed()) / 1e6;
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["full_layout_ms"] = benchmark::Counter(fullLayoutMs / double(state.iterations()));
}
BENCHMARK(BM_FirstFrame)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_ScrollPage(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Window window;
    window.list.setData(dataOf(makeMeetings(rows)));
    QListView* view = window.list.view();
    view->doItemsLayout();
    QScrollBar* scroll = view->verticalScrollBar();
    for (auto _ : state) {
        const int next = scroll->value() + scroll->pageStep();
        scroll->setValue(next > scroll->maximum() ? 0 : next);
        view->viewport()->repaint();
    }
    state.counters["page_px"] = scroll->pageStep();
}
BENCHMARK(BM_ScrollPage)->Arg(10'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The home screen's poll while scrolled half-way down 10,000 meetings: the same meetings with one
// renamed (updated in place), or one more meeting on top (a new list that keeps its place).
void BM_Refresh(benchmark::State& state)
{
    const bool oneMore = state.range(0) == 1;
    const QList<Meeting> base = makeMeetings(10'000);
    QList<Meeting> changed = base;
    if (oneMore)
        changed.prepend(makeMeetings(1).first()), changed.first().id = QStringLiteral("new");
    Window window;
    window.list.setData(dataOf(base));
    window.waitForFullLayout();
    QScrollBar* scroll = window.list.view()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    QApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        QList<Meeting> next = flip ? changed : base;
        if (!oneMore)
            next[5000].displayName = flip ? QStringLiteral("Renamed") : base[5000].displayName;
        window.probe->painted = false;
        window.list.setData(dataOf(next));
        while (!window.probe->painted)
            QApplication::processEvents();
    }
    state.counters["scroll_kept"] = scroll->value() > 0 ? 1 : 0;
}
BENCHMARK(BM_Refresh)->Arg(0)->Arg(1)->ArgName("one_more")->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of measuring one row: its facts text, and its card's layout.
void BM_RowFacts(benchmark::State& state)
{
    const QList<Meeting> meetings = makeMeetings(100);
    const vorlen::VorlenL10n texts = vorlen::l10n();
    const QDateTime now = QDateTime::currentDateTime();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            vorlen::meetingListFacts(meetings[i++ % 100], std::nullopt, true, texts, now));
}
BENCHMARK(BM_RowFacts)->Unit(benchmark::kMicrosecond);

void BM_RowLayout(benchmark::State& state)
{
    const QList<Meeting> meetings = makeMeetings(100);
    const vorlen::VorlenL10n texts = vorlen::l10n();
    const QString facts =
        vorlen::meetingListFacts(meetings[1], std::nullopt, true, texts, QDateTime::currentDateTime());
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vorlen::MeetingListCard::layout(meetings[i++ % 100], facts, 880,
                                                                 vorlen::currentVorlenColors(), texts));
}
BENCHMARK(BM_RowLayout)->Unit(benchmark::kMicrosecond);

void BM_RowMeasure(benchmark::State& state)
{
    const QList<Meeting> meetings = makeMeetings(100);
    const vorlen::VorlenL10n texts = vorlen::l10n();
    const QString facts =
        vorlen::meetingListFacts(meetings[1], std::nullopt, true, texts, QDateTime::currentDateTime());
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vorlen::MeetingListCard::measure(meetings[i++ % 100], facts, 880, texts));
}
BENCHMARK(BM_RowMeasure)->Unit(benchmark::kMicrosecond);

void BM_TextAdvance(benchmark::State& state)
{
    const QFontMetricsF metrics(vorlen::VorlenTextTheme::caption(QColor()).font());
    const QList<Meeting> meetings = makeMeetings(100);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.horizontalAdvance(meetings[i++ % 100].displayName));
}
BENCHMARK(BM_TextAdvance)->Unit(benchmark::kMicrosecond);

// Runs the child mode of this program and reads the peak resident memory it reports. The
// child's own figure (VmHWM) is taken: the kernel's count for a spawned child would include the
// memory of this process, which the child shares until it starts the program anew.
double childPeakRssMegabytes(int rows)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--rss-child"), QString::number(rows)});
    if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double kilobytes = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? kilobytes / 1024.0 : -1;
}

void BM_PeakRss(benchmark::State& state)
{
    double peak = 0;
    for (auto _ : state)
        peak = childPeakRssMegabytes(int(state.range(0)));
    if (peak < 0)
        state.SkipWithError("the child process failed");
    state.counters["peak_rss_mb"] = peak;
}
BENCHMARK(BM_PeakRss)
    ->Arg(0)
    ->Arg(100)
    ->Arg(10'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The child: shows the list once, laid out in full, scrolled through once.
int runRssChild(int rows)
{
    Window window;
    window.list.setData(dataOf(makeMeetings(rows)));
    while (rows > 0 && !window.probe->painted)
        QApplication::processEvents();
    if (rows > 0) {
        window.waitForFullLayout();
        QScrollBar* scroll = window.list.view()->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        window.list.view()->viewport()->repaint();
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            std::printf("%s\n", line.mid(6).trimmed().split(' ').first().constData());
            return 0;
        }
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vorlen::registerVorlenFonts();
    if (argc == 3 && std::strcmp(argv[1], "--rss-child") == 0)
        return runRssChild(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
