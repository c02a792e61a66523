#include "vorlen_client/shell/home_record_footer.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/start_meeting_footer_content.h"

namespace vorlen {

HomeRecordFooter::HomeRecordFooter(std::function<void()> onStart, QWidget* parent)
    : HomeRecordFooter(new StartMeetingFooterContent(std::move(onStart), l10n().startMeetingSubtitle(),
                                                     /*showChevron=*/true, /*compact=*/true),
                       parent)
{}

HomeRecordFooter::HomeRecordFooter(StartMeetingFooterContent* content, QWidget* parent)
    : DesktopIslandFooter(content, /*takeChildWidth=*/true, defaultMinimumHeight, parent), m_content(content)
{
    setObjectName(QStringLiteral("homeRecordFooter"));
}

} // namespace vorlen
