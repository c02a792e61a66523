#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

namespace vorlen::test {

// The two ways a record is read: a parsed nlohmann value through fromJson, or the JSON text
// through the simdjson reader (fromJsonBytes). Both must give the same record or the same error.
enum class JsonRoute { nlohmann, simdjson };

inline const char* routeName(JsonRoute route)
{
    return route == JsonRoute::nlohmann ? "Nlohmann" : "Simdjson";
}

inline void PrintTo(JsonRoute route, std::ostream* out)
{
    *out << routeName(route);
}

template <typename T> constexpr bool readsJsonText = requires(QByteArrayView text, const QString& path)
{
    T::fromJsonBytes(text, path);
};

// The record read from `text` along `route`; none when the record has no reader of JSON text.
template <typename T>
std::optional<T> readVia(JsonRoute route, const std::string& text, const QString& path = {})
{
    if (route == JsonRoute::nlohmann)
        return T::fromJson(nlohmann::ordered_json::parse(text), path);
    if constexpr (readsJsonText<T>)
        return T::fromJsonBytes(QByteArrayView(text.data(), qsizetype(text.size())), path);
    return std::nullopt;
}

} // namespace vorlen::test
