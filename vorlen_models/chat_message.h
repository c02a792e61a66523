#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// One turn of the questions asked about a meeting: role "user" is the user's question, any other
// role the assistant's answer.
struct ChatMessage
{
    QString id;
    QString role;
    QString content;
    qint64 createdAt = 0;

    static ChatMessage fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static ChatMessage fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

} // namespace vorlen
