#pragma once

#include <QCoroFwd>
#include <QString>
#include <optional>
#include <stdexcept>

namespace vorlen {

// The secure credential store failed (no Secret Service, a locked keyring, ...).
class SessionStorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The session on this device: two entries in the platform's secure credential store (the
// Secret Service on Linux). Never falls back to a plain-text store.
class SessionStorage
{
public:
    static inline const QString tokenKey = QStringLiteral("vorlen_session_token");
    static inline const QString userKey = QStringLiteral("vorlen_session_user");

    explicit SessionStorage(QString service = QStringLiteral("vorlen"));

    // The stored token, or none.
    QCoro::Task<std::optional<QString>> read();
    QCoro::Task<std::optional<QString>> readEntry(QString key);
    QCoro::Task<void> write(QString key, QString value);
    // Removing a missing key is not an error.
    QCoro::Task<void> remove(QString key);

private:
    QString m_service;
};

} // namespace vorlen
