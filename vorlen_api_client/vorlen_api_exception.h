#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace vorlen {

class HttpError;

// The failure that screens show: its text form is `message`.
class VorlenApiException : public std::exception
{
public:
    explicit VorlenApiException(QString message, std::optional<int> statusCode = std::nullopt,
                                std::optional<QString> code = std::nullopt);

    static VorlenApiException fromTransportError(const HttpError& failure);

    const QString& message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    const std::optional<QString>& code() const { return m_code; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<QString> m_code;
    std::string m_what;
};

} // namespace vorlen
