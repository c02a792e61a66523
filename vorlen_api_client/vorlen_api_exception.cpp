/*
 * Turns failed requests into exceptions in two stages. fromTransport keeps the HTTP layer's
 * wording as the message and stores any error text and code found in a JSON reply beside it.
 * fromTransportError then makes a copy whose message is the server's text if there is one, else a
 * fixed sentence for connection failures and timeouts, else the original wording.
 */
#include "vorlen_api_client/vorlen_api_exception.h"

#include "vorlen_api_client/json_body.h"
#include "vorlen_models/json_syntax_error.h"

#include <nlohmann/json.hpp>

namespace vorlen {

namespace {

const QString kUnreachable = QStringLiteral("Cannot reach the server. Make sure it is running.");

} // namespace

VorlenApiException::VorlenApiException(QString message, std::optional<int> statusCode,
                                       std::optional<QString> code)
    : VorlenApiException(statusCode ? Kind::httpStatus : Kind::other, std::move(message), statusCode)
{
    // Assigned in the body because a delegating constructor cannot also initialize members.
    m_code = std::move(code);
}

// m_what is built from m_message, not the moved-from parameter, so m_message must be declared
// before it in the class.
VorlenApiException::VorlenApiException(Kind kind, QString message, std::optional<int> statusCode)
    : m_kind(kind), m_message(std::move(message)), m_statusCode(statusCode), m_what(m_message.toStdString())
{}

VorlenApiException VorlenApiException::fromTransport(Kind kind, const QString& description,
                                                     std::optional<int> statusCode, const QByteArray& body,
                                                     const QByteArray& contentType)
{
    VorlenApiException failure(kind, description.isEmpty() ? QStringLiteral("Request failed") : description,
                               statusCode);
    if (!statusCode || !isJsonContentType(contentType))
        return failure;
    nlohmann::ordered_json json;
    try {
        json = parseJsonText(body);
    } catch (const JsonSyntaxError&) {
        return failure;
    }
    if (!json.is_object())
        return failure;
    const auto error = json.find("error");
    // A code counts only beside a non-empty error string: {"code":"x"} alone leaves m_code unset.
    if (error != json.end() && error->is_string() && !error->get_ref<const std::string&>().empty()) {
        failure.m_serverMessage = QString::fromStdString(error->get<std::string>());
        const auto code = json.find("code");
        if (code != json.end() && code->is_string())
            failure.m_code = QString::fromStdString(code->get<std::string>());
    }
    return failure;
}

VorlenApiException VorlenApiException::fromTransportError(const VorlenApiException& failure)
{
    VorlenApiException mapped = failure;
    if (failure.m_serverMessage)
        mapped.m_message = *failure.m_serverMessage;
    else if (failure.isUnreachable())
        mapped.m_message = kUnreachable;
    // m_what is a separate copy, so it would keep the old wording if not rebuilt here.
    mapped.m_what = mapped.m_message.toStdString();
    return mapped;
}

bool VorlenApiException::isUnreachable() const
{
    return m_kind == Kind::connectionFailed || m_kind == Kind::timedOut;
}

} // namespace vorlen
