/*
 * Reads a string member from parsed JSON and names the place of an error as a path such as
 * "preparedUpload.filePath".
 */
#include "vorlen_client/services/recording/json_fields.h"

#include "vorlen_models/json_type_error.h"

#include <nlohmann/json.hpp>

namespace vorlen::recording_json {

QString requiredString(const nlohmann::ordered_json& json, const char* record, const char* key)
{
    const QString path = QStringLiteral("%1.%2").arg(QLatin1String(record), QLatin1String(key));
    if (!json.is_object())
        throw JsonTypeError(QLatin1String(record), QStringLiteral("an object"),
                            QString::fromStdString(json.dump()));
    const auto it = json.find(key);
    if (it == json.end())
        throw JsonTypeError::missingKey(path, QStringLiteral("a string"));
    // A key that holds null is present, so it ends here as a wrong type, not as a missing key.
    if (!it->is_string())
        throw JsonTypeError(path, QStringLiteral("a string"), QString::fromStdString(it->dump()));
    return QString::fromStdString(it->get<std::string>());
}

} // namespace vorlen::recording_json
