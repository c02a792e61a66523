/*
 * Maps between locales and the stored language code, announcing real changes only.
 */
#include "vorlen_client/l10n/locale_controller.h"

namespace vorlen {

LocaleController::LocaleController(QSettings* settings, QObject* parent)
    : StoredChoice(QString::fromLatin1(settingsKey), settings, parent), m_locale(QLocale::English)
{}

void LocaleController::setLocale(const QLocale& locale)
{
    // Drops the territory, so Swedish as used in Finland becomes plain Swedish and is stored as
    // "sv".
    apply(QLocale(locale.language()));
    choose(QLocale::languageToCode(m_locale.language()));
}

void LocaleController::restore(const QString& stored)
{
    // Any other text, including an empty one, leaves the current locale alone.
    if (stored == QLatin1String("sv"))
        apply(QLocale(QLocale::Swedish));
    else if (stored == QLatin1String("en"))
        apply(QLocale(QLocale::English));
}

void LocaleController::apply(const QLocale& locale)
{
    if (locale == m_locale)
        return;
    m_locale = locale;
    emit localeChanged(m_locale);
}

} // namespace vorlen
