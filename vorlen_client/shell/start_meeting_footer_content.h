#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace vorlen {

class RecordCircleButton;

// The "Start meeting" row: record button, title over subtitle, and an optional chevron. A press
// anywhere on it runs the start action; without one, nothing reacts.
class StartMeetingFooterContent : public QWidget
{
public:
    using Action = std::function<void()>;

    StartMeetingFooterContent(Action onStart, const QString& subtitle, bool showChevron, bool compact,
                              QWidget* parent = nullptr);

    void setOnStart(Action onStart);
    void setSubtitle(const QString& subtitle);
    bool hasStartAction() const { return bool(m_onStart); }

    RecordCircleButton* recordButton() const { return m_button; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void start();

    Action m_onStart;
    RecordCircleButton* m_button;
    QLabel* m_subtitle;
};

} // namespace vorlen
