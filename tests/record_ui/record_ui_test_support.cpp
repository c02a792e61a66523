/*
 * Gives widget tests the app's fonts and a scoped display language, setting the locale before the
 * widget hears of the change.
 */
#include "record_ui_test_support.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/resources/vorlen_fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace vorlen::test {

void useAppFonts()
{
    registerVorlenFonts();
}

void tellLanguageChanged(QWidget* widget)
{
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(widget, &change);
}

ScopedLanguage::ScopedLanguage(QWidget* widget, QLocale::Language language) : m_widget(widget)
{
    setL10nLocale(QLocale(language));
    tellLanguageChanged(widget);
}

ScopedLanguage::~ScopedLanguage()
{
    // Goes to English whatever was set before; the widget must still be alive here.
    setL10nLocale(QLocale(QLocale::English));
    tellLanguageChanged(m_widget);
}

} // namespace vorlen::test
