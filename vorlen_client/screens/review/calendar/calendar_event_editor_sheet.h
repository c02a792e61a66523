#pragma once

#include "vorlen_client/models/calendar_event_input.h"
#include "vorlen_client/widgets/bottom_sheet.h"
#include "vorlen_models/calendar_event_draft.h"

#include <QCoroFwd>
#include <QList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorlen {

// Confirms or sets an event's title, kind of timing and dates before it goes to the calendar.
class CalendarEventEditorSheet : public BottomSheet
{
    Q_OBJECT

public:
    CalendarEventEditorSheet(const QString& title, const std::optional<CalendarEventDraft>& draft,
                             QWidget* parent = nullptr, const QDateTime& now = QDateTime::currentDateTime());

    const CalendarEventInput& input() const { return m_input; }
    // What the sheet answers once closed with "Create in calendar".
    const std::optional<CalendarEventInput>& result() const { return m_result; }

    void setMode(CalendarEventMode mode);
    QLineEdit* titleField() const { return m_title; }
    QPushButton* createButton() const { return m_create; }
    QLabel* previewLabel() const { return m_preview; }

private:
    void takeTitle();
    void refresh();
    void editStartDate();
    void editEndDate();
    void editTime(bool start);
    void create();

    CalendarEventInput m_input;
    std::optional<CalendarEventInput> m_result;
    QDateTime m_now;
    QList<QPushButton*> m_modes;
    QLineEdit* m_title;
    QPushButton* m_startDate;
    QPushButton* m_endDate;
    QWidget* m_timeRow;
    QPushButton* m_startTime;
    QPushButton* m_endTime;
    QLabel* m_preview;
    QLabel* m_endBeforeStart;
    QPushButton* m_create;
};

// The confirmed event, or none when the sheet is dismissed.
QCoro::Task<std::optional<CalendarEventInput>>
showCalendarEventEditorSheet(QWidget* parent, QString title, std::optional<CalendarEventDraft> draft);

} // namespace vorlen
