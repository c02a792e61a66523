// Cost of recording the microphone and the system audio together: CPU time of this process per
// second of recording (in % of one core) and the growth of its resident memory.
//
// Two variants, run one after the other on the same sound server: /0 records as the app did before
// its captures were tuned for what a killed program loses (the microphone through Qt Multimedia
// with 250 ms buffers, headers refreshed every 0.5 s), /1 as it does now (the microphone through
// the sound server's protocol in 100 ms blocks, headers refreshed every 0.1 s). Both use today's
// meeting-audio capture.
//
// Uses the PulseAudio server in PULSE_SERVER, or starts a private one with scripts/pulse-fixture.
// VORLEN_BENCH_SECONDS sets the recording length (default 60).
#include "host/system_audio/system_audio_plugin.h"
#include "process_usage.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/services/recording/audio_recording_session.h"
#include "vorlen_client/services/recording/desktop_stream_audio_recording_session.h"
#include "vorlen_client/services/recording/pulse_microphone_recorder.h"
#include "vorlen_client/services/recording/qt_microphone_recorder.h"
#include "vorlen_client/services/recording/system_audio_capture.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Runs an event loop until the coroutine finishes and hands back its result, which lets the plain
// benchmark function call the asynchronous start and stop methods in sequence.
template <typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

void BM_RecordMicrophoneAndSystemAudio(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VORLEN_BENCH_SECONDS")
                            : 60;
    QTemporaryDir dir;
    // Something to record on both sources; the players are other processes.
    QProcess::execute("sox", {"-n", "-r", "48000", "-c", "2", dir.filePath("tone.wav"), "synth",
                              QString::number(seconds + 30), "sine", "440", "vol", "0.5"});
    QProcess micPlayer, speakerPlayer;
    micPlayer.start("paplay", {"--device=micsink", dir.filePath("tone.wav")});
    speakerPlayer.start("paplay", {"--device=spk", dir.filePath("tone.wav")});

    using namespace std::chrono_literals;
    const bool current = state.range(0) == 1;
    for (auto _ : state) {
        vorlen::InProcessMessenger messenger;
        vorlen::SystemAudioPlugin plugin(messenger, {}, vorlen::SystemAudioPlugin::kStopLimit,
                                         current ? vorlen::SystemAudioPlugin::kHeaderRefresh : 500ms);
        std::unique_ptr<vorlen::MicrophoneRecorder> recorder;
        if (current)
            recorder = std::make_unique<vorlen::PulseMicrophoneRecorder>();
        else
            recorder = std::make_unique<vorlen::QtMicrophoneRecorder>(nullptr, 250ms);
        auto session = std::make_unique<vorlen::DesktopStreamAudioRecordingSession>(
            std::move(recorder), vorlen::DesktopStreamAudioRecordingSession::kStopLimit,
            current ? vorlen::DesktopStreamAudioRecordingSession::kHeaderRefresh : 500ms);
        vorlen::SystemAudioCapture systemAudio(messenger);
        await(session->start(dir.filePath("mic.wav")));
        await(systemAudio.start(dir.filePath("system.wav")));
        vorlen::bench::pumpEvents(3000); // both streams settled

        const double cpuBefore = vorlen::bench::processCpuSeconds();
        const double rssBefore = vorlen::bench::residentMegabytes();
        QElapsedTimer wall;
        wall.start();
        vorlen::bench::pumpEvents(seconds * 1000);
        const double recorded = wall.elapsed() / 1000.0;
        const double cpu = vorlen::bench::processCpuSeconds() - cpuBefore;
        const double rssAfter = vorlen::bench::residentMegabytes();

        await(session->stop());
        await(systemAudio.stop());
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / recorded;
        state.counters["rss_growth_mb"] = rssAfter - rssBefore;
        state.counters["rss_mb"] = rssAfter;
        state.counters["mic_mb"] = QFile(dir.filePath("mic.wav")).size() / 1e6;
        state.counters["system_mb"] = QFile(dir.filePath("system.wav")).size() / 1e6;
    }
    micPlayer.kill();
    speakerPlayer.kill();
    micPlayer.waitForFinished();
    speakerPlayer.waitForFinished();
}
BENCHMARK(BM_RecordMicrophoneAndSystemAudio)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir pulseDir;
    // Kept from before PULSE_SERVER is set, so that only a daemon started here is stopped at the
    // end.
    const bool ownDaemon = qEnvironmentVariableIsEmpty("PULSE_SERVER");
    if (ownDaemon) {
        if (QProcess::execute(VORLEN_PULSE_FIXTURE, {"start", pulseDir.path()}) != 0)
            return 1;
        qputenv("PULSE_SERVER", ("unix:" + pulseDir.path() + "/pulse/native").toLocal8Bit());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ownDaemon)
        QProcess::execute(VORLEN_PULSE_FIXTURE, {"stop", pulseDir.path()});
    return 0;
}
