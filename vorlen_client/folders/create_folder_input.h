#pragma once

#include <QString>
#include <optional>

namespace vorlen {

// What the new-folder dialog answers: a trimmed, non-empty name and the parent (none: top level).
struct CreateFolderInput
{
    QString name;
    std::optional<QString> parentId;

    friend bool operator==(const CreateFolderInput&, const CreateFolderInput&) = default;
};

} // namespace vorlen
