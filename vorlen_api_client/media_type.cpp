#include "vorlen_api_client/media_type.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace vorlen {

bool isValidMediaType(const QString& text)
{
    // \z, not $: $ also matches before a final line break, which would pass into a header.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+)"
        R"((?:[ \t]*;[ \t]*[!#$%&'*+.^_`|~0-9A-Za-z-]+=(?:[!#$%&'*+.^_`|~0-9A-Za-z-]+|"(?:[^"\\\r\n]|\\.)*"))*[ \t]*\z)"));
    return pattern.match(text).hasMatch();
}

// A single media type has no comma outside a quoted parameter value.
bool hasSeveralMediaTypes(const QByteArray& header)
{
    bool quoted = false;
    for (const char c : header) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            return true;
    }
    return false;
}

} // namespace vorlen
