#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;

namespace vorlen {

class SummaryIconButton;

// One calendar proposal of the follow-up panel: a tick, the title with a caption under it (the
// edited dates, the proposal's own start, or the missing-date hint), and "Edit dates".
class CalendarProposalRow : public QWidget
{
public:
    explicit CalendarProposalRow(QWidget* parent = nullptr);

    void setProposal(const QString& title, const QString& caption, bool checked);
    // While busy the tick and "Edit dates" take no input.
    void setBusy(bool busy);
    void relabel();

    QCheckBox* checkBox() const { return m_check; }
    QLabel* captionLabel() const { return m_caption; }
    SummaryIconButton* editButton() const { return m_edit; }

    std::function<void(bool checked)> onToggled;
    std::function<void()> onEdit;

private:
    QCheckBox* m_check;
    QLabel* m_title;
    QLabel* m_caption;
    SummaryIconButton* m_edit;
};

} // namespace vorlen
