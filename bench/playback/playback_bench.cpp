// The review screen's playback figures. A child process serves the meeting's files on loopback
// (so only the client's memory counts): a sparse 1 GB file as the camera recording, and a real
// playable video. Measured: peak RSS growth while the 1 GB file is downloaded to disk; the
// time from the last byte of a playable video to the player having it open; the CPU time per
// second of playing audio with the playback bar on screen.

#include "process_usage.h"
#include "test_media.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/screens/review/playback/meeting_playback_bar.h"
#include "vorlen_client/services/playback/meeting_media_files.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/services/playback/mpv_media_player.h"

#include <QApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <httplib.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int g_port = 0;
QString g_folder;

// Serves "<folder>/<kind>" for GET .../media/<kind>, as the reference server does: from disk, in
// pieces, with the stored content type.
[[noreturn]] void runServer(int portPipe, std::string folder)
{
    httplib::Server server;
    server.Get(R"(/v1/meetings/[^/]+/media/([a-z]+))", [folder](const httplib::Request& req,
                                                                httplib::Response& res) {
        const std::string path = folder + "/" + req.matches[1].str();
        std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "rb"), [](std::FILE* f) {
            if (f)
                std::fclose(f);
        });
        if (!file) {
            res.status = 404;
            return;
        }
        std::fseek(file.get(), 0, SEEK_END);
        const long size = std::ftell(file.get());
        std::fseek(file.get(), 0, SEEK_SET);
        const char* type = req.matches[1].str() == "microphone" ? "audio/wav" : "video/mp4";
        res.set_content_provider(
            size_t(size), type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
                char buffer[1 << 16];
                std::fseek(file.get(), long(offset), SEEK_SET);
                const size_t got = std::fread(buffer, 1, std::min(length, sizeof buffer), file.get());
                return got > 0 && sink.write(buffer, got);
            });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (write(portPipe, &port, sizeof port) != sizeof port)
        _exit(1);
    server.listen_after_bind();
    _exit(0);
}

vorlen::VorlenApiClient& client()
{
    static vorlen::VorlenApiClient api(QStringLiteral("http://127.0.0.1:%1").arg(g_port));
    return api;
}

template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// As the review screen does: streamed into a private file that takes its name once complete.
QString downloadAndWrite(const QString& folder, vorlen::MediaKind kind)
{
    return wait(vorlen::meeting_media_files::download(client(), folder, QStringLiteral("m1"), kind));
}

void BM_DownloadOneGigabyteCameraFile(benchmark::State& state)
{
    QTemporaryDir out;
    downloadAndWrite(out.path(), vorlen::MediaKind::microphone); // the network stack's start-up
    const double before = vorlen::bench::residentMegabytes();
    vorlen::bench::resetPeakResident();
    for (auto _ : state)
        downloadAndWrite(out.path(), vorlen::MediaKind::webcam);
    const double peak = vorlen::bench::peakResidentMegabytes();
    state.counters["rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = peak;
    state.counters["growth_MB"] = peak - before;
    state.SetBytesProcessed(state.iterations() * (1ll << 30));
}
BENCHMARK(BM_DownloadOneGigabyteCameraFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the moment the video's last byte has arrived to the player holding it open and paused,
// ready to play: writing the file, starting libmpv's player and its renderer, opening the file.
void BM_LastByteToPlayable(benchmark::State& state)
{
    QTemporaryDir out;
    for (auto _ : state) {
        state.PauseTiming();
        // The playable video is served as the "system" file; the sparse one is the camera's. It
        // is written as it arrives, so after its last byte only the rename is left, which is
        // part of the download.
        const QString path = downloadAndWrite(out.path(), vorlen::MediaKind::system);
        vorlen::MeetingPlaybackController controller;
        state.ResumeTiming();
        wait(controller.load(0, std::nullopt, path));
        if (controller.error() || !controller.videoOutput()) {
            state.SkipWithError("the video did not open");
            return;
        }
        state.PauseTiming();
        controller.dispose();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LastByteToPlayable)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlayingAudioWithTheBarOnScreen(benchmark::State& state)
{
    QTemporaryDir out;
    const QString path = downloadAndWrite(out.path(), vorlen::MediaKind::microphone);
    vorlen::MeetingPlaybackController controller;
    wait(controller.load(0, path, std::nullopt));
    vorlen::MeetingPlaybackBar bar(controller);
    bar.resize(1280, vorlen::MeetingPlaybackBar::barHeight);
    bar.show();
    controller.togglePlay();
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    for (auto _ : state) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto started = std::chrono::steady_clock::now();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const double wallS =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        const double cpuS = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                            seconds(before.ru_stime);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpuS / wallS;
        state.counters["playing"] = controller.isPlaying() ? 1 : 0;
        state.counters["position_s"] = double(controller.positionMs()) / 1000.0;
    }
    controller.dispose();
}
BENCHMARK(BM_PlayingAudioWithTheBarOnScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir served;
    {
        QFile big(served.filePath(QStringLiteral("webcam")));
        big.open(QIODevice::WriteOnly);
        big.resize(1ll << 30); // sparse: serving it costs no disk
    }
    {
        QFile tone(served.filePath(QStringLiteral("microphone")));
        tone.open(QIODevice::WriteOnly);
        const std::string wav = vorlen::test::toneWav(120000);
        tone.write(wav.data(), qint64(wav.size()));
    }
    // A real camera-like video for the time to playable: 60 s of 1280x720 at 30 frames a second.
    if (!vorlen::test::writeTestVideo(served.filePath(QStringLiteral("system")), 1800, QSize(1280, 720)))
        return 1;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        runServer(pipe[1], served.path().toStdString());
    }
    ::close(pipe[1]);
    if (read(pipe[0], &g_port, sizeof g_port) != sizeof g_port)
        return 1;

    QApplication app(argc, argv);
    vorlen::MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}
