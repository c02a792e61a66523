// The recording screen in the real app, offscreen, against the reference server on loopback, with
// a tone on the virtual microphone and on the speaker whose monitor the meeting audio records.
//
//   BM_RecordScreenRecording   CPU time of this process per second of recording (in % of one
//                              core) and the growth of its resident memory, with the meter and the
//                              clock live; VORLEN_BENCH_SECONDS sets the length (default 60)
//   BM_FinishLongRecording     from the finish request to the home screen for a recording of
//                              VORLEN_BENCH_LONG_SECONDS (default 600) of microphone and meeting
//                              audio: upload of both files, processing request, home
//
// Uses the PulseAudio server in PULSE_SERVER, or starts a private one with scripts/pulse-fixture.
#include "dev_server.h"
#include "host/system_audio/system_audio_plugin.h"
#include "process_usage.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_models/user.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

namespace {

using namespace vorlen;

// Polls the condition between short runs of the event loop, since the app's work needs this
// thread's events to advance. The condition is tested once more after the loop, so one that
// becomes true during the last pump still counts although the deadline has passed. It can
// therefore run again after returning true and must have no side effects.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        bench::pumpEvents(20);
    return condition();
}

// An unset variable or one that is not a number reads as 0, so it gives the fallback just as zero
// and negative values do: "90" gives 90, "1m" gives the fallback.
int envSeconds(const char* name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

// The app's container, signed in to a fresh server, with the host's system-audio service.
struct App
{
    // The server, messenger and plugin are members initialised before this body runs, so the port
    // is known and the messenger exists when the container is filled.
    App() : server(true)
    {
        container = std::make_unique<ProviderContainer>();
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        // Registered before the first read from the container, so nothing is built with another
        // server address.
        container->overrideWith(apiBaseUrlProvider, [url](ProviderContainer&) {
            return std::make_unique<StateProvider<QString>>(url);
        });
        container->read(hostMessengerProvider).set(&messenger);
        const std::string token = server.signUp("bench@example.test");
        const auto me = server.call("GET", "/v1/auth/me", token);
        // The user goes in before the token, so whatever reacts to the token finds the user
        // already set.
        container->read(authUserProvider).set(User::fromJson(nlohmann::ordered_json::parse(me.raw)));
        container->read(authTokenProvider).set(QString::fromStdString(token));
        // The local variable hides the member of the same name, hence the explicit this.
        this->token = token;
    }
    Router& router() { return container->read(appRouterProvider).router(); }
    // Shows the view at a fixed size before pushing, so the page opens in a visible window of the
    // same dimensions each time. The result is null when the page on top after the push is not a
    // RecordScreen.
    RecordScreen* open(const QString& location, std::any extra)
    {
        router().view()->resize(1100, 760);
        router().view()->show();
        router().push(location, std::move(extra));
        return dynamic_cast<RecordScreen*>(router().currentPage());
    }

    test::DevServer server;
    InProcessMessenger messenger;
    SystemAudioPlugin plugin{messenger};
    // Declared after the server, messenger and plugin so that it is destroyed before them: the
    // container holds a pointer to the messenger.
    std::unique_ptr<ProviderContainer> container;
    std::string token;
};

struct Players
{
    // Waits for sox to finish writing the tone, then starts both players without waiting, so they
    // play while the caller goes on.
    explicit Players(const QString& folder, int seconds)
    {
        const QString tone = QDir(folder).filePath(QStringLiteral("tone.wav"));
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                           QStringLiteral("-c"), QStringLiteral("2"), tone, QStringLiteral("synth"),
                           QString::number(seconds), QStringLiteral("sine"), QStringLiteral("440"),
                           QStringLiteral("vol"), QStringLiteral("0.5")});
        mic.start(QStringLiteral("paplay"), {QStringLiteral("--device=micsink"), tone});
        speaker.start(QStringLiteral("paplay"), {QStringLiteral("--device=spk"), tone});
    }
    // The tone is longer than the recording, so the players are killed and not awaited to their
    // natural end. Waiting afterwards reaps both processes before their QProcess objects go.
    ~Players()
    {
        mic.kill();
        speaker.kill();
        mic.waitForFinished();
        speaker.waitForFinished();
    }
    QProcess mic, speaker;
};

void BM_RecordScreenRecording(benchmark::State& state)
{
    const int seconds = envSeconds("VORLEN_BENCH_SECONDS", 60);
    QTemporaryDir dir;
    // Set before the App is made, so temporary files that follow TMPDIR land in the folder removed
    // at the end.
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    // The extra 60 seconds match the two waits of at most 30 seconds each that come before the
    // measurement: 60 seconds of recording get a tone of 120.
    Players players(dir.path(), seconds + 60);
    for (auto _ : state) {
        App app;
        RecordScreen* screen = app.open(QStringLiteral("/record"),
                                        RecordSettings{QStringLiteral("Bench"), std::nullopt, false, true});
        RecordScreenState* s = screen->state();
        if (!pumpUntil([s] { return s->canStart(); }, 30000)) {
            state.SkipWithError("the microphone did not get ready");
            return;
        }
        s->start();
        // Three seconds on the recording's clock keep the cost of starting the streams out of the
        // figures.
        if (!pumpUntil([s] { return s->isRecording() && s->elapsedMs() >= 3000; }, 30000)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        int levels = 0;
        // Connected only now, so level updates from the settling time are not counted.
        QObject::connect(s, &RecordScreenState::levelChanged, [&levels] { ++levels; });
        const double cpuBefore = bench::processCpuSeconds();
        const double rssBefore = bench::residentMegabytes();
        double rssPeak = rssBefore;
        QElapsedTimer wall;
        wall.start();
        // Pumps in slices of a second so that memory is sampled about once per second; a peak
        // between two samples goes unseen.
        while (wall.elapsed() < seconds * 1000LL) {
            bench::pumpEvents(1000);
            rssPeak = std::max(rssPeak, bench::residentMegabytes());
        }
        // The last slice can overrun the set length, so rates divide by the time that really
        // passed: 3.02 s of CPU over 60.4 s is 5 %.
        const double recorded = wall.elapsed() / 1000.0;
        const double cpu = bench::processCpuSeconds() - cpuBefore;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / recorded;
        state.counters["rss_mb_start"] = rssBefore;
        // This can be negative when memory is given back, while the peak growth starts from
        // rssBefore and cannot fall below zero.
        state.counters["rss_growth_mb"] = bench::residentMegabytes() - rssBefore;
        state.counters["rss_peak_growth_mb"] = rssPeak - rssBefore;
        state.counters["level_updates_per_s"] = levels / recorded;
        // The clock started before the measurement, so it reads at least about 3 s more than the
        // measured time.
        state.counters["clock_s"] = s->elapsedMs() / 1000.0;
        // Both sizes are read while the recording still runs, so they show what has reached the
        // files before stop().
        state.counters["mic_mb"] = QFileInfo(*s->micPath()).size() / 1e6;
        state.counters["system_mb"] = QFileInfo(*s->systemAudioPath()).size() / 1e6;

        QElapsedTimer finish;
        finish.start();
        s->stop();
        // The location is tested between pumps of 20 ms, so the figure can be late by about that
        // much.
        if (!pumpUntil([&app] { return app.router().location() == QStringLiteral("/"); }, 600000)) {
            state.SkipWithError("the finish did not reach home");
            return;
        }
        state.counters["stop_to_home_ms"] = finish.elapsed();
    }
}
// One iteration, because a single pass already lasts the whole recording. The benchmark's own time
// also includes signing in and the waits; the counters hold the actual figures.
BENCHMARK(BM_RecordScreenRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_FinishLongRecording(benchmark::State& state)
{
    const int seconds = envSeconds("VORLEN_BENCH_LONG_SECONDS", 600);
    QTemporaryDir dir;
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    // Set before keptRecordingsDirectory() is asked, so a path derived from it stays inside the
    // temporary folder.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    // A recording of that length, as a failed finish keeps it: microphone 44.1 kHz mono, meeting
    // audio 48 kHz stereo, 16-bit.
    const QString micTone = dir.filePath(QStringLiteral("mic.wav"));
    const QString systemTone = dir.filePath(QStringLiteral("system.wav"));
    // Both files are made once, before the timed loop.
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                       QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                       micTone, QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                       QStringLiteral("300"), QStringLiteral("vol"), QStringLiteral("0.3")});
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                       QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"),
                       systemTone, QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                       QStringLiteral("500"), QStringLiteral("vol"), QStringLiteral("0.3")});
    for (auto _ : state) {
        App app;
        // The meeting must exist first: its id names the kept files and forms the route opened
        // below.
        const auto created = app.server.call(
            "POST", "/v1/meetings", app.token,
            nlohmann::json{{"displayName", "Long"}, {"includeCamera", false}, {"includeSystemAudio", true}});
        const QString id = QString::fromStdString(created.body["id"].get<std::string>());
        const QDir kept(keptRecordingsDirectory());
        QFile::copy(micTone, kept.filePath(id + QStringLiteral("-mic.wav")));
        QFile::copy(systemTone, kept.filePath(id + QStringLiteral("-system.wav")));
        const double rssBefore = bench::residentMegabytes();
        QElapsedTimer finish;
        // Started before the screen opens, so building the page counts as part of the finish.
        finish.start();
        app.open(QStringLiteral("/record/") + id, UploadSavedRecordingRequest{});
        if (!pumpUntil([&app] { return app.router().location() == QStringLiteral("/"); }, 1800000)) {
            state.SkipWithError("the finish did not reach home");
            return;
        }
        state.counters["finish_to_home_ms"] = finish.elapsed();
        // Measured on the source tones, which stay in place whatever happens to the kept copies.
        // At 600 s that is 52.9 MB of microphone (44100 × 2 bytes) plus 115.2 MB of meeting audio
        // (48000 × 4 bytes), about 168 MB.
        state.counters["uploaded_mb"] = (QFileInfo(micTone).size() + QFileInfo(systemTone).size()) / 1e6;
        state.counters["rss_growth_mb"] = bench::residentMegabytes() - rssBefore;
    }
}
BENCHMARK(BM_FinishLongRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No socket exists at this path, so the run cannot reach the user's session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlen-bench-bus");
    QApplication app(argc, argv);
    registerVorlenFonts();
    QTemporaryDir pulseDir;
    const bool ownDaemon = qEnvironmentVariableIsEmpty("PULSE_SERVER");
    if (ownDaemon) {
        // A fixture that cannot be started or crashes also gives a nonzero result, and the program
        // ends before any benchmark runs.
        if (QProcess::execute(QStringLiteral(VORLEN_PULSE_FIXTURE),
                              {QStringLiteral("start"), pulseDir.path()}) != 0)
            return 1;
        qputenv("PULSE_SERVER", ("unix:" + pulseDir.path() + "/pulse/native").toLocal8Bit());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stops only a server started here, while pulseDir still exists; a server named by the caller
    // is left running.
    if (ownDaemon)
        QProcess::execute(QStringLiteral(VORLEN_PULSE_FIXTURE), {QStringLiteral("stop"), pulseDir.path()});
    return 0;
}
