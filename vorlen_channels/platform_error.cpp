/*
 * Fixes the what() text at construction, reading the members because the moved-from parameters no
 * longer hold it.
 */
#include "vorlen_channels/platform_error.h"

namespace vorlen {

PlatformError::PlatformError(QString code, QString message, QVariant details)
    : m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details)),
      m_what((m_message.isEmpty() ? m_code : m_message).toStdString())
{}

} // namespace vorlen
