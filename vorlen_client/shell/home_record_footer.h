#pragma once

#include "vorlen_client/shell/desktop_island_footer.h"

#include <functional>

namespace vorlen {

class StartMeetingFooterContent;

// The home screen's floating footer: an island at its content's width with the compact
// "Start meeting" row.
class HomeRecordFooter : public DesktopIslandFooter
{
public:
    explicit HomeRecordFooter(std::function<void()> onStart, QWidget* parent = nullptr);

    StartMeetingFooterContent* content() const { return m_content; }

private:
    HomeRecordFooter(StartMeetingFooterContent* content, QWidget* parent);

    StartMeetingFooterContent* m_content;
};

} // namespace vorlen
