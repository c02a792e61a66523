/*
 * Stacks a clickable header over a body of rows. A press only calls the toggle callback; the
 * section opens or closes when the owner answers with setExpanded, which keeps the flag, the
 * header and the body's visibility in step. Title and count are stored separately and joined by
 * updateHeader whenever either is set.
 */
#include "vorlen_client/screens/review/summary/collapsible_summary_section.h"

#include "vorlen_client/screens/review/summary/summary_section_header.h"

#include <QVBoxLayout>

namespace vorlen {

CollapsibleSummarySection::CollapsibleSummarySection(QWidget* parent)
    : QWidget(parent), m_header(new SummarySectionHeader), m_body(new QWidget)
{
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    m_body->setObjectName(QStringLiteral("sectionRows"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body);
    m_rows = new QVBoxLayout(m_body);
    m_rows->setContentsMargins(4, 4, 0, 4);
    m_rows->setSpacing(0);
    // Matches the initial m_expanded of false, so rows stay out of sight until setExpanded(true).
    m_body->setVisible(false);
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        if (m_onToggle)
            m_onToggle();
    });
    updateHeader();
}

void CollapsibleSummarySection::setTitle(const QString& title)
{
    m_title = title;
    updateHeader();
}

void CollapsibleSummarySection::setCount(int count)
{
    m_count = count;
    updateHeader();
}

void CollapsibleSummarySection::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    m_body->setVisible(expanded);
}

void CollapsibleSummarySection::setOnToggle(std::function<void()> onToggle)
{
    m_onToggle = std::move(onToggle);
}

void CollapsibleSummarySection::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

int CollapsibleSummarySection::rowCount() const
{
    // Hidden rows count as well, since a hidden widget keeps its item in the layout.
    return m_rows->count();
}

QWidget* CollapsibleSummarySection::row(int index) const
{
    // The index must lie between 0 and rowCount() - 1, because itemAt gives null outside that
    // range.
    return m_rows->itemAt(index)->widget();
}

void CollapsibleSummarySection::updateHeader()
{
    const QString text = m_title + QStringLiteral(" \u00B7 ") + QString::number(m_count);
    // Title "Notes" with count 3 reads "Notes · 3". An unchanged text skips the relayout and
    // repaint.
    if (m_header->text() != text) {
        m_header->setText(text);
        m_header->updateGeometry();
        m_header->update();
    }
}

} // namespace vorlen
