/*
 * Builds the exception so that what() has text even for an empty description, while description()
 * keeps the empty original.
 */
#include "vorlen_api_client/http_error.h"

namespace vorlen {

namespace {

// Feeds only the base class; m_description gets the unaltered text.
std::string textOf(const QString& description)
{
    return description.isEmpty() ? std::string("Request failed") : description.toStdString();
}

} // namespace

HttpError::HttpError(Kind kind, const QString& description, std::optional<int> statusCode, QByteArray body,
                     QByteArray contentType)
    : std::runtime_error(textOf(description)), m_kind(kind), m_description(description),
      m_statusCode(statusCode), m_body(std::move(body)), m_contentType(std::move(contentType))
{}

} // namespace vorlen
