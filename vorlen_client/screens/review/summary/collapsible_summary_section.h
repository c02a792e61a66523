#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace vorlen {

class SummarySectionHeader;

// A titled list that opens and closes: its header reads "title · count" and calls the toggle
// callback when pressed; the owner decides and sets whether it is expanded. Rows are added once
// and kept; the owner shows or hides them as its list grows and shrinks.
class CollapsibleSummarySection : public QWidget
{
public:
    explicit CollapsibleSummarySection(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCount(int count);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void setOnToggle(std::function<void()> onToggle);

    void addRow(QWidget* row);
    int rowCount() const;
    QWidget* row(int index) const;

    SummarySectionHeader* header() const { return m_header; }
    // Holds the rows; hidden while collapsed.
    QWidget* body() const { return m_body; }

private:
    void updateHeader();

    SummarySectionHeader* m_header;
    QWidget* m_body;
    QVBoxLayout* m_rows;
    QString m_title;
    int m_count = 0;
    bool m_expanded = false;
    std::function<void()> m_onToggle;
};

} // namespace vorlen
