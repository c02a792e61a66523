// Peak memory of the client while it uploads a large recording to a loopback server.
// The server runs in a child process, so only the client's memory is measured.

#include "process_usage.h"
#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <fstream>
#include <httplib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stays 0 until main reads the port from the pipe, which happens before the benchmark builds its
// client. The child is forked earlier, so its own copy is never filled.
int g_port = 0;

// Runs in the forked child and leaves through _exit on each path, so the child never goes on into
// main's benchmark code or runs the exit handlers copied from the parent.
[[noreturn]] void runSink(int portPipe)
{
    httplib::Server server;
    server.set_payload_max_length(std::numeric_limits<size_t>::max());
    server.Post(".*",
                [](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
                    // Both callbacks discard what they get, so the body is consumed piece by piece
                    // and not stored here. Returning true keeps the read going; false would abort
                    // the upload.
                    reader([](const httplib::MultipartFormData&) { return true; },
                           [](const char*, size_t) { return true; });
                    res.set_content("{}", "application/json");
                });
    const int port = server.bind_to_any_port("127.0.0.1");
    // The port is picked by the system at bind time, so it can only be reported now. It has to go
    // out before the listen call, which blocks while the server runs.
    if (write(portPipe, &port, sizeof port) != sizeof port)
        _exit(1);
    server.listen_after_bind();
    _exit(0);
}

// Blocks until the upload's coroutine has finished, running an event loop meanwhile, so a
// QCoreApplication must already exist.
void upload(vorlen::VorlenApiClient& client, const QString& path)
{
    QCoro::waitFor(client.uploadMedia(path, QStringLiteral("big.wav"), vorlen::MediaKind::microphone,
                                      QStringLiteral("m1"), QStringLiteral("audio/wav")));
}

void BM_UploadOneGigabyte(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.wav"));
    const QString big = dir.filePath(QStringLiteral("big.wav"));
    // Opening for writing creates the file, and the temporary closes it at once, so the warm-up
    // upload sends zero bytes.
    QFile(small).open(QIODevice::WriteOnly);
    QFile file(big);
    file.open(QIODevice::WriteOnly);
    file.resize(1ll << 30); // sparse: reading it costs no disk
    file.close();

    vorlen::VorlenApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(g_port));
    upload(client, small); // the network stack's own start-up is not the upload's cost
    // Taken after the warm-up and before the loop, so growth_mb is the later peak minus this
    // baseline: 60 MB idle and 75 MB peak give 15.
    const double idle = vorlen::bench::residentMegabytes();
    for (auto _ : state)
        upload(client, big);
    const double peak = vorlen::bench::peakResidentMegabytes();
    state.counters["idle_rss_mb"] = idle;
    state.counters["peak_rss_mb"] = peak;
    state.counters["growth_mb"] = peak - idle;
    state.SetBytesProcessed(state.iterations() * (1ll << 30));
}
BENCHMARK(BM_UploadOneGigabyte)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    // Forked before Qt or the benchmark library starts, so the child inherits none of their state.
    const pid_t sink = fork();
    if (sink == 0)
        runSink(fds[1]);
    if (read(fds[0], &g_port, sizeof g_port) != sizeof g_port)
        return 1;

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The sink serves until it is signalled; waitpid then reaps it so no zombie is left.
    kill(sink, SIGTERM);
    waitpid(sink, nullptr, 0);
    return 0;
}
