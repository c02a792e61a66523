/*
 * Reads one record from two parsers under a single set of rules. readFollowUpItemWith is a
 * template over the reader, so the JsonReader and StreamReader paths run the same code. fromJson
 * takes the first path, while fromJsonBytes hands both streamFollowUpItem and fromJson to
 * readJsonBytes.
 */
#include "vorlen_models/follow_up_item.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

namespace vorlen {

namespace {

// Reader needs string() and optionalString() taking a key. A key read here must also be listed in
// FollowUpItemKeys.
template <typename Reader> FollowUpItem readFollowUpItemWith(const Reader& reader)
{
    FollowUpItem item;
    item.label = reader.string("label");
    item.description = reader.string("description");
    item.dueDate = reader.optionalString("dueDate");
    return item;
}

// Every key the rules read, for the streaming reader.
constexpr StreamKey FollowUpItemKeys[] = {
    {"label"},
    {"description"},
    {"dueDate"},
};

} // namespace

FollowUpItem readFollowUpItem(const JsonReader& reader)
{
    return readFollowUpItemWith(reader);
}

FollowUpItem readFollowUpItem(const StreamReader& reader)
{
    return readFollowUpItemWith(reader);
}

FollowUpItem streamFollowUpItem(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, FollowUpItemKeys, readFollowUpItemWith<StreamReader>);
}

FollowUpItem FollowUpItem::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    // Of the two overloads only the JsonReader one fits readDocument's function pointer parameter,
    // so the name needs no cast.
    return readDocument(json, path, readFollowUpItem);
}

FollowUpItem FollowUpItem::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamFollowUpItem, &FollowUpItem::fromJson);
}

nlohmann::ordered_json FollowUpItem::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["label"] = jsonText(label);
    json["description"] = jsonText(description);
    setWhenSet(json, "dueDate", dueDate);
    return json;
}

} // namespace vorlen
