#include "vorlen_models/follow_up_item.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

FollowUpItem readFollowUpItem(const JsonReader& reader)
{
    FollowUpItem item;
    item.label = reader.string("label");
    item.description = reader.string("description");
    item.dueDate = reader.optionalString("dueDate");
    return item;
}

FollowUpItem FollowUpItem::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readFollowUpItem);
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
