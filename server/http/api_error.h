/*
 * Pairs an HTTP status and a machine-readable code with the message held by std::runtime_error, so
 * code at any depth can end a request by throwing. The helpers fix the status at 400 or 404 and
 * let the caller narrow the code.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace vorlen::server {

// A failure that becomes the JSON error body {"error": message, "code": code}.
class ApiError : public std::runtime_error
{
public:
    ApiError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), m_status(status), m_code(std::move(code))
    {}
    int status() const { return m_status; }
    const std::string& code() const { return m_code; }

private:
    int m_status;
    std::string m_code;
};

inline ApiError badRequest(const std::string& message, const std::string& code = "BAD_REQUEST")
{
    return ApiError(400, code, message);
}
inline ApiError notFound(const std::string& message, const std::string& code = "NOT_FOUND")
{
    return ApiError(404, code, message);
}

} // namespace vorlen::server
