#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace vorlen::test {

// A settings store in an INI file of its own, reopened as a later run of the app would.
class TempSettings
{
public:
    std::unique_ptr<QSettings> open() const
    {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")),
                                           QSettings::IniFormat);
    }

    void store(const QString& key, const QVariant& value) const
    {
        auto settings = open();
        settings->setValue(key, value);
        settings->sync();
    }

    QVariant stored(const QString& key) const { return open()->value(key); }

private:
    QTemporaryDir m_dir;
};

// Runs the queued work of objects created just before (the controllers' stored-value load).
inline void runPendingEvents()
{
    QCoreApplication::processEvents();
}

} // namespace vorlen::test
