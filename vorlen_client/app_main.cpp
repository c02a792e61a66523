#include "vorlen_build_config.h"
#include "vorlen_client/entry/app_entry.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/screens/record/record_providers.h"
#include "vorlen_client/screens/record/take_uploader.h"
#include "vorlen_client/services/call_detection/call_detection_service.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/take_records.h"
#include "vorlen_client/vorlen_app.h"

#include <QCoroTask>
#include <QMainWindow>

extern "C" VORLEN_APP_EXPORT int vorlen_app_main(QMainWindow* window, vorlen::BinaryMessenger* messenger)
{
    using namespace vorlen;
    try {
        registerVorlenFonts();
        // Before retention and before any recording: takes the last run left mid-recording are
        // offered, never cleaned away.
        markInterruptedTakes();
        // Expired local recordings go in the background; start-up neither waits nor cares.
        cleanupExpiredLocalRecordings();
        auto container = std::make_unique<ProviderContainer>();
        ProviderContainer& providers = *container;
        container->overrideWith(apiBaseUrlProvider, [](ProviderContainer&) {
            return std::make_unique<StateProvider<QString>>(QString::fromUtf8(kApiBaseUrl));
        });
        // The recording screen reaches the host's system-audio service through it.
        container->read(hostMessengerProvider).set(messenger);
        // Takes waiting from earlier runs go up as soon as someone is signed in and the server answers.
        container->read(takeUploaderProvider);
        window->setWindowTitle(QString());
        window->setCentralWidget(new VorlenApp(std::move(container), messenger));
        // Calls are noticed from the start, whatever screen is shown.
        providers.read(callDetectionServiceProvider);
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}
