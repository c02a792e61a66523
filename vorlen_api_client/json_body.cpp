#include "vorlen_api_client/json_body.h"

#include "vorlen_models/json_syntax_error.h"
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
        return parseJsonText(body);
    } catch (const JsonSyntaxError& failure) {
        throw bodyError(failure);
    }
}

nlohmann::ordered_json parseJsonText(QByteArrayView text)
{
    using Json = nlohmann::ordered_json;
    // `depth` counts the containers already open around the one starting.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= MaxJsonDepth)
            throw JsonSyntaxError(JsonSyntaxError::Reason::tooDeep);
        return true;
    };
    // nlohmann ends the text at a NUL byte and ignores what follows; JSON allows none outside
    // strings and only escaped ones inside.
    if (text.contains('\0'))
        throw JsonSyntaxError(JsonSyntaxError::Reason::malformed);
    try {
        return Json::parse(text.begin(), text.end(), limitDepth);
    } catch (const Json::exception&) {
        // Parse errors, and numbers beyond a double's range (out_of_range).
        throw JsonSyntaxError(JsonSyntaxError::Reason::malformed);
    }
}

JsonTypeError bodyError(const JsonSyntaxError& failure)
{
    if (failure.reason() == JsonSyntaxError::Reason::tooDeep)
        return JsonTypeError(QStringLiteral("response"),
                             QStringLiteral("JSON nested at most %1 levels deep").arg(MaxJsonDepth),
                             QStringLiteral("deeper nesting"));
    return JsonTypeError(QStringLiteral("response"), QStringLiteral("JSON"),
                         QStringLiteral("malformed JSON"));
}

} // namespace vorlen
