#pragma once

#include <QString>

namespace vorlen {

class BinaryMessenger;

// The host's services that are opened after the first frame (host/host_services_entry.h). They stay
// registered until this object is destroyed; the library itself stays loaded.
class HostServicesLibrary
{
public:
    static constexpr const char* fileName = "libvorlen_host_services.so";

    explicit HostServicesLibrary(QString filePath);
    ~HostServicesLibrary();
    HostServicesLibrary(const HostServicesLibrary&) = delete;
    HostServicesLibrary& operator=(const HostServicesLibrary&) = delete;

    // False when the library cannot be loaded or its services do not start; the app then finds
    // the channels unanswered, as it would on a platform without them.
    bool start(BinaryMessenger& messenger);

private:
    QString m_filePath;
    void* m_services = nullptr;
    void (*m_stop)(void*) = nullptr;
};

} // namespace vorlen
