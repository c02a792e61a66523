/*
 * Composes the what() text from the members, which is possible because m_what is declared, and so
 * initialised, after them.
 */
#include "vorlen_channels/not_implemented_error.h"

namespace vorlen {

NotImplementedError::NotImplementedError(QString channel, QString method)
    : m_channel(std::move(channel)), m_method(std::move(method)),
      m_what(QStringLiteral("No implementation found for method %1 on channel %2")
                 .arg(m_method, m_channel)
                 .toStdString())
{}

} // namespace vorlen
