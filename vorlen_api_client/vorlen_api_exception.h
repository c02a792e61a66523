#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace vorlen {

// The one failure of every API operation. Callers branch on its data (kind, status, server
// code), never on its wording; its text form is `message`, what screens show.
class VorlenApiException : public std::exception
{
public:
    enum class Kind {
        connectionFailed, // refused, unknown host, closed before answering
        timedOut,
        tls,
        httpStatus,     // a response arrived with a status outside 200-299
        badBody,        // a success response that is not of the expected shape
        cancelled,      // the request was aborted before it finished
        invalidRequest, // the request could not be sent as asked (argument, local file)
        noSpace,        // the local disk has no room for what a download brings
        other,
    };

    // A failure with a response status is of kind httpStatus, one without of kind other.
    explicit VorlenApiException(QString message, std::optional<int> statusCode = std::nullopt,
                                std::optional<QString> code = std::nullopt);
    VorlenApiException(Kind kind, QString message, std::optional<int> statusCode = std::nullopt);

    // The HTTP layer's failure: `description` is its own wording ("Request failed" when empty);
    // a JSON error body's "error" and "code" members are kept as the server's message and code.
    static VorlenApiException fromTransport(Kind kind, const QString& description,
                                            std::optional<int> statusCode, const QByteArray& body,
                                            const QByteArray& contentType);
    // The same failure with the text users are shown: the server's message, the unreachable
    // server's text, or the HTTP layer's wording, in that order.
    static VorlenApiException fromTransportError(const VorlenApiException& failure);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    const std::optional<QString>& code() const { return m_code; }
    // The non-empty "error" text of the server's JSON error body, if there was one.
    const std::optional<QString>& serverMessage() const { return m_serverMessage; }
    // No answer came: the server could not be reached or did not answer in time.
    bool isUnreachable() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<QString> m_code;
    std::optional<QString> m_serverMessage;
    std::string m_what;
};

} // namespace vorlen
