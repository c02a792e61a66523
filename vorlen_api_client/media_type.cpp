#include "vorlen_api_client/media_type.h"

#include <QRegularExpression>
#include <QString>

namespace vorlen {

bool isValidMediaType(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+)"
        R"((?:[ \t]*;[ \t]*[!#$%&'*+.^_`|~0-9A-Za-z-]+=(?:[!#$%&'*+.^_`|~0-9A-Za-z-]+|"(?:[^"\\\r\n]|\\.)*"))*[ \t]*$)"));
    return pattern.match(text).hasMatch();
}

} // namespace vorlen
