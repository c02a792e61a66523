#pragma once

#include <QCoroFwd>
#include <QDate>
#include <QDialog>
#include <QTime>
#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace vorlen {

// A calendar to pick one day from, between 1 January 2020 and 1 January 2100.
class DatePickerDialog : public QDialog
{
    Q_OBJECT

public:
    DatePickerDialog(const QDate& initial, QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar;
};

// Hours and minutes, 24-hour.
class TimePickerDialog : public QDialog
{
    Q_OBJECT

public:
    TimePickerDialog(const QTime& initial, QWidget* parent = nullptr);
    QTimeEdit* timeEdit() const { return m_edit; }

private:
    QTimeEdit* m_edit;
};

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate initial);
QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QTime initial);

} // namespace vorlen
