#pragma once

// The C entry of libvorlen_host_services.so, the host's own services that need libraries the first
// frame does not (the system-audio service and its sound-server client). The host opens it after
// the window's first frame:
//
//  - vorlen_host_services_start registers the services on `messenger` and returns a handle (null
//    when they cannot start); the messenger must outlive the handle.
//  - vorlen_host_services_stop unregisters them, ends a running capture and frees the handle.

namespace vorlen {
class BinaryMessenger;
} // namespace vorlen

#ifndef VORLEN_HOST_SERVICES_EXPORT
#define VORLEN_HOST_SERVICES_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VORLEN_HOST_SERVICES_EXPORT void* vorlen_host_services_start(vorlen::BinaryMessenger* messenger);
extern "C" VORLEN_HOST_SERVICES_EXPORT void vorlen_host_services_stop(void* services);
