#pragma once

#include <QLocale>

class QWidget;

namespace vorlen::test {

// Fonts and icons as the app has them, so sizes and glyphs are real.
void useAppFonts();

// Switches the display language and tells the widget, as the app does; English again at the end.
class ScopedLanguage
{
public:
    ScopedLanguage(QWidget* widget, QLocale::Language language);
    ~ScopedLanguage();

    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    QWidget* m_widget;
};

void tellLanguageChanged(QWidget* widget);

} // namespace vorlen::test
