#pragma once

#include "vorlen_client/widgets/prompt_dialog.h"

#include <QString>

namespace vorlen {

// Asks for a folder's new name, the field holding the current one, focused. Answered through
// askPrompt: the trimmed text on "Save", none on "Cancel", Escape, closing, or destruction.
class RenameFolderDialog : public PromptDialog
{
    Q_OBJECT

public:
    explicit RenameFolderDialog(const QString& currentName, QWidget* parent = nullptr);
};

} // namespace vorlen
