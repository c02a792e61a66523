/*
 * Builds the panel of follow-up steps for a meeting and runs them: mailing it, copying it to
 * Drive, its action items to a sheet and its proposed events to the calendar. setData stores the
 * meeting, and refresh derives what is shown from the stored data, the Google status and the user,
 * so handlers change a member and then call refresh. The requests are free coroutines with their
 * own copies of the ids, which the panel wraps to manage its busy flags. Google requests share one
 * flag and mailing has another. Ticks and edits of proposals are stored by index.
 */
#include "vorlen_client/summary/follow_up_actions.h"

#include "vorlen_api_client/calendar_events_result.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/summary/calendar_proposal_row.h"
#include "vorlen_client/summary/follow_up_button.h"
#include "vorlen_client/summary/summary_flow_support.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace vorlen {

namespace {

using Json = nlohmann::ordered_json;

// A box that puts `gap` points above its content, so that the gap hides with it.
QWidget* gapAbove(QWidget* content, int gap)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, gap, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

QLabel* mutedCaption(const char* objectName)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFont(VorlenTextTheme::caption({}).font());
    label->setWordWrap(true);
    setThemeRole(label, "muted");
    return label;
}

QPushButton* linkButton(const char* objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(objectName));
    setThemeRole(button, "text");
    return button;
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Links come from the server: only web pages are opened.
void openWebLink(const std::optional<QString>& link)
{
    if (!link)
        return;
    const QUrl url(*link);
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        QDesktopServices::openUrl(url);
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// An unedited proposal that has both dates goes out exactly as the server proposed it.
Json proposalAsReceived(const CalendarEventDraft& draft)
{
    // The ordered JSON type keeps the keys in the order they are assigned here. A missing
    // description is sent as null and not left out.
    Json event;
    event["title"] = utf8(draft.title);
    event["start"] = utf8(draft.start);
    event["end"] = utf8(draft.end);
    event["description"] = draft.description ? Json(utf8(*draft.description)) : Json(nullptr);
    // Assigned before the loop so that a draft without attendees still carries an empty array;
    // otherwise the key would be absent.
    event["attendees"] = Json::array();
    for (const QString& attendee : draft.attendees)
        event["attendees"].push_back(utf8(attendee));
    return event;
}

bool hasBothDates(const CalendarEventDraft& draft)
{
    // Trimming makes a date of blanks count as missing, which sends the proposal through the
    // editor.
    return !draft.start.trimmed().isEmpty() && !draft.end.trimmed().isEmpty();
}

QString displayLocaleName()
{
    return l10n().isSwedish() ? QStringLiteral("sv") : QStringLiteral("en");
}

// The requests below are not bound to the panel: once the server has made a change, the bundle
// is marked stale whether or not the panel is still there; only the message needs the panel.

QCoro::Task<int> driveWork(ProviderContainer& container, QString meetingId, MeetingBundleQuery query)
{
    const int uploaded = co_await apiClient(container).syncMeetingToDrive(meetingId);
    // If the call above throws, this line is skipped and the bundle keeps its state; the same
    // holds for the sheet and the calendar.
    markBundleStale(container, query);
    co_return uploaded;
}

QCoro::Task<qint64> sheetWork(ProviderContainer& container, QString meetingId, MeetingBundleQuery query)
{
    const qint64 appended = co_await apiClient(container).syncActionItemsToSheet(meetingId);
    markBundleStale(container, query);
    co_return appended;
}

QCoro::Task<CalendarEventsResult> calendarWork(ProviderContainer& container, QString meetingId,
                                               MeetingBundleQuery query, Json events)
{
    CalendarEventsResult result =
        co_await apiClient(container).createCalendarEvents(meetingId, std::move(events));
    markBundleStale(container, query);
    co_return result;
}

// The id and the address are taken by value because the coroutine's frame then keeps its own
// copies across the wait. The container is a reference and has to outlive the request.
QCoro::Task<void> mailRequest(ProviderContainer& container, const QObject* panel, QString meetingId,
                              QString email)
{
    // The lambda may refer to email because the parameter lives in this frame, which stays
    // suspended here until the awaited task ends.
    co_await finishThenReport(panel, apiClient(container).emailMeeting(meetingId), [&container, &email] {
        container.read(messageBarProvider).show(l10n().meetingEmailed(email));
    });
}

QCoro::Task<void> driveRequest(ProviderContainer& container, const QObject* panel, QString meetingId,
                               MeetingBundleQuery query)
{
    // driveWork does the request and the marking, and the lambda receives its result, the number
    // for the message.
    co_await finishThenReport(panel, driveWork(container, meetingId, query), [&container](int uploaded) {
        container.read(messageBarProvider).show(l10n().syncedFilesToDrive(uploaded));
    });
}

QCoro::Task<void> sheetRequest(ProviderContainer& container, const QObject* panel, QString meetingId,
                               MeetingBundleQuery query)
{
    co_await finishThenReport(panel, sheetWork(container, meetingId, query), [&container](qint64 appended) {
        container.read(messageBarProvider).show(l10n().syncedActionsToSheet(appended));
    });
}

QCoro::Task<void> calendarRequest(ProviderContainer& container, const QObject* panel, QString meetingId,
                                  MeetingBundleQuery query, Json events)
{
    co_await finishThenReport(panel, calendarWork(container, meetingId, query, std::move(events)),
                              [&container](const CalendarEventsResult& result) {
                                  container.read(messageBarProvider).show(proposalsCalendarMessage(result));
                              });
}

} // namespace

// Creates the fixed widgets once, in their final order, and sets no texts: relabel and refresh
// fill those in. Only the proposal rows are made later, on demand.
FollowUpActions::FollowUpActions(ProviderContainer& container, CalendarEditorEntry editor, QWidget* parent)
    : QWidget(parent), m_container(container), m_editor(std::move(editor))
{
    setObjectName(QStringLiteral("followUpActions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("followUpTitle"));
    m_title->setFont(vorlenTextScaleStyle(VorlenTextScaleRole::titleMedium, currentVorlenColors()).font());
    layout->addWidget(m_title);

    m_mail = new FollowUpButton(QStringLiteral("mail_outline"));
    m_mail->setObjectName(QStringLiteral("mailMeetingButton"));
    m_mailBox = gapAbove(m_mail, 16);
    layout->addWidget(m_mailBox);

    m_connectCaption = mutedCaption("connectGoogleCaption");
    m_connectBox = gapAbove(m_connectCaption, 12);
    layout->addWidget(m_connectBox);

    m_drive = new FollowUpButton(QStringLiteral("cloud_upload"));
    m_drive->setObjectName(QStringLiteral("syncDriveButton"));
    m_driveBox = gapAbove(m_drive, 12);
    layout->addWidget(m_driveBox);
    m_sheet = new FollowUpButton(QStringLiteral("table_chart"));
    m_sheet->setObjectName(QStringLiteral("syncSheetButton"));
    m_sheetBox = gapAbove(m_sheet, 8);
    layout->addWidget(m_sheetBox);

    // Both links share one box, so the gap of 8 appears when either is there, while refresh still
    // shows or hides each link on its own.
    m_linksBox = new QWidget;
    auto* links = new QVBoxLayout(m_linksBox);
    links->setContentsMargins(0, 8, 0, 0);
    links->setSpacing(0);
    m_driveLink = linkButton("openDriveFolderButton");
    m_sheetLink = linkButton("openSheetButton");
    links->addWidget(m_driveLink, 0, Qt::AlignLeft);
    links->addWidget(m_sheetLink, 0, Qt::AlignLeft);
    layout->addWidget(m_linksBox);

    m_proposalsBox = new QWidget;
    m_proposalsBox->setObjectName(QStringLiteral("calendarProposals"));
    auto* proposals = new QVBoxLayout(m_proposalsBox);
    proposals->setContentsMargins(0, 20, 0, 0);
    proposals->setSpacing(0);
    m_proposalsTitle = new QLabel;
    m_proposalsTitle->setObjectName(QStringLiteral("calendarProposalsTitle"));
    m_proposalsTitle->setFont(VorlenTextTheme::sectionTitle({}).font());
    proposals->addWidget(m_proposalsTitle);
    proposals->addSpacing(8);
    // The rows get a layout of their own, so that updateProposalRows can append to it without
    // ending up below the calendar button.
    m_proposalLayout = new QVBoxLayout;
    m_proposalLayout->setSpacing(8);
    proposals->addLayout(m_proposalLayout);
    proposals->addSpacing(8);
    m_syncCalendar = new FollowUpButton(QStringLiteral("event"));
    m_syncCalendar->setObjectName(QStringLiteral("syncCalendarButton"));
    proposals->addWidget(m_syncCalendar);
    layout->addWidget(m_proposalsBox);

    m_createdCaption = mutedCaption("createdEventsCaption");
    m_createdBox = gapAbove(m_createdCaption, 12);
    layout->addWidget(m_createdBox);
    // Takes the spare height, so the sections stay packed at the top when some of them are hidden.
    layout->addStretch();

    connect(m_mail, &QAbstractButton::clicked, this, &FollowUpActions::mailMeeting);
    connect(m_drive, &QAbstractButton::clicked, this, &FollowUpActions::syncToDrive);
    connect(m_sheet, &QAbstractButton::clicked, this, &FollowUpActions::syncToSheet);
    connect(m_syncCalendar, &QAbstractButton::clicked, this, &FollowUpActions::syncSelectedEvents);
    // The links are read from m_meeting at the click, so a link replaced through setData needs no
    // new connection.
    connect(m_driveLink, &QPushButton::clicked, this, [this] { openWebLink(m_meeting.driveWebViewLink); });
    connect(m_sheetLink, &QPushButton::clicked, this, [this] { openWebLink(m_meeting.sheetWebViewLink); });

    // refresh reads both providers anew, so the signals need not carry a value. With the panel as
    // receiver, the connections end with it.
    connect(&container.read(googleStatusProvider), &ProviderNode::changed, this, &FollowUpActions::refresh);
    connect(&container.read(authUserProvider), &ProviderNode::changed, this, &FollowUpActions::refresh);
    relabelOnLanguageChange(this, [this] { relabel(); });
}

FollowUpActions::~FollowUpActions() = default;

void FollowUpActions::setData(QString meetingId, MeetingBundleQuery query,
                              std::optional<MeetingSummary> untranslatedSummary, Meeting meeting)
{
    // Ticks and edits are bound to positions in the list, so a changed summary or a changed set of
    // created events discards them. New data that differs only in its Drive link, for example,
    // keeps them. The comparison has to come before the members are overwritten below.
    const bool reset = !m_hasData || untranslatedSummary != m_summary ||
                       meeting.calendarEventIds != m_meeting.calendarEventIds;
    m_hasData = true;
    m_meetingId = std::move(meetingId);
    m_query = std::move(query);
    m_summary = std::move(untranslatedSummary);
    m_meeting = std::move(meeting);
    if (reset) {
        m_selectedProposals.clear();
        m_editedProposals.clear();
        // An editor opened for the proposals that were replaced answers into nothing.
        m_editorFlows.cancel();
    }
    refresh();
}

QList<CalendarProposalRow*> FollowUpActions::proposalRows() const
{
    // Rows are hidden and not removed when a shorter list arrives: with five rows and three
    // proposals this returns the first three.
    return m_proposalRows.mid(0, proposals().size());
}

bool FollowUpActions::googleConnected() const
{
    const AsyncValue<GoogleStatus>& status = m_container.read(googleStatusProvider).state();
    // A status that has no value yet counts as not connected, so the panel then shows the caption
    // about connecting.
    return status.value && status.value->connected;
}

std::optional<QString> FollowUpActions::userEmail() const
{
    const std::optional<User>& user = m_container.read(authUserProvider).value();
    return user ? std::optional(user->email) : std::nullopt;
}

bool FollowUpActions::isTicked(int index) const
{
    // Only ticks the user has changed are stored. An index without an entry counts as ticked, so
    // new proposals start out selected.
    return m_selectedProposals.value(index, true);
}

QList<CalendarEventDraft> FollowUpActions::proposals() const
{
    return m_summary ? m_summary->calendarEvents : QList<CalendarEventDraft>();
}

void FollowUpActions::relabel()
{
    // Goes through the hidden rows as well, so that one shown again later does not appear in the
    // former language.
    for (CalendarProposalRow* row : m_proposalRows)
        row->relabel();
    refresh();
}

void FollowUpActions::refresh()
{
    const VorlenL10n texts = l10n();
    const bool connected = googleConnected();
    const std::optional<QString> email = userEmail();
    const bool hasActions = m_summary && !m_summary->actionItems.isEmpty();
    const bool hasCreatedEvents = !m_meeting.calendarEventIds.isEmpty();

    m_title->setText(texts.followUp());

    m_mailBox->setVisible(email.has_value());
    // Without a user the text is built from an empty address, which is not seen because the box is
    // hidden above.
    m_mail->setText(texts.mailMeetingToMe(email.value_or(QString())));
    m_mail->setEnabled(!m_emailing);
    m_mail->setBusy(m_emailing);

    m_connectBox->setVisible(!connected);
    m_connectCaption->setText(texts.connectGoogleInProfile());

    m_driveBox->setVisible(connected);
    m_drive->setText(texts.syncMeetingToDrive());
    m_drive->setEnabled(!m_googleBusy);
    m_sheetBox->setVisible(connected && hasActions);
    m_sheet->setText(texts.syncActionsToSheet());
    m_sheet->setEnabled(!m_googleBusy);

    m_driveLink->setText(texts.openDriveFolder());
    m_driveLink->setVisible(hasText(m_meeting.driveWebViewLink));
    m_sheetLink->setText(texts.openSheet());
    m_sheetLink->setVisible(hasText(m_meeting.sheetWebViewLink));
    m_linksBox->setVisible(hasText(m_meeting.driveWebViewLink) || hasText(m_meeting.sheetWebViewLink));

    // Once events have been created the proposals give way to the caption below, so the same list
    // is not offered again. Without a Google connection they stay hidden too.
    m_proposalsBox->setVisible(!proposals().isEmpty() && !hasCreatedEvents && connected);
    m_proposalsTitle->setText(texts.calendarProposals());
    updateProposalRows();
    m_syncCalendar->setText(texts.syncSelectedToCalendar());

    m_createdBox->setVisible(hasCreatedEvents);
    m_createdCaption->setText(texts.createdCalendarEvents(m_meeting.calendarEventIds.size()));
}

void FollowUpActions::updateProposalRows()
{
    const QList<CalendarEventDraft> drafts = proposals();
    // Rows are added up to the number of proposals and reused from then on. A row keeps its
    // position for good, which is why its callbacks can capture the index.
    while (m_proposalRows.size() < drafts.size()) {
        const int index = int(m_proposalRows.size());
        auto* row = new CalendarProposalRow;
        row->setObjectName(QStringLiteral("calendarProposal%1").arg(index));
        row->onToggled = [this, index](bool checked) {
            m_selectedProposals[index] = checked;
            // The calendar button depends on whether any tick is left, so every toggle has to go
            // through refresh.
            refresh();
        };
        row->onEdit = [this, index] { editProposal(index); };
        m_proposalLayout->addWidget(row);
        m_proposalRows.append(row);
    }
    const QString locale = displayLocaleName();
    bool anyTicked = false;
    for (qsizetype i = 0; i < m_proposalRows.size(); ++i) {
        CalendarProposalRow* row = m_proposalRows[i];
        row->setVisible(i < drafts.size());
        // Leftover rows are skipped before their tick is read. An index without an entry counts as
        // ticked, so such a row could otherwise enable the calendar button unseen.
        if (i >= drafts.size())
            continue;
        const CalendarEventDraft& draft = drafts[i];
        const auto edited = m_editedProposals.constFind(int(i));
        // An edited event takes precedence, then the start as the server wrote it, and a start
        // that is empty or only blanks gives the text for a missing date.
        const QString caption = edited != m_editedProposals.cend() ? calendarPreviewLabel(*edited, locale)
                                : !draft.start.trimmed().isEmpty() ? draft.start
                                                                   : l10n().calendarMissingDate();
        row->setProposal(draft.title, caption, isTicked(int(i)));
        row->setBusy(m_googleBusy);
        anyTicked = anyTicked || isTicked(int(i));
    }
    m_syncCalendar->setEnabled(!m_googleBusy && anyTicked);
}

void FollowUpActions::mailMeeting()
{
    const std::optional<QString> email = userEmail();
    if (m_emailing || !email)
        return;
    // Raised before the coroutine is called, because a QCoro task begins to run at the call and
    // clears the flag at its end. Set afterwards, the flag could stay up for a request that is
    // already over.
    m_emailing = true;
    refresh();
    runOwned(this, mailGuarded(m_meetingId, *email));
}

QCoro::Task<void> FollowUpActions::mailGuarded(QString meetingId, QString email)
{
    ProviderContainer& container = m_container;
    // The request runs on if the panel goes; the busy flag belongs to the panel.
    co_await whileAlive(this, reportFailures(this, mailRequest(container, this, meetingId, email),
                                             showInMessageBar(container)));
    // Touches the panel, which is why the wait above goes through whileAlive. Failures are passed
    // to the message bar there, so a failed mail frees the button as well.
    m_emailing = false;
    refresh();
}

// Takes a function that makes the task and not the task itself, because a QCoro task starts as
// soon as it is created and a refused request must not have been sent. Returns whether the request
// was started.
bool FollowUpActions::runGoogleRequest(const std::function<QCoro::Task<void>()>& request)
{
    if (m_googleBusy) {
        // One Google request at a time; the user hears why nothing was sent, and edits are kept.
        m_container.read(messageBarProvider).show(l10n().googleRequestRunning());
        return false;
    }
    // Has to be set before request() runs, since the first part of the request is carried out
    // within that call.
    m_googleBusy = true;
    refresh();
    runOwned(this, guarded(request()));
    return true;
}

// The shared second half of every Google request: runGoogleRequest raises the flag, and this
// lowers it once the request has ended.
QCoro::Task<void> FollowUpActions::guarded(QCoro::Task<void> request)
{
    ProviderContainer& container = m_container;
    co_await whileAlive(this, reportFailures(this, std::move(request), showInMessageBar(container)));
    m_googleBusy = false;
    refresh();
}

void FollowUpActions::syncToDrive()
{
    // The id and the query are copied into the coroutine when the lambda runs, so a later setData
    // does not alter a request under way.
    runGoogleRequest([this] { return driveRequest(m_container, this, m_meetingId, m_query); });
}

void FollowUpActions::syncToSheet()
{
    runGoogleRequest([this] { return sheetRequest(m_container, this, m_meetingId, m_query); });
}

void FollowUpActions::syncSelectedEvents()
{
    // Runs as an editor flow because it may have to open the editor, and setData can then cancel
    // it while it waits.
    m_editorFlows.run([this](QObject* scope) { return syncSelectedFlow(scope); },
                      showInMessageBar(m_container));
}

// Gathers the ticked proposals into one request. Edited ones go in as edited, those with both
// dates as received, and the rest open the editor one after another. With three proposals, the
// second unticked and the third lacking an end, chosen holds 0 and 2: 0 is added at once, 2 waits
// for the editor, and only then is anything sent.
QCoro::Task<void> FollowUpActions::syncSelectedFlow(QObject* scope)
{
    const QList<CalendarEventDraft> drafts = proposals();
    QList<int> chosen;
    for (int i = 0; i < drafts.size(); ++i) {
        if (isTicked(i))
            chosen.append(i);
    }
    if (chosen.isEmpty())
        co_return;
    // Tested here although runGoogleRequest tests it too, so that nobody fills in dates for a
    // request that would be refused. The later test covers a request started while an editor was
    // open.
    if (m_googleBusy) {
        m_container.read(messageBarProvider).show(l10n().googleRequestRunning());
        co_return;
    }
    // Copied before the first wait, like the drafts and the chosen indexes, because setData can
    // replace the members while an editor is open.
    const QString meetingId = m_meetingId;
    const MeetingBundleQuery query = m_query;
    Json events = Json::array();
    for (const int index : chosen) {
        const CalendarEventDraft& draft = drafts[index];
        if (const auto edited = m_editedProposals.constFind(index); edited != m_editedProposals.cend()) {
            events.push_back(edited->toJson());
        } else if (hasBothDates(draft)) {
            events.push_back(proposalAsReceived(draft));
        } else {
            // Ends the flow quietly if the panel goes or the proposals are replaced meanwhile.
            const std::optional<CalendarEventInput> input =
                co_await whileAlive(scope, openCalendarEditor(m_editor, draft.title, draft));
            // Dismissed: nothing is sent.
            if (!input)
                co_return;
            // Stored before the next editor opens. Dismissing a later one then stops the sending
            // but keeps these dates, and the next attempt takes them from the map without asking
            // again.
            m_editedProposals[index] = *input;
            refresh();
            events.push_back(input->toJson());
        }
    }
    // Uses the id and query saved above and not the members. The result can be ignored: a refusal
    // is reported to the user, and entered dates remain in m_editedProposals.
    runGoogleRequest([this, meetingId, query, events = std::move(events)] {
        return calendarRequest(m_container, this, meetingId, query, events);
    });
}

void FollowUpActions::editProposal(int index)
{
    // Leftover rows keep callbacks whose index can lie beyond a shorter list, and the flow's at()
    // needs an index within it.
    if (m_googleBusy || index >= proposals().size())
        return;
    m_editorFlows.run([this, index](QObject* scope) { return editProposalFlow(scope, index); },
                      showInMessageBar(m_container));
}

QCoro::Task<void> FollowUpActions::editProposalFlow(QObject* scope, int index)
{
    // proposals() returns a temporary list, so the draft is copied out to remain valid while the
    // editor is open.
    const CalendarEventDraft draft = proposals().at(index);
    const std::optional<CalendarEventInput> input =
        co_await whileAlive(scope, openCalendarEditor(m_editor, draft.title, draft));
    if (!input)
        co_return;
    // setData cancels the editor flows whenever it clears the edits, so the index still stands for
    // the proposal the editor was opened with.
    m_editedProposals[index] = *input;
    refresh();
}

} // namespace vorlen
