#include "vorlen_api_client/json_body.h"

#include "vorlen_models/json_type_error.h"

#include <QByteArray>
#include <QList>
#include <nlohmann/json.hpp>

namespace vorlen {

bool isJsonContentType(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/json" || (type.startsWith("application/") && type.endsWith("+json"));
}

nlohmann::ordered_json decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    if (!isJsonContentType(contentType))
        return body.toStdString();
    if (body.isEmpty())
        return nullptr;
    try {
        return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd());
    } catch (const nlohmann::ordered_json::parse_error&) {
        throw JsonTypeError(QStringLiteral("response"), QStringLiteral("JSON"),
                            QStringLiteral("malformed JSON"));
    }
}

} // namespace vorlen
