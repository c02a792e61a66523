/*
 * Turns typed text into an FTS5 query in one pass from left to right, cutting it into phrases and
 * words that are joined by spaces, which FTS5 reads as AND. For example, `bud* "q3 plan` becomes
 * `"bud"* "q3 plan"`.
 */
#include "vorlen_client/services/local_store/match_expression.h"

#include <QStringList>

namespace vorlen {

namespace {

bool searchable(const QString& term)
{
    for (const QChar c : term) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

void addTerm(QStringList& terms, QString term, bool prefix)
{
    // A term such as `--` holds nothing to look up, so it is dropped; input made only of such
    // terms gives an empty expression.
    if (!searchable(term))
        return;
    term.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // The star stands outside the quotes, because FTS5 would take it as plain text inside them.
    terms.append(QLatin1Char('"') + term + QLatin1Char('"') + (prefix ? QStringLiteral("*") : QString()));
}

} // namespace

QString ftsMatchExpression(const QString& typed)
{
    QStringList terms;
    const qsizetype length = typed.size();
    qsizetype at = 0;
    while (at < length) {
        const QChar c = typed.at(at);
        if (c.isSpace()) {
            ++at;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // A phrase runs to the closing quote, or to the end when it was never closed.
            const qsizetype close = typed.indexOf(QLatin1Char('"'), at + 1);
            const qsizetype end = close < 0 ? length : close;
            const QString phrase = typed.mid(at + 1, end - at - 1);
            at = close < 0 ? length : close + 1;
            bool prefix = false;
            while (at < length && typed.at(at) == QLatin1Char('*')) {
                prefix = true;
                ++at;
            }
            addTerm(terms, phrase, prefix);
            continue;
        }
        qsizetype end = at;
        // A quote ends a word just as a space does, so `foo"bar baz"` gives a word and a phrase.
        while (end < length && !typed.at(end).isSpace() && typed.at(end) != QLatin1Char('"'))
            ++end;
        QString word = typed.mid(at, end - at);
        at = end;
        bool prefix = false;
        while (word.endsWith(QLatin1Char('*'))) {
            word.chop(1);
            prefix = true;
        }
        addTerm(terms, word, prefix);
    }
    return terms.join(QLatin1Char(' '));
}

} // namespace vorlen
