/*
 * Lets the user adjust a calendar event's title, mode, dates and times, and hands the outcome to a
 * waiting caller. The state is m_input: an edit first takes in the title field's text, then
 * replaces m_input with what a calendar_edits function returns, and refresh redraws the other
 * controls from it. The calling coroutine opens the sheet and receives the result that create
 * stored before accepting.
 */
#include "vorlen_client/calendar/calendar_event_editor_sheet.h"

#include "vorlen_client/calendar/calendar_event_edits.h"
#include "vorlen_client/calendar/date_time_pickers.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QButtonGroup>
#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr double kHeightShare = 0.75;
// The order matters: buttons are created in it, and refresh pairs button i with kModes[i] and with
// its own list of texts, which must keep the same order.
constexpr CalendarEventMode kModes[] = {CalendarEventMode::allDay, CalendarEventMode::timed,
                                        CalendarEventMode::dateSpan};

// The same in every language: the ninth of March ends in "03-09". The preview, by contrast, is
// given the locale name.
QString dateText(const QDateTime& value)
{
    return value.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// A 24-hour clock with leading zeros: five past two in the afternoon gives "14:05".
QString clockText(const QDateTime& value)
{
    return value.time().toString(QStringLiteral("HH:mm"));
}

QPushButton* outlined(const char* name)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

CalendarEventEditorSheet::CalendarEventEditorSheet(const QString& title,
                                                   const std::optional<CalendarEventDraft>& draft,
                                                   QWidget* parent, const QDateTime& now)
    : BottomSheet(parent, kHeightShare), m_input(defaultCalendarInput(title, draft, now)), m_now(now),
      m_title(new QLineEdit), m_startDate(outlined("calendarStartDateButton")),
      m_endDate(outlined("calendarEndDateButton")), m_timeRow(new QWidget),
      m_startTime(outlined("calendarStartTimeButton")), m_endTime(outlined("calendarEndTimeButton")),
      m_preview(new QLabel), m_endBeforeStart(new QLabel), m_create(new QPushButton)
{
    setObjectName(QStringLiteral("calendarEventEditor"));
    auto* heading = new QLabel;
    heading->setFont(VorlenTextTheme::sectionTitle({}).font());

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(8);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const CalendarEventMode mode : kModes) {
        auto* button = new QPushButton;
        // The name carries the enum's number, not the position in kModes, so renumbering the enum
        // renames the buttons.
        button->setObjectName(QStringLiteral("calendarMode%1").arg(int(mode)));
        setThemeRole(button, "chip");
        button->setCheckable(true);
        group->addButton(button);
        // toggled: a click, Space and an assistive technology's Toggle all choose the mode.
        connect(button, &QPushButton::toggled, this, [this, mode](bool on) {
            // Checking one button makes the exclusive group uncheck the previous one, which also
            // emits toggled; only the newly checked button may set the mode.
            if (on)
                setMode(mode);
        });
        modeRow->addWidget(button);
        m_modes.append(button);
    }
    modeRow->addStretch();

    m_title->setObjectName(QStringLiteral("calendarEventTitleField"));
    m_title->setText(m_input.title);
    auto* titleLabel = new QLabel;
    setThemeRole(titleLabel, "fieldLabel");
    titleLabel->setBuddy(m_title);

    auto* timeLayout = new QHBoxLayout(m_timeRow);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(8);
    timeLayout->addWidget(m_startTime, 1);
    timeLayout->addWidget(m_endTime, 1);

    m_preview->setObjectName(QStringLiteral("calendarPreview"));
    m_preview->setFont(VorlenTextTheme::sectionMeta({}).font());
    setThemeRole(m_preview, "muted");
    m_endBeforeStart->setObjectName(QStringLiteral("calendarEndBeforeStart"));
    m_endBeforeStart->setWordWrap(true);
    setThemeRole(m_endBeforeStart, "error");
    m_create->setObjectName(QStringLiteral("createInCalendarButton"));
    setThemeRole(m_create, "filled");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addSpacing(12);
    layout->addLayout(modeRow);
    layout->addSpacing(12);
    layout->addWidget(titleLabel);
    layout->addSpacing(4);
    layout->addWidget(m_title);
    layout->addSpacing(12);
    layout->addWidget(m_startDate);
    layout->addSpacing(8);
    layout->addWidget(m_endDate);
    layout->addWidget(m_timeRow);
    layout->addSpacing(12);
    layout->addWidget(m_preview);
    layout->addWidget(m_endBeforeStart);
    layout->addSpacing(16);
    layout->addWidget(m_create);
    layout->addStretch();

    connect(m_startDate, &QPushButton::clicked, this, &CalendarEventEditorSheet::editStartDate);
    connect(m_endDate, &QPushButton::clicked, this, &CalendarEventEditorSheet::editEndDate);
    connect(m_startTime, &QPushButton::clicked, this, [this] { editTime(true); });
    connect(m_endTime, &QPushButton::clicked, this, [this] { editTime(false); });
    connect(m_create, &QPushButton::clicked, this, &CalendarEventEditorSheet::create);
    // Return reaches create even while the button is disabled, which is why create repeats the
    // order check.
    connect(m_title, &QLineEdit::returnPressed, this, &CalendarEventEditorSheet::create);
    // The heading and title label have no members, so the callback captures their pointers. It
    // ends with refresh because the mode, date, time and preview texts depend on the language too.
    relabelOnLanguageChange(this, [this, heading, titleLabel] {
        const VorlenL10n texts = l10n();
        heading->setText(texts.calendarEditorTitle());
        titleLabel->setText(texts.calendarEventTitle());
        m_title->setAccessibleName(texts.calendarEventTitle());
        m_create->setText(texts.createInCalendar());
        m_endBeforeStart->setText(texts.calendarEndBeforeStart());
        refresh();
    });
    m_title->setFocus();
}

// Typing alone does not change m_input, so edits and create call this first. The field keeps its
// surrounding spaces; only the stored title is trimmed.
void CalendarEventEditorSheet::takeTitle()
{
    m_input.title = m_title->text().trimmed();
}

void CalendarEventEditorSheet::setMode(CalendarEventMode mode)
{
    takeTitle();
    // The time reference is the one given at construction, so switching modes back and forth does
    // not depend on how long the sheet has been open.
    m_input = calendar_edits::withMode(m_input, mode, m_now);
    refresh();
}

void CalendarEventEditorSheet::refresh()
{
    const VorlenL10n texts = l10n();
    const QString modeTexts[] = {texts.calendarAllDay(), texts.calendarTimed(), texts.calendarDateSpan()};
    for (qsizetype i = 0; i < m_modes.size(); ++i) {
        const bool current = kModes[i] == m_input.mode;
        {
            // Checking the current button here would otherwise emit toggled and run setMode and
            // refresh again. The group refuses to uncheck its checked button, so an earlier button
            // that was checked is cleared only when the loop reaches the current one.
            const QSignalBlocker blocker(m_modes[i]);
            m_modes[i]->setChecked(current);
        }
        m_modes[i]->setText((current ? QStringLiteral("\u2713 ") : QString()) + modeTexts[i]);
        // The accessible name leaves out the tick, since the button's checked state already tells
        // that.
        m_modes[i]->setAccessibleName(modeTexts[i]);
    }
    const bool span = m_input.mode == CalendarEventMode::dateSpan;
    // One button serves both as the single date and as the first day of a span, so its label
    // follows the mode.
    m_startDate->setText((span ? texts.calendarStartDate() : texts.calendarDate()) + QStringLiteral(": ") +
                         dateText(m_input.start));
    m_endDate->setText(texts.calendarEndDate() + QStringLiteral(": ") + dateText(m_input.end));
    m_endDate->setVisible(span);
    m_startTime->setText(texts.calendarStartTime() + QStringLiteral(": ") + clockText(m_input.start));
    m_endTime->setText(texts.calendarEndTime() + QStringLiteral(": ") + clockText(m_input.end));
    m_timeRow->setVisible(m_input.mode == CalendarEventMode::timed);
    m_preview->setText(calendarPreviewLabel(m_input, l10nLocaleName()));
    // One test drives both controls, so the message shows exactly when the button is disabled. An
    // empty title does not disable it; create just returns.
    const bool ordered = calendar_edits::endsAfterStart(m_input);
    m_create->setEnabled(ordered);
    m_endBeforeStart->setVisible(!ordered);
}

void CalendarEventEditorSheet::editStartDate()
{
    // The sheet is passed as an argument because the coroutine's frame copies its parameters. A
    // capture would live in the temporary lambda, which is gone once the coroutine has suspended.
    runOwned(this, [](CalendarEventEditorSheet* self) -> QCoro::Task<void> {
        const std::optional<QDate> date =
            co_await whileAlive(self, pickDate(self, self->m_input.start.date()));
        // No date leaves the input and the display as they were.
        if (!date)
            co_return;
        self->takeTitle();
        self->m_input = calendar_edits::withStartDate(self->m_input, *date);
        self->refresh();
    }(this));
}

void CalendarEventEditorSheet::editEndDate()
{
    runOwned(this, [](CalendarEventEditorSheet* self) -> QCoro::Task<void> {
        // The picker opens on the current end date. The order of start and end is not judged here
        // but in refresh, once the new input is in place.
        const std::optional<QDate> date = co_await whileAlive(self, pickDate(self, self->m_input.end.date()));
        if (!date)
            co_return;
        self->takeTitle();
        self->m_input = calendar_edits::withEndDate(self->m_input, *date);
        self->refresh();
    }(this));
}

void CalendarEventEditorSheet::editTime(bool start)
{
    runOwned(this, [](CalendarEventEditorSheet* self, bool start) -> QCoro::Task<void> {
        // Refers into m_input, so it is used only to start the picker and not after m_input is
        // replaced below.
        const QDateTime& current = start ? self->m_input.start : self->m_input.end;
        const std::optional<QTime> time = co_await whileAlive(self, pickTime(self, current.time()));
        if (!time)
            co_return;
        self->takeTitle();
        self->m_input = start ? calendar_edits::withStartTime(self->m_input, *time)
                              : calendar_edits::withEndTime(self->m_input, *time);
        self->refresh();
    }(this, start));
}

void CalendarEventEditorSheet::create()
{
    takeTitle();
    // A title of spaces only is empty after trimming. In either case the sheet stays open with its
    // input kept.
    if (m_input.title.isEmpty() || !calendar_edits::endsAfterStart(m_input))
        return;
    // Has to be set before accept, because closing the sheet is what lets the caller read it.
    m_result = m_input;
    accept();
}

// The title and draft are taken by value, so the coroutine's frame owns them and does not depend
// on the caller's variables.
QCoro::Task<std::optional<CalendarEventInput>>
showCalendarEventEditorSheet(QWidget* parent, QString title, std::optional<CalendarEventDraft> draft)
{
    auto* sheet = new CalendarEventEditorSheet(title, draft, parent);
    // The sheet is deleted once closed, so the answer is fetched through the callback and the
    // pointer is not used after the wait.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    std::optional<CalendarEventInput> input = co_await openForAnswer<CalendarEventInput>(
        sheet, [](const CalendarEventEditorSheet& done) { return done.result(); });
    co_return input;
}

} // namespace vorlen
