/*
 * Lays out a tick, a title over a caption and an edit button, and passes user input on to the
 * onToggled and onEdit callbacks. The owner pushes its state in through setProposal, which keeps
 * the tick silent, so a refresh is not reported back as a user's choice. The row does not watch
 * for language changes; the owner calls relabel for that.
 */
#include "vorlen_client/screens/review/summary/calendar_proposal_row.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/summary/summary_icon_button.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

CalendarProposalRow::CalendarProposalRow(QWidget* parent)
    : QWidget(parent), m_check(new QCheckBox), m_title(new QLabel), m_caption(new QLabel),
      m_edit(new SummaryIconButton(QStringLiteral("edit_calendar"), 20, VorlenColorRole::textMuted))
{
    m_check->setObjectName(QStringLiteral("proposalCheck"));
    m_title->setObjectName(QStringLiteral("proposalTitle"));
    m_caption->setObjectName(QStringLiteral("proposalCaption"));
    m_edit->setObjectName(QStringLiteral("editDatesButton"));
    m_title->setFont(VorlenTextTheme::listItem({}).font());
    m_title->setWordWrap(true);
    // Plain text keeps a title that contains markup, such as <b>, from being rendered as rich
    // text.
    m_title->setTextFormat(Qt::PlainText);
    m_caption->setFont(VorlenTextTheme::caption({}).font());
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);
    setThemeRole(m_caption, "muted");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_check, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_caption);
    layout->addLayout(texts, 1);
    layout->addWidget(m_edit, 0, Qt::AlignTop);

    // The callbacks are looked up when the signal fires, so they can be set or replaced after
    // construction. Calling an empty std::function would throw, hence the test.
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) {
        if (onToggled)
            onToggled(checked);
    });
    connect(m_edit, &QAbstractButton::clicked, this, [this] {
        if (onEdit)
            onEdit();
    });
    relabel();
}

void CalendarProposalRow::setProposal(const QString& title, const QString& caption, bool checked)
{
    m_title->setText(title);
    // The tick has no text of its own, so assistive technology gets the title as its name.
    m_check->setAccessibleName(title);
    m_caption->setText(caption);
    if (m_check->isChecked() != checked) {
        // Without the blocker, setChecked would emit toggled and call onToggled as if the user had
        // clicked.
        const QSignalBlocker quiet(m_check);
        m_check->setChecked(checked);
    }
}

void CalendarProposalRow::setBusy(bool busy)
{
    m_check->setEnabled(!busy);
    m_edit->setEnabled(!busy);
}

void CalendarProposalRow::relabel()
{
    m_edit->setHint(l10n().editDates());
}

} // namespace vorlen
