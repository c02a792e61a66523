#include "vorlen_client/l10n/locale_controller.h"

#include <QSettings>

namespace vorlen {

LocaleController::LocaleController(QObject* parent) : LocaleController(new QSettings(), parent)
{
    m_settings->setParent(this);
}

LocaleController::LocaleController(QSettings* settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_locale(QLocale::English)
{
    QMetaObject::invokeMethod(this, &LocaleController::load, Qt::QueuedConnection);
}

void LocaleController::setLocale(const QLocale& locale)
{
    m_userChose = true;
    apply(QLocale(locale.language()));
    m_settings->setValue(QLatin1String(settingsKey), QLocale::languageToCode(m_locale.language()));
    m_settings->sync();
}

void LocaleController::load()
{
    // A choice made before the stored one was read is newer and wins.
    if (!m_userChose && m_settings->status() == QSettings::NoError) {
        const QString stored = m_settings->value(QLatin1String(settingsKey)).toString();
        if (stored == QLatin1String("sv")) {
            apply(QLocale(QLocale::Swedish));
        } else if (stored == QLatin1String("en")) {
            apply(QLocale(QLocale::English));
        }
    }
    m_loaded = true;
    emit loaded();
}

void LocaleController::apply(const QLocale& locale)
{
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    emit localeChanged(m_locale);
}

} // namespace vorlen
