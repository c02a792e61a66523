/*
 * Lays out a leading widget, a wrapping label and an optional button side by side, all aligned to
 * the top. The setters change the text, font and margins in place, so a row can be reused for
 * other content.
 */
#include "vorlen_client/screens/review/summary/summary_list_row.h"

#include "vorlen_client/theme/vorlen_text_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// Lines the icon up with the first line of text.
constexpr int kLeadingDrop = 2;

} // namespace

SummaryListRow::SummaryListRow(QWidget* leading, QAbstractButton* trailing, QWidget* parent)
    : QWidget(parent), m_leading(leading), m_trailing(trailing), m_label(new QLabel)
{
    m_label->setObjectName(QStringLiteral("rowText"));
    m_label->setWordWrap(true);
    // Text that looks like markup is shown literally instead of being rendered as rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 8);
    m_layout->setSpacing(0);
    auto* leadingColumn = new QVBoxLayout;
    leadingColumn->setContentsMargins(0, kLeadingDrop, 10, 0);
    leadingColumn->addWidget(leading);
    // The stretch takes the spare height, so the icon stays at the first line when the text wraps
    // over several.
    leadingColumn->addStretch();
    // Nesting the column in the row's layout also makes the row the parent of the leading widget.
    m_layout->addLayout(leadingColumn);
    m_layout->addWidget(m_label, 1, Qt::AlignTop);
    if (trailing) {
        m_layout->addSpacing(4);
        m_layout->addWidget(trailing, 0, Qt::AlignTop);
    }
    setTextStyle(VorlenTextTheme::listItem({}));
}

void SummaryListRow::setText(const QString& text)
{
    if (m_label->text() != text)
        m_label->setText(text);
}

QString SummaryListRow::text() const
{
    return m_label->text();
}

void SummaryListRow::setTextStyle(const VorlenTextStyle& style)
{
    m_label->setFont(style.font());
}

void SummaryListRow::setLeadingGap(int gap)
{
    // Relies on the leading column being the first item put into m_layout; an item inserted before
    // it would break this cast.
    auto* column = static_cast<QVBoxLayout*>(m_layout->itemAt(0)->layout());
    column->setContentsMargins(0, kLeadingDrop, gap, 0);
}

void SummaryListRow::setBottomGap(int gap)
{
    m_layout->setContentsMargins(0, 0, 0, gap);
}

} // namespace vorlen
