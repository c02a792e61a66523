/*
 * Lays out the record button, the texts and an optional chevron, and makes the whole row act as
 * one button. A click on the round button arrives through its clicked signal, one elsewhere
 * through the row's own mouse events, and both end in start(). The action can be replaced or
 * cleared at any time with setOnStart, which also switches the cursors.
 */
#include "vorlen_client/shell/start_meeting_footer_content.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/record_circle_button.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vorlen {

StartMeetingFooterContent::StartMeetingFooterContent(Action onStart, const QString& subtitle,
                                                     bool showChevron, bool compact, QWidget* parent)
    : QWidget(parent), m_button(new RecordCircleButton(compact ? 40 : 48)), m_subtitle(new QLabel)
{
    setObjectName(QStringLiteral("startMeetingRow"));
    m_button->setObjectName(QStringLiteral("startMeetingButton"));
    connect(m_button, &QAbstractButton::clicked, this, &StartMeetingFooterContent::start);

    auto* titleLabel = new QLabel;
    titleLabel->setObjectName(QStringLiteral("startMeetingTitle"));
    titleLabel->setFont(shellFont(14, QFont::DemiBold));
    m_subtitle->setObjectName(QStringLiteral("startMeetingSubtitle"));
    const QFont caption = shellFont(12, QFont::Normal);
    m_subtitle->setFont(caption);
    m_subtitle->setWordWrap(true);
    // Up to two lines of the caption style.
    m_subtitle->setMaximumHeight(2 * QFontMetrics(caption).lineSpacing() + 2);
    // Must follow setFont, because setSubtitle measures the text in the label's current font.
    setSubtitle(subtitle);
    setThemeRole(m_subtitle, "muted");

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(m_subtitle);

    auto* row = new QHBoxLayout(this);
    if (compact)
        row->setContentsMargins(14, 10, 14, 10);
    else
        row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    if (showChevron) {
        auto* chevron = makeMaterialIconLabel(QStringLiteral("chevron_right"), 20);
        chevron->setObjectName(QStringLiteral("startMeetingChevron"));
        setThemeRole(chevron, "muted");
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    // Goes through the setter so that the cursors match the action from the start, also when it is
    // empty.
    setOnStart(std::move(onStart));
    // The title label has no member, so the callback keeps its pointer; the button shows no text
    // and takes the same title as its name and tooltip.
    relabelOnLanguageChange(this, [this, titleLabel] {
        const QString title = l10n().startMeeting();
        m_button->setAccessibleName(title);
        m_button->setToolTip(title);
        titleLabel->setText(title);
    });
}

// An empty action is allowed and turns the hand cursor back into an arrow on both the row and the
// button.
void StartMeetingFooterContent::setOnStart(Action onStart)
{
    m_onStart = std::move(onStart);
    setCursor(m_onStart ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_button->setCursor(m_onStart ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Sets the minimum width to the text's width plus 1, but no more than 320: a text 180 wide asks
// for 181 and stays on one line, one 500 wide asks for 320 and can wrap. An empty text asks for 1.
void StartMeetingFooterContent::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // One line where it fits: a wrapped label would otherwise settle for a narrow width.
    m_subtitle->setMinimumWidth(qMin(QFontMetrics(m_subtitle->font()).horizontalAdvance(subtitle) + 1, 320));
}

void StartMeetingFooterContent::mousePressEvent(QMouseEvent* event)
{
    // Taking the press makes the release come here too, wherever on the row it began.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void StartMeetingFooterContent::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the row cancels the click. A click completed on the round button is
    // accepted there and does not reach this handler, so the action runs once.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        start();
    QWidget::mouseReleaseEvent(event);
}

void StartMeetingFooterContent::start()
{
    // Checked here for both paths, as the button still emits clicked when no action is set.
    if (m_onStart)
        m_onStart();
}

} // namespace vorlen
