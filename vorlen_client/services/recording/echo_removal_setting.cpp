/*
 * Keeps the echo removal choice as the stored word "on" or "off"; the user's choice and the
 * restored one both go through apply(), which signals only real changes.
 */
#include "vorlen_client/services/recording/echo_removal_setting.h"

namespace vorlen {

EchoRemovalSetting::EchoRemovalSetting(QSettings* settings, QObject* parent)
    : StoredChoice(QString::fromLatin1(settingsKey), settings, parent)
{}

void EchoRemovalSetting::setEnabled(bool enabled)
{
    apply(enabled);
    choose(enabled ? QStringLiteral("on") : QStringLiteral("off"));
}

void EchoRemovalSetting::restore(const QString& stored)
{
    // Other text leaves the value as it was, on from the start.
    if (stored == QLatin1String("on") || stored == QLatin1String("off"))
        apply(stored == QLatin1String("on"));
}

void EchoRemovalSetting::apply(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(m_enabled);
}

} // namespace vorlen
