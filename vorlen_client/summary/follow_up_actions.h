#pragma once

#include "vorlen_client/framework/latest_flow_runner.h"
#include "vorlen_client/library/meeting_bundle_query.h"
#include "vorlen_client/models/calendar_event_input.h"
#include "vorlen_client/summary/calendar_editor_entry.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_summary.h"

#include <QCoroFwd>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorlen {

class CalendarProposalRow;
class FollowUpButton;
class ProviderContainer;

// The follow-up panel of the review screen's end drawer: mail the meeting to the signed-in user,
// push its files to Drive and its action items to a Sheet, open what was created there, and
// turn the summary's calendar proposals into events. It follows the Google status and the
// signed-in user by itself; the screen gives the meeting. One Google request runs at a time
// (googleBusy) and one mail request (emailing); messages about a request are only shown while
// the panel exists.
class FollowUpActions : public QWidget
{
public:
    FollowUpActions(ProviderContainer& container, CalendarEditorEntry editor, QWidget* parent = nullptr);
    ~FollowUpActions() override;

    // Ticks and edits start afresh whenever the summary or the meeting's calendar event ids
    // differ from the last call's.
    void setData(QString meetingId, MeetingBundleQuery query,
                 std::optional<MeetingSummary> untranslatedSummary, Meeting meeting);

    bool googleBusy() const { return m_googleBusy; }
    bool emailing() const { return m_emailing; }
    // Proposal index -> ticked; an index without an entry counts as ticked.
    const QMap<int, bool>& selectedProposals() const { return m_selectedProposals; }
    const QMap<int, CalendarEventInput>& editedProposals() const { return m_editedProposals; }
    // The rows of the current proposals, in order.
    QList<CalendarProposalRow*> proposalRows() const;

private:
    void refresh();
    void relabel();
    void updateProposalRows();
    bool googleConnected() const;
    std::optional<QString> userEmail() const;
    bool isTicked(int index) const;
    QList<CalendarEventDraft> proposals() const;

    void mailMeeting();
    void syncToDrive();
    void syncToSheet();
    void syncSelectedEvents();
    void editProposal(int index);
    // The one-Google-request guard: ignored while busy; clears the flag when done.
    // `request` is called at once, only when not busy, and must not touch the panel after a wait.
    // Starts the request unless another Google request runs, which the user is told.
    bool runGoogleRequest(const std::function<QCoro::Task<void>()>& request);
    QCoro::Task<void> guarded(QCoro::Task<void> request);
    QCoro::Task<void> mailGuarded(QString meetingId, QString email);
    QCoro::Task<void> syncSelectedFlow(QObject* scope);
    QCoro::Task<void> editProposalFlow(QObject* scope, int index);

    ProviderContainer& m_container;
    CalendarEditorEntry m_editor;

    QString m_meetingId;
    MeetingBundleQuery m_query;
    std::optional<MeetingSummary> m_summary;
    Meeting m_meeting;
    bool m_hasData = false;
    // The calendar editor's flows: new proposals cancel them, so that an editor answering after a
    // reset does not edit a different proposal.
    LatestFlowRunner m_editorFlows{this};

    QMap<int, bool> m_selectedProposals;
    QMap<int, CalendarEventInput> m_editedProposals;
    bool m_googleBusy = false;
    bool m_emailing = false;

    QLabel* m_title;
    FollowUpButton* m_mail;
    QWidget* m_mailBox;
    QLabel* m_connectCaption;
    QWidget* m_connectBox;
    FollowUpButton* m_drive;
    QWidget* m_driveBox;
    FollowUpButton* m_sheet;
    QWidget* m_sheetBox;
    QWidget* m_linksBox;
    QPushButton* m_driveLink;
    QPushButton* m_sheetLink;
    QWidget* m_proposalsBox;
    QLabel* m_proposalsTitle;
    QVBoxLayout* m_proposalLayout;
    QList<CalendarProposalRow*> m_proposalRows;
    FollowUpButton* m_syncCalendar;
    QLabel* m_createdCaption;
    QWidget* m_createdBox;
};

} // namespace vorlen
