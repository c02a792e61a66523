/*
 * Holds the table of languages and the functions that look up, label, search and compare codes.
 * The list is built on first use, and the lookups walk it in the table's order, so search results
 * stay sorted by name.
 */
#include "vorlen_client/screens/review/translation/vorlen_locale.h"

namespace vorlen {

const QList<VorlenLocale>& vorlenLocales()
{
    // Built once by the first call and kept from then on, so callers can hold the reference and
    // its items without copying.
    static const QList<VorlenLocale> locales = [] {
        // New codes must be in lower case: the search and the panel's picker compare them with
        // lowered text, and would miss "DE". New rows belong at their name's place in the order.
        static const char* const table[][2] = {
            {"af", "Afrikaans"},  {"sq", "Albanian"},    {"am", "Amharic"},   {"ar", "Arabic"},
            {"hy", "Armenian"},   {"az", "Azerbaijani"}, {"eu", "Basque"},    {"be", "Belarusian"},
            {"bn", "Bengali"},    {"bs", "Bosnian"},     {"bg", "Bulgarian"}, {"my", "Burmese"},
            {"ca", "Catalan"},    {"zh", "Chinese"},     {"hr", "Croatian"},  {"cs", "Czech"},
            {"da", "Danish"},     {"nl", "Dutch"},       {"en", "English"},   {"et", "Estonian"},
            {"fi", "Finnish"},    {"fr", "French"},      {"gl", "Galician"},  {"ka", "Georgian"},
            {"de", "German"},     {"el", "Greek"},       {"gu", "Gujarati"},  {"he", "Hebrew"},
            {"hi", "Hindi"},      {"hu", "Hungarian"},   {"is", "Icelandic"}, {"id", "Indonesian"},
            {"ga", "Irish"},      {"it", "Italian"},     {"ja", "Japanese"},  {"kn", "Kannada"},
            {"kk", "Kazakh"},     {"km", "Khmer"},       {"ko", "Korean"},    {"ku", "Kurdish"},
            {"ky", "Kyrgyz"},     {"lo", "Lao"},         {"lv", "Latvian"},   {"lt", "Lithuanian"},
            {"mk", "Macedonian"}, {"ms", "Malay"},       {"ml", "Malayalam"}, {"mt", "Maltese"},
            {"mr", "Marathi"},    {"mn", "Mongolian"},   {"ne", "Nepali"},    {"no", "Norwegian"},
            {"or", "Odia"},       {"ps", "Pashto"},      {"fa", "Persian"},   {"pl", "Polish"},
            {"pt", "Portuguese"}, {"pa", "Punjabi"},     {"ro", "Romanian"},  {"ru", "Russian"},
            {"sr", "Serbian"},    {"si", "Sinhala"},     {"sk", "Slovak"},    {"sl", "Slovenian"},
            {"so", "Somali"},     {"es", "Spanish"},     {"sw", "Swahili"},   {"sv", "Swedish"},
            {"tl", "Tagalog"},    {"ta", "Tamil"},       {"te", "Telugu"},    {"th", "Thai"},
            {"tr", "Turkish"},    {"uk", "Ukrainian"},   {"ur", "Urdu"},      {"uz", "Uzbek"},
            {"vi", "Vietnamese"}, {"cy", "Welsh"},       {"xh", "Xhosa"},     {"yi", "Yiddish"},
            {"zu", "Zulu"},
        };
        QList<VorlenLocale> list;
        // fromLatin1 reads each byte as one character, so the names here have to stay plain ASCII.
        for (const auto& [code, name] : table)
            list.append({QString::fromLatin1(code), QString::fromLatin1(name)});
        return list;
    }();
    return locales;
}

std::optional<QString> vorlenLocaleName(const QString& code)
{
    for (const VorlenLocale& locale : vorlenLocales()) {
        if (locale.code.compare(code, Qt::CaseInsensitive) == 0)
            return locale.name;
    }
    return std::nullopt;
}

// "DE" gives "German", while a code the table lacks, such as "xx", gives "XX".
QString vorlenLocaleLabel(const QString& code)
{
    return vorlenLocaleName(code).value_or(code.toUpper());
}

QList<VorlenLocale> filterVorlenLocales(const QString& search)
{
    const QString text = search.trimmed().toLower();
    if (text.isEmpty())
        return vorlenLocales();
    QList<VorlenLocale> found;
    // " HU " is searched as "hu": it finds Hungarian, and also Lithuanian, whose name contains
    // those letters. The language sheet takes the first of these on Return, so the order matters.
    for (const VorlenLocale& locale : vorlenLocales()) {
        if (locale.code.contains(text) || locale.name.toLower().contains(text))
            found.append(locale);
    }
    return found;
}

bool isSourceLocale(const QString& locale, const std::optional<QString>& sourceLanguage)
{
    // Whole codes are compared: "EN" equals "en", but "en-US" does not. The check for a missing
    // source comes first, as there would be nothing to dereference.
    return sourceLanguage && locale.compare(*sourceLanguage, Qt::CaseInsensitive) == 0;
}

} // namespace vorlen
