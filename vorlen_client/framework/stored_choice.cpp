/*
 * Reads one stored text after construction and writes it back whenever the user chooses.
 */
#include "vorlen_client/framework/stored_choice.h"

#include <QSettings>

namespace vorlen {

StoredChoice::StoredChoice(QString key, QSettings* settings, QObject* parent)
    : QObject(parent), m_key(std::move(key)), m_settings(settings)
{
    if (!m_settings)
        m_settings = new QSettings(this);
    // Queued because restore() is pure virtual here; the subclass must be fully constructed before
    // load() calls it.
    QMetaObject::invokeMethod(this, &StoredChoice::load, Qt::QueuedConnection);
}

void StoredChoice::choose(const QString& text)
{
    m_userChose = true;
    m_settings->setValue(m_key, text);
    m_settings->sync();
}

void StoredChoice::load()
{
    if (!m_userChose && m_settings->status() == QSettings::NoError)
        restore(m_settings->value(m_key).toString());
    // Set even when nothing was restored, so waiting listeners always continue.
    m_loaded = true;
    emit loaded();
}

} // namespace vorlen
