/*
 * Asks for a date or a time in a small dialog and hands the answer to a coroutine. The dialogs
 * build their editor and share one row of Cancel and Save buttons; pickDate and pickTime open them
 * and read the chosen value from the editor.
 */
#include "vorlen_client/screens/review/calendar/date_time_pickers.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/dialog_finished.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// Uses the name as a prefix for object names: "datePicker" gives "datePickerCancel" and
// "datePickerSave". Save is the default button, so Return can confirm the dialog.
void addButtons(QDialog* dialog, QVBoxLayout* layout, const char* name)
{
    const VorlenL10n texts = l10n();
    const DialogButtons buttons =
        makeDialogButtons(texts.cancel(), QStringLiteral("%1Cancel").arg(QLatin1String(name)), texts.save(),
                          QStringLiteral("%1Save").arg(QLatin1String(name)));
    QObject::connect(buttons.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(buttons.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons.confirm->setDefault(true);
    layout->addLayout(buttons.row);
}

} // namespace

DatePickerDialog::DatePickerDialog(const QDate& initial, QWidget* parent)
    : QDialog(parent), m_calendar(new QCalendarWidget)
{
    setObjectName(QStringLiteral("datePicker"));
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
    m_calendar->setGridVisible(false);
    // Set after the range, which bounds it: a day in 2019 is shown as 1 January 2020.
    m_calendar->setSelectedDate(initial);
    // Return or a double click on a day accepts at once, with the same result as Save.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    addButtons(this, layout, "datePicker");
}

TimePickerDialog::TimePickerDialog(const QTime& initial, QWidget* parent)
    : QDialog(parent), m_edit(new QTimeEdit)
{
    setObjectName(QStringLiteral("timePicker"));
    m_edit->setObjectName(QStringLiteral("timePickerEdit"));
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    // The seconds are cut because the HH:mm field does not show them: 14:05:42 would otherwise
    // come back with its 42 seconds.
    m_edit->setTime(QTime(initial.hour(), initial.minute()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    addButtons(this, layout, "timePicker");
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial)
{
    auto* dialog = new DatePickerDialog(initial, parent);
    // Closing deletes the dialog, so the value is taken by the callback below and the pointer is
    // not used after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    std::optional<QDate> date = co_await openForAnswer<QDate>(
        dialog, [](const DatePickerDialog& done) { return done.calendar()->selectedDate(); });
    co_return date;
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QTime initial)
{
    auto* dialog = new TimePickerDialog(initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    std::optional<QTime> time = co_await openForAnswer<QTime>(
        dialog, [](const TimePickerDialog& done) { return done.timeEdit()->time(); });
    co_return time;
}

} // namespace vorlen
