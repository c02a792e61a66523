// The recording screen's own state recording a meeting against the server named by its argument
// (the session token comes on standard input, never in the arguments), the microphone and the
// meeting audio on the private PulseAudio daemon, until it is killed. Prints "recording" and the
// microphone file once the take runs.
#include "host/system_audio/system_audio_plugin.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/record_screen_state.h"
#include "vorlen_client/screens/record_settings.h"

#include <QGuiApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    std::string token;
    std::getline(std::cin, token);
    using namespace vorlen;
    ProviderContainer container;
    container.read(apiBaseUrlProvider).set(QString::fromLocal8Bit(argv[1]));
    container.read(authTokenProvider).set(QString::fromStdString(token));
    InProcessMessenger messenger;
    SystemAudioPlugin plugin(messenger);
    container.read(hostMessengerProvider).set(&messenger);

    RecordScreenState::Inputs inputs;
    inputs.settings = RecordSettings{QStringLiteral("Interrupted sync"), std::nullopt, false, true};
    RecordScreenState state(container, inputs);
    bool started = false;
    bool reported = false;
    QObject::connect(&state, &RecordScreenState::changed, &state, [&] {
        if (!started && state.canStart() && !state.isLoadingDevices()) {
            started = true;
            state.start();
        }
        if (!reported && state.isRecording() && state.micPath()) {
            reported = true;
            std::printf("recording %s\n", state.micPath()->toLocal8Bit().constData());
            std::fflush(stdout);
        }
        if (started && !state.isRecording() && !state.isStarting() && state.errorMessage()) {
            std::printf("failed: %s\n", state.errorMessage()->toLocal8Bit().constData());
            std::fflush(stdout);
            QCoreApplication::exit(1);
        }
    });
    state.initialize();
    return app.exec();
}
