/*
 * Turns Qt strings, lists, name-text pairs and optionals into ordered JSON values, whose members
 * are written in insertion order. An unset optional becomes null in one helper and no key at all
 * in another, so the choice of helper decides whether a reader sees the key.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace vorlen {

// Shared pieces of the records' writing rules.

inline nlohmann::ordered_json jsonText(const QString& text)
{
    return text.toStdString();
}

inline nlohmann::ordered_json jsonNullableText(const std::optional<QString>& text)
{
    return text ? jsonText(*text) : nlohmann::ordered_json();
}

inline nlohmann::ordered_json jsonTexts(const QStringList& texts)
{
    // An explicit array makes an empty list write [] rather than null.
    auto array = nlohmann::ordered_json::array();
    for (const QString& text : texts)
        array.push_back(jsonText(text));
    return array;
}

// A repeated name keeps its first position and takes its last text: a=1, b=2, a=3 gives
// {"a":"3","b":"2"}.
inline nlohmann::ordered_json jsonTextPairs(const QList<std::pair<QString, QString>>& pairs)
{
    auto object = nlohmann::ordered_json::object();
    for (const auto& [name, text] : pairs)
        object[name.toStdString()] = jsonText(text);
    return object;
}

template <typename T> nlohmann::ordered_json jsonRecords(const QList<T>& records)
{
    auto array = nlohmann::ordered_json::array();
    for (const T& record : records)
        array.push_back(record.toJson());
    return array;
}

// Writes the key only when the value is set.
template <typename T>
void setWhenSet(nlohmann::ordered_json& object, const char* key, const std::optional<T>& value)
{
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QString>)
        object[key] = jsonText(*value);
    else
        object[key] = *value;
}

} // namespace vorlen
