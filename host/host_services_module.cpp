/*
 * Wraps the system audio plugin in two C functions: start hands it out as an opaque pointer, and
 * the caller gives that pointer back to stop once.
 */
#include "host/host_services_entry.h"
#include "host/system_audio/system_audio_plugin.h"

#include <exception>

extern "C" VORLEN_HOST_SERVICES_EXPORT void* vorlen_host_services_start(vorlen::BinaryMessenger* messenger)
{
    if (!messenger)
        return nullptr;
    try {
        return new vorlen::SystemAudioPlugin(*messenger);
    } catch (const std::exception&) {
        return nullptr;
    }
}

extern "C" VORLEN_HOST_SERVICES_EXPORT void vorlen_host_services_stop(void* services)
{
    // Deleting null does nothing, so the result of a failed start may be passed here.
    delete static_cast<vorlen::SystemAudioPlugin*>(services);
}
