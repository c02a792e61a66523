#include "vorlen_models/chat_message.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

ChatMessage readChatMessage(const JsonReader& reader)
{
    ChatMessage message;
    message.id = reader.string("id");
    message.role = reader.string("role");
    message.content = reader.string("content");
    message.createdAt = reader.integer("createdAt");
    return message;
}

ChatMessage ChatMessage::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readChatMessage);
}

nlohmann::ordered_json ChatMessage::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["id"] = jsonText(id);
    json["role"] = jsonText(role);
    json["content"] = jsonText(content);
    json["createdAt"] = createdAt;
    return json;
}

} // namespace vorlen
