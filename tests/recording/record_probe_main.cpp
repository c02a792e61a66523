// Records the default microphone into the file named by its first argument, and with a second
// argument also the system audio into that file, through the app's own capture code (the host's
// service on an in-process channel), until it is killed. Prints "recording" once both run.
#include "host/system_audio/system_audio_plugin.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/services/recording/audio_recording_session.h"
#include "vorlen_client/services/recording/system_audio_capture.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <memory>

namespace {

QCoro::Task<void> record(vorlen::AudioRecordingSession& session, QString path,
                         vorlen::SystemAudioCapture* system, QString systemPath)
{
    try {
        co_await session.start(path);
        if (system)
            co_await system->start(systemPath);
        std::printf("recording\n");
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        QCoreApplication::exit(1);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    vorlen::InProcessMessenger messenger;
    std::unique_ptr<vorlen::SystemAudioPlugin> service;
    std::unique_ptr<vorlen::SystemAudioCapture> system;
    if (argc == 3) {
        service = std::make_unique<vorlen::SystemAudioPlugin>(messenger);
        system = std::make_unique<vorlen::SystemAudioCapture>(messenger);
    }
    auto session = vorlen::createAudioRecordingSession();
    auto task = record(*session, QString::fromLocal8Bit(argv[1]), system.get(),
                       argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    return app.exec();
}
