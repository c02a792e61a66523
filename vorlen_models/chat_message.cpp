/*
 * Converts chat messages to and from JSON. Parsed documents and raw bytes go through different
 * readers but share one template of field rules, so both fill a message in the same way.
 */
#include "vorlen_models/chat_message.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

// Every key read here also has to stand in ChatMessageKeys, and toJson() has to write it for a
// message to survive a round trip. The role is stored as it comes, without a check against known
// roles.
template <typename Reader> ChatMessage readChatMessageWith(const Reader& reader)
{
    ChatMessage message;
    message.id = reader.string("id");
    message.role = reader.string("role");
    message.content = reader.string("content");
    message.createdAt = reader.integer("createdAt");
    return message;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey ChatMessageKeys[] = {
    {"id"},
    {"role"},
    {"content"},
    {"createdAt"},
};

} // namespace

ChatMessage readChatMessage(const JsonReader& reader)
{
    return readChatMessageWith(reader);
}

ChatMessage readChatMessage(const StreamReader& reader)
{
    return readChatMessageWith(reader);
}

ChatMessage streamChatMessage(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, ChatMessageKeys, readChatMessageWith<StreamReader>);
}

ChatMessage ChatMessage::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readChatMessage);
}

ChatMessage ChatMessage::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamChatMessage, &ChatMessage::fromJson);
}

// The three texts go through jsonText(), while createdAt is stored directly as a JSON number.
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
