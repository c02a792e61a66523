#pragma once

#include <QString>
#include <exception>
#include <string>

namespace vorlen {

// Raised to a caller when nothing on the other side implements the method: either no handler is
// registered on the channel or the handler answered with the not-implemented reply.
class NotImplementedError : public std::exception
{
public:
    NotImplementedError(QString channel, QString method);

    const QString& channel() const { return m_channel; }
    const QString& method() const { return m_method; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_channel;
    QString m_method;
    std::string m_what;
};

} // namespace vorlen
