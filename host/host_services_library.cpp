/*
 * Loads the services library on demand, keeps the handle its start entry returns, and hands that
 * handle to the stop entry on destruction.
 */
#include "host/host_services_library.h"

#include "host/host_services_entry.h"

#include <QLibrary>

namespace vorlen {

HostServicesLibrary::HostServicesLibrary(QString filePath) : m_filePath(std::move(filePath)) {}

HostServicesLibrary::~HostServicesLibrary()
{
    // The stop entry can be set without a handle, after a start that returned null.
    if (m_services && m_stop)
        m_stop(m_services);
}

bool HostServicesLibrary::start(BinaryMessenger& messenger)
{
    // A repeated call succeeds without starting a second set of services.
    if (m_services)
        return true;
    QLibrary library(m_filePath);
    if (!library.load())
        return false;
    using Start = decltype(&vorlen_host_services_start);
    using Stop = decltype(&vorlen_host_services_stop);
    const auto start = reinterpret_cast<Start>(library.resolve("vorlen_host_services_start"));
    m_stop = reinterpret_cast<Stop>(library.resolve("vorlen_host_services_stop"));
    if (!start || !m_stop)
        return false;
    m_services = start(&messenger);
    return m_services != nullptr;
}

} // namespace vorlen
