#include "vorlen_api_client/vorlen_api_exception.h"

#include "vorlen_api_client/http_error.h"
#include "vorlen_api_client/json_body.h"

#include <nlohmann/json.hpp>

namespace vorlen {

VorlenApiException::VorlenApiException(QString message, std::optional<int> statusCode,
                                       std::optional<QString> code)
    : m_message(std::move(message)), m_statusCode(statusCode), m_code(std::move(code)),
      m_what(m_message.toStdString())
{}

VorlenApiException VorlenApiException::fromTransportError(const HttpError& failure)
{
    if (failure.statusCode() && isJsonContentType(failure.contentType())) {
        const auto body = nlohmann::ordered_json::parse(
            failure.body().constBegin(), failure.body().constEnd(), nullptr, /*allow_exceptions=*/false);
        if (body.is_object()) {
            const auto error = body.find("error");
            if (error != body.end() && error->is_string() && !error->get_ref<const std::string&>().empty()) {
                std::optional<QString> code;
                const auto codeValue = body.find("code");
                if (codeValue != body.end() && codeValue->is_string())
                    code = QString::fromStdString(codeValue->get<std::string>());
                return VorlenApiException(QString::fromStdString(error->get<std::string>()),
                                          failure.statusCode(), code);
            }
        }
    }
    if (failure.kind() == HttpError::Kind::connectionFailed || failure.kind() == HttpError::Kind::timedOut)
        return VorlenApiException(QStringLiteral("Cannot reach the server. Make sure it is running."));
    return VorlenApiException(QString::fromUtf8(failure.what()), failure.statusCode());
}

} // namespace vorlen
