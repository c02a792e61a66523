#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vorlen {

// A file ready to upload: where it lies, the name the server is told and its media type.
struct PreparedUpload
{
    QString filePath;
    QString fileName;
    QString contentType;

    static PreparedUpload fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const PreparedUpload&, const PreparedUpload&) = default;
};

} // namespace vorlen
