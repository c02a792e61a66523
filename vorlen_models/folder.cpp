/*
 * Converts a folder record from parsed JSON and back; fromJson hands readFolder to readDocument,
 * which first checks that the value is an object, and toJson writes the same five keys.
 */
#include "vorlen_models/folder.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_writer.h"

namespace vorlen {

namespace {

Folder readFolder(const JsonReader& reader)
{
    Folder folder;
    folder.id = reader.string("id");
    folder.name = reader.string("name");
    folder.parentId = reader.optionalString("parentId");
    // Missing and null both read 0, but a present value that is no 64-bit integer still fails the
    // read.
    folder.sortOrder = reader.optionalInteger("sortOrder").value_or(0);
    folder.createdAt = reader.integer("createdAt");
    return folder;
}

} // namespace

Folder Folder::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readFolder);
}

nlohmann::ordered_json Folder::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["id"] = jsonText(id);
    json["name"] = jsonText(name);
    json["parentId"] = jsonNullableText(parentId);
    json["sortOrder"] = sortOrder;
    json["createdAt"] = createdAt;
    return json;
}

} // namespace vorlen
