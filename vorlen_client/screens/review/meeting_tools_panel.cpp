/*
 * Lays out the drawer as a fixed header above a scroll area that holds the follow-up actions. The
 * actions widget is made by the caller, but placing it in the layout makes it a child of the
 * scrolled content, so it is destroyed with the panel. The close button just calls onClose; hiding
 * the drawer is left to that callback.
 */
#include "vorlen_client/screens/review/meeting_tools_panel.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/summary/follow_up_actions.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/language_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlen {

MeetingToolsPanel::MeetingToolsPanel(FollowUpActions* followUps, std::function<void()> onClose,
                                     QWidget* parent)
    : QWidget(parent), m_followUps(followUps)
{
    setObjectName(QStringLiteral("meetingToolsDrawer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 8, 0);
    m_title = new QLabel;
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_close = new IconButton(QStringLiteral("close"), 20);
    m_close->setObjectName(QStringLiteral("closeToolsButton"));
    m_close->setIconRole(VorlenColorRole::textPrimary);
    connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        // Calling an empty std::function throws, so a panel made without a callback ignores the
        // click.
        if (onClose)
            onClose();
    });
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    column->addLayout(header);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->addWidget(m_followUps);
    // Takes up the spare height, keeping the actions at the top when they are shorter than the
    // drawer.
    contentLayout->addStretch();
    auto* area = new QScrollArea;
    // The content follows the width of the viewport, which is why the horizontal scroll bar can be
    // off.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    column->addWidget(area, 1);

    relabelOnLanguageChange(this, [this] {
        m_title->setText(l10n().followUp());
        m_close->setLabel(l10n().close());
    });
}

} // namespace vorlen
