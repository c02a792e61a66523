#include "vorlen_api_client/media_type.h"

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

} // namespace vorlen
