// Records the default microphone into the file named by its argument until it is killed.
#include "vorlen_client/services/recording/audio_recording_session.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

namespace {

QCoro::Task<void> record(vorlen::AudioRecordingSession& session, QString path)
{
    try {
        co_await session.start(path);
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
    if (argc != 2)
        return 2;
    auto session = vorlen::createAudioRecordingSession();
    auto task = record(*session, QString::fromLocal8Bit(argv[1]));
    return app.exec();
}
