#pragma once

#include <QString>

namespace vorlen {

// The full-text query for what a person typed: words in any order (all must occur), text in
// double quotes as a phrase, a trailing `*` on a word or phrase as a prefix. Every term is
// written as a quoted string, so nothing typed (quotes, `-`, `:`, `^`, `NEAR`, `OR`,
// parentheses) is read as query syntax. Empty when nothing searchable was typed.
QString ftsMatchExpression(const QString& typed);

} // namespace vorlen
