/*
 * Creates the start row with an empty subtitle and hands it to the island footer, leaving the
 * subtitle to the language callback.
 */
#include "vorlen_client/shell/home_record_footer.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/start_meeting_footer_content.h"
#include "vorlen_client/widgets/language_change.h"

namespace vorlen {

HomeRecordFooter::HomeRecordFooter(std::function<void()> onStart, QWidget* parent)
    : HomeRecordFooter(new StartMeetingFooterContent(std::move(onStart), QString(),
                                                     /*showChevron=*/true, /*compact=*/true),
                       parent)
{
    relabelOnLanguageChange(this, [this] { m_content->setSubtitle(l10n().startMeetingSubtitle()); });
}

// The public constructor delegates here so that the content exists before the base class is built:
// the base needs the pointer first, and m_content can only be set after it.
HomeRecordFooter::HomeRecordFooter(StartMeetingFooterContent* content, QWidget* parent)
    : DesktopIslandFooter(content, /*takeChildWidth=*/true, defaultMinimumHeight, parent), m_content(content)
{
    setObjectName(QStringLiteral("homeRecordFooter"));
}

} // namespace vorlen
