#pragma once

#include "vorlen_client/shell/desktop_search_field.h"

namespace vorlen {

// The search field at the head of the meeting library's pages, its hint in the current language.
class LibrarySearchField : public DesktopSearchField
{
public:
    explicit LibrarySearchField(QWidget* parent = nullptr);
};

} // namespace vorlen
