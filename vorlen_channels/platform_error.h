#pragma once

#include <QString>
#include <QVariant>
#include <exception>
#include <string>

namespace vorlen {

// An error reply of a channel service: a machine-readable code, a readable message and optional
// details. what() is the message, or the code when the service gave no message.
class PlatformError : public std::exception
{
public:
    PlatformError(QString code, QString message, QVariant details = {});

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QVariant& details() const { return m_details; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
    std::string m_what;
};

} // namespace vorlen
