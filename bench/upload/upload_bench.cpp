// The finish of an hour-long meeting through a 10 Mbit/s uplink: the recording screen's saved
// upload of a kept take (microphone 44.1 kHz mono, meeting audio 48 kHz stereo, generated
// speech-like audio) against the reference server, whose reading of uploads is held to the
// uplink's rate.
//
//   BM_StopToProcessing/0   compression off: the WAVs as they lie on disk (today's path)
//   BM_StopToProcessing/1   compression on: both tracks as MP3
//
// Counters: uploaded_mb (what the server received), stop_to_processing_s (from the finish's start
// to the server accepting the processing request), compress_mic_s / compress_system_s (time in
// each compressing stage), upload_s (time in the uploading stages).
//
// VORLEN_BENCH_MINUTES sets the recording's length (default 60); VORLEN_BENCH_UPLINK_KBIT the
// uplink (default 10000). Needs about 2.2 GB free in the temporary directory for an hour.
#include "dev_server.h"
#include "process_usage.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/screens/record/meeting_not_finished_dialog.h"
#include "vorlen_client/screens/record/record_screen.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/upload_compression_provider.h"
#include "vorlen_media/wav_file_writer.h"
#include "vorlen_models/user.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorlen;

int envValue(const char* name, int fallback)
{
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        bench::pumpEvents(20);
    return condition();
}

// Speech-like audio: syllables of a voiced tone whose pitch wanders, shaped by a few formant-like
// harmonics, with breath noise, pauses between phrases and turns of silence (the other side
// talking). Deterministic per seed.
void writeSpeechLike(const QString& path, std::uint32_t rate, std::uint16_t channels, int seconds, int seed)
{
    WavFileWriter writer(rate, channels);
    writer.open(path);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<std::int16_t> block;
    double phase = 0;
    double pitch = 120 + 60 * uniform(random);
    const std::int64_t total = static_cast<std::int64_t>(rate) * seconds;
    std::int64_t frame = 0;
    while (frame < total) {
        // One turn: talking for 2-12 s, or listening (near silence) as long.
        const bool talking = uniform(random) < 0.55;
        const auto turn = static_cast<std::int64_t>(rate * (2 + 10 * uniform(random)));
        const double syllableHz = 3.5 + 2 * uniform(random);
        const double basePitch = 100 + 120 * uniform(random);
        block.assign(static_cast<size_t>(std::min(turn, total - frame)) * channels, 0);
        for (size_t i = 0; i < block.size() / channels; ++i) {
            const double t = static_cast<double>(frame + static_cast<std::int64_t>(i)) / rate;
            double v = 0.002 * noise(random);
            if (talking) {
                pitch += (basePitch + 25 * std::sin(2 * M_PI * 0.4 * t) - pitch) * 0.001;
                phase += 2 * M_PI * pitch / rate;
                const double envelope = std::pow(std::max(0.0, std::sin(M_PI * syllableHz * t)), 1.5);
                const double voiced = 0.45 * std::sin(phase) + 0.3 * std::sin(2 * phase + 0.3) +
                                      0.18 * std::sin(3 * phase + 1.1) + 0.1 * std::sin(5 * phase);
                v += envelope * (voiced * 0.5 + 0.04 * noise(random));
            }
            const auto sample = static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 26000);
            for (int c = 0; c < channels; ++c)
                block[i * channels + static_cast<size_t>(c)] = sample;
        }
        writer.write(reinterpret_cast<const char*>(block.data()),
                     static_cast<std::int64_t>(block.size() * 2));
        frame += static_cast<std::int64_t>(block.size() / channels);
    }
    writer.finish();
}

struct Recording
{
    Recording()
    {
        const int minutes = envValue("VORLEN_BENCH_MINUTES", 60);
        mic = dir.filePath(QStringLiteral("mic.wav"));
        system = dir.filePath(QStringLiteral("system.wav"));
        writeSpeechLike(mic, 44100, 1, minutes * 60, 1);
        writeSpeechLike(system, 48000, 2, minutes * 60, 2);
    }
    QTemporaryDir dir;
    QString mic, system;
};

const Recording& recording()
{
    static const Recording made;
    return made;
}

void BM_StopToProcessing(benchmark::State& state)
{
    const bool compress = state.range(0) != 0;
    const Recording& take = recording();
    QTemporaryDir home;
    qputenv("TMPDIR", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    const std::string uplink = std::to_string(envValue("VORLEN_BENCH_UPLINK_KBIT", 10000));
    for (auto _ : state) {
        test::DevServer server(true, {}, {"--upload-limit-kbit", uplink});
        ProviderContainer container;
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        container.overrideWith(apiBaseUrlProvider, [url](ProviderContainer&) {
            return std::make_unique<StateProvider<QString>>(url);
        });
        const QString settingsPath = home.filePath(QStringLiteral("settings.ini"));
        container.overrideWith(uploadCompressionProvider, [settingsPath, compress](ProviderContainer&) {
            auto* settings = new QSettings(settingsPath, QSettings::IniFormat);
            auto setting = std::make_unique<UploadCompressionSetting>(settings);
            settings->setParent(setting.get());
            setting->setEnabled(compress);
            return setting;
        });
        const std::string token = server.signUp("bench@example.test");
        const auto me = server.call("GET", "/v1/auth/me", token);
        container.read(authUserProvider).set(User::fromJson(nlohmann::ordered_json::parse(me.raw)));
        container.read(authTokenProvider).set(QString::fromStdString(token));
        const auto created = server.call("POST", "/v1/meetings", token,
                                         nlohmann::json{{"displayName", "An hour"},
                                                        {"includeCamera", false},
                                                        {"includeSystemAudio", true}});
        const QString id = QString::fromStdString(created.body["id"].get<std::string>());
        // The take as a failed finish keeps it; a hard link costs no copy of the gigabyte.
        const QDir kept(keptRecordingsDirectory());
        for (const auto& [from, suffix] :
             {std::pair{take.mic, "-mic.wav"}, std::pair{take.system, "-system.wav"}}) {
            const QString to = kept.filePath(id + QLatin1String(suffix));
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                QFile::copy(from, to);
        }

        Router& router = container.read(appRouterProvider).router();
        router.view()->resize(1100, 760);
        router.view()->show();
        QElapsedTimer clock;
        clock.start();
        router.push(QStringLiteral("/record/") + id, UploadSavedRecordingRequest{});
        auto* screen = dynamic_cast<RecordScreen*>(router.currentPage());
        if (!screen) {
            state.SkipWithError("the recording screen did not open");
            return;
        }
        // When each stage was first shown (a stage's progress texts start with its text).
        const VorlenL10n texts = l10n();
        const std::vector<QString> stages{texts.compressingAudio(), texts.uploadingAudio(),
                                          texts.compressingMeetingAudio(), texts.uploadingMeetingAudio(),
                                          texts.handingToProcessing()};
        std::map<QString, qint64> firstSeen;
        RecordScreenState* s = screen->state();
        QObject::connect(s, &RecordScreenState::changed, s, [&] {
            const QString status = s->footerStatus();
            for (const QString& stage : stages)
                if (status.startsWith(stage) && !firstSeen.count(stage))
                    firstSeen[stage] = clock.elapsed();
        });
        firstSeen[texts.compressingAudio()] = 0;
        // A failed finish waits in its dialog for a person: the run ends there, with its text.
        const QPointer<RecordScreen> shown(screen);
        const auto failure = [&shown] { return shown ? shown->failureDialog() : nullptr; };
        const bool home =
            pumpUntil([&] { return router.location() == QStringLiteral("/") || failure(); }, 4 * 3600 * 1000);
        if (failure() || !home) {
            const auto* text =
                failure() ? failure()->findChild<QLabel*>(QStringLiteral("failureText")) : nullptr;
            const std::string why = text ? text->text().toStdString() : "the finish did not reach home";
            state.SkipWithError(why.c_str());
            return;
        }
        const double total = clock.elapsed() / 1000.0;
        state.SetIterationTime(total);
        double uploaded = 0;
        const test::DevServer::Reply log = server.call("GET", "/__test/requests");
        for (const auto& upload : log.body["uploads"])
            uploaded += upload["size"].get<double>();
        const auto at = [&](const QString& stage) {
            return firstSeen.count(stage) ? firstSeen[stage] / 1000.0 : 0.0;
        };
        state.counters["uploaded_mb"] = uploaded / 1e6;
        state.counters["stop_to_processing_s"] = total;
        state.counters["compress_mic_s"] = at(texts.uploadingAudio()) - at(texts.compressingAudio());
        state.counters["compress_system_s"] =
            at(texts.uploadingMeetingAudio()) - at(texts.compressingMeetingAudio());
        state.counters["upload_s"] = (at(texts.compressingMeetingAudio()) - at(texts.uploadingAudio())) +
                                     (at(texts.handingToProcessing()) - at(texts.uploadingMeetingAudio()));
    }
}
BENCHMARK(BM_StopToProcessing)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlen-bench-bus");
    QApplication app(argc, argv);
    registerVorlenFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
