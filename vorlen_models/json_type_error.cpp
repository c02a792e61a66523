/*
 * Composes the texts of shape errors. The public constructor and missingKey both put the key path
 * in front through withPath, while describe reduces a value to a snippet.
 */
#include "vorlen_models/json_type_error.h"

#include "vorlen_models/internal/json_text.h"

namespace vorlen {

namespace {

// An empty path adds no prefix, so an error at the root does not start with ": ".
std::string withPath(const QString& path, const QString& text)
{
    return (path.isEmpty() ? text : path + QStringLiteral(": ") + text).toStdString();
}

} // namespace

JsonTypeError::JsonTypeError(const QString& path, const QString& expected, const QString& got)
    : std::runtime_error(withPath(path, QStringLiteral("expected %1, got %2").arg(expected, got))),
      m_path(path)
{}

// The text already carries its path here, so it must not go through withPath again.
JsonTypeError::JsonTypeError(const QString& path, CompleteText text)
    : std::runtime_error(std::move(text.text)), m_path(path)
{}

JsonTypeError JsonTypeError::missingKey(const QString& path, const QString& expected)
{
    return JsonTypeError(path, CompleteText{withPath(
                                   path, QStringLiteral("missing required key, expected %1").arg(expected))});
}

QString JsonTypeError::describe(const nlohmann::ordered_json& value)
{
    return jsonValueSnippet(value);
}

} // namespace vorlen
