#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace vorlen {

// The HTTP layer's own failure: what the operations that do not map failures raise, and
// what VorlenApiException::fromTransportError reads for those that do.
class HttpError : public std::runtime_error
{
public:
    enum class Kind {
        connectionFailed, // refused, unknown host, closed before answering
        timedOut,
        badStatus, // a response arrived with a status outside 200-299
        other,
    };

    HttpError(Kind kind, const QString& description, std::optional<int> statusCode = std::nullopt,
              QByteArray body = {}, QByteArray contentType = {});

    Kind kind() const { return m_kind; }
    // The layer's wording, possibly empty; what() falls back to "Request failed".
    const QString& description() const { return m_description; }
    std::optional<int> statusCode() const { return m_statusCode; }
    const QByteArray& body() const { return m_body; }
    const QByteArray& contentType() const { return m_contentType; }

private:
    Kind m_kind;
    QString m_description;
    std::optional<int> m_statusCode;
    QByteArray m_body;
    QByteArray m_contentType;
};

} // namespace vorlen
