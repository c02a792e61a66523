#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorlen {

// A language the app can translate into: a two-letter code and its English name.
struct VorlenLocale
{
    QString code;
    QString name;

    friend bool operator==(const VorlenLocale&, const VorlenLocale&) = default;
};

// The 81 languages, ordered by name.
const QList<VorlenLocale>& vorlenLocales();
// The name of the code's language, letter case ignored; none for a code the list lacks.
std::optional<QString> vorlenLocaleName(const QString& code);
// How every control names a locale: its name, else the code in upper case.
QString vorlenLocaleLabel(const QString& code);
// The languages whose code or lower-cased name contains the trimmed, lower-cased search text;
// all of them for an empty text.
QList<VorlenLocale> filterVorlenLocales(const QString& search);
// True when both name the same language, letter case ignored; never for a missing source.
bool isSourceLocale(const QString& locale, const std::optional<QString>& sourceLanguage);

} // namespace vorlen
