// The echo removal pass that runs at stop, over a meeting heard on speakers made by
// scripts/echo-fixture (VORLEN_BENCH_SECONDS long, default 600, with 100 ppm of drift between
// the two clocks).
//
//   BM_EchoRemoval   pass_s: wall time of the pass (one thread, as at stop); pass_s_per_hour: the
//                    same per hour of recording; erle_db, erle_first_2min_db, erle_last_2min_db:
//                    the echo's loss while only the far end speaks; near_change_db and
//                    double_talk_change_db: the near end's level after the pass against before;
//                    rss_peak_growth_mb: memory the pass needed
#include "process_usage.h"
#include "vorlen_echo/echo_figures.h"
#include "vorlen_echo/echo_remover.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

using namespace vorlen;

void BM_EchoRemoval(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS")
                            : 600;
    QTemporaryDir dir;
    const std::string fixture = dir.filePath(QStringLiteral("fixture")).toStdString();
    if (QProcess::execute(QStringLiteral(VORLEN_ECHO_FIXTURE),
                          {QStringLiteral("make"), QString::fromStdString(fixture),
                           QStringLiteral("--seconds"), QString::number(seconds),
                           QStringLiteral("--drift-ppm"), QStringLiteral("100")}) != 0) {
        state.SkipWithError("scripts/echo-fixture failed");
        return;
    }
    const std::string mic = fixture + "/microphone.wav", meeting = fixture + "/meeting.wav";
    const std::string cleaned = fixture + "/cleaned.wav";
    for (auto _ : state) {
        std::remove(cleaned.c_str());
        bench::resetPeakResident();
        const double rssBefore = bench::residentMegabytes();
        const auto start = std::chrono::steady_clock::now();
        const EchoRemovalReport report = EchoRemover::run(mic, meeting, cleaned);
        const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["pass_s"] = pass;
        state.counters["pass_s_per_hour"] = pass * 3600.0 / seconds;
        state.counters["rss_peak_growth_mb"] = bench::peakResidentMegabytes() - rssBefore;
        state.counters["drift_ppm"] = report.alignment.drift * 1e6;
        const auto turns = EchoFigures::readTurns(fixture + "/turns.txt");
        const std::string near = fixture + "/near.wav";
        const EchoFigures all = EchoFigures::measure(mic, cleaned, near, turns);
        const EchoFigures first = EchoFigures::measure(mic, cleaned, near, turns, 0, 120'000);
        const EchoFigures last =
            EchoFigures::measure(mic, cleaned, near, turns, turns.back().endMs - 120'000);
        state.counters["erle_db"] = all.erleDb;
        state.counters["erle_first_2min_db"] = first.erleDb;
        state.counters["erle_last_2min_db"] = last.erleDb;
        state.counters["near_change_db"] = all.nearChangeDb;
        state.counters["double_talk_change_db"] = all.doubleTalkChangeDb;
    }
}
BENCHMARK(BM_EchoRemoval)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
