#include "vorlen_models/json_type_error.h"

namespace vorlen {

namespace {

std::string describe(const QString& path, const QString& expected, const QString& got)
{
    const QString text = QStringLiteral("expected %1, got %2").arg(expected, got);
    return (path.isEmpty() ? text : path + QStringLiteral(": ") + text).toStdString();
}

} // namespace

JsonTypeError::JsonTypeError(const QString& path, const QString& expected, const QString& got)
    : std::runtime_error(describe(path, expected, got)), m_path(path)
{
}

} // namespace vorlen
