#include "vorlen_client/screens/review/review_screen_state.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/processing_poll.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_models/chat_message.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/segment_translation.h"

#include <QCoroTask>

namespace vorlen {

ReviewScreenState::ReviewScreenState(ProviderContainer& container, QString meetingId, QObject* parent)
    : QObject(parent), m_container(container), m_meetingId(std::move(meetingId)),
      m_poll(new ProcessingPoll([this] { markBundleStale(); }, this))
{
    watchBundle();
}

ReviewScreenState::~ReviewScreenState() = default;

void ReviewScreenState::watchBundle()
{
    disconnect(m_bundleConnection);
    m_bundle = m_container.read(meetingBundleProvider).watch(bundleQuery());
    m_bundleConnection =
        connect(m_bundle.get(), &ProviderNode::changed, this, &ReviewScreenState::takeBundle);
    takeBundle();
}

void ReviewScreenState::takeBundle()
{
    const AsyncValue<MeetingBundle>& current = bundle();
    m_poll->takeAnswer(current.value
                           ? std::optional(current.value->meeting.status == MeetingStatus::processing)
                           : std::nullopt);
    emit bundleChanged();
}

const AsyncValue<MeetingBundle>& ReviewScreenState::bundle() const
{
    return m_bundle->state();
}

void ReviewScreenState::markBundleStale()
{
    m_bundle->invalidate();
}

void ReviewScreenState::setMeetingId(const QString& meetingId)
{
    if (meetingId == m_meetingId)
        return;
    m_meetingId = meetingId;
    m_poll->forget();
    m_loadedMeetingId.reset();
    m_localSegmentTranslations.clear();
    m_videoMode = MeetingVideoDisplayMode::collapsed;
    m_keyPointsExpanded = true;
    m_actionsExpanded = false;
    m_decisionsExpanded = false;
    emit videoModeChanged();
    emit changed();
    watchBundle();
}

void ReviewScreenState::setShown(bool shown)
{
    m_poll->setShown(shown);
}

bool ReviewScreenState::isPolling() const
{
    return m_poll->isPolling();
}

QTimer* ReviewScreenState::pollTimer() const
{
    return m_poll->timer();
}

void ReviewScreenState::setActiveTab(MeetingReviewTab tab)
{
    if (tab == m_activeTab)
        return;
    m_activeTab = tab;
    emit changed();
}

void ReviewScreenState::toggleKeyPoints()
{
    m_keyPointsExpanded = !m_keyPointsExpanded;
    emit changed();
}

void ReviewScreenState::toggleActions()
{
    m_actionsExpanded = !m_actionsExpanded;
    emit changed();
}

void ReviewScreenState::toggleDecisions()
{
    m_decisionsExpanded = !m_decisionsExpanded;
    emit changed();
}

void ReviewScreenState::setVideoMode(MeetingVideoDisplayMode mode)
{
    if (mode == m_videoMode)
        return;
    m_videoMode = mode;
    emit videoModeChanged();
}

void ReviewScreenState::setPipOffset(QPoint offset)
{
    m_pipOffset = offset;
}

void ReviewScreenState::chooseLocale(const QString& locale)
{
    const AsyncValue<MeetingBundle>& current = bundle();
    if (current.value && current.value->transcript &&
        current.value->transcript->language.toLower() == locale.toLower())
        m_fullTranslatedMode = false;
    const bool newQuery = locale != m_targetLocale;
    m_targetLocale = locale;
    emit changed();
    if (newQuery)
        watchBundle();
}

void ReviewScreenState::setFullTranslatedMode(bool on)
{
    m_fullTranslatedMode = on;
    emit changed();
}

void ReviewScreenState::setShowTranslations(bool on)
{
    m_showTranslations = on;
    emit changed();
}

QCoro::Task<void> ReviewScreenState::reprocessMeeting()
{
    if (m_reprocessing)
        co_return;
    m_reprocessing = true;
    emit changed();
    const TaskFailure failure =
        co_await whileAlive(this, failureOf(meeting_actions::startProcessing(m_container, m_meetingId)));
    m_reprocessing = false;
    if (!failure) {
        m_loadedMeetingId.reset();
        ++m_loadGeneration;
        markBundleStale();
    }
    emit changed();
    failure.rethrowIfAny();
}

QCoro::Task<bool> ReviewScreenState::ask(QString question)
{
    question = question.trimmed();
    if (question.isEmpty() || m_asking)
        co_return false;
    m_asking = true;
    emit changed();
    const TaskFailure failure =
        co_await whileAlive(this, failureOf(apiClient(m_container).askMeeting(m_meetingId, question)));
    m_asking = false;
    if (!failure)
        markBundleStale();
    emit changed();
    failure.rethrowIfAny();
    co_return true;
}

QCoro::Task<void> ReviewScreenState::translateMeeting(QString locale)
{
    m_translatingMeeting = true;
    emit changed();
    const TaskFailure failure =
        co_await whileAlive(this, failureOf(apiClient(m_container).translateMeeting(m_meetingId, locale)));
    m_translatingMeeting = false;
    if (!failure)
        markBundleStale();
    emit changed();
    failure.rethrowIfAny();
}

QCoro::Task<void> ReviewScreenState::translateSegmentTo(QString segmentId, QString locale)
{
    if (m_translatingSegments.contains(segmentId))
        co_return;
    m_translatingSegments.insert(segmentId);
    emit changed();
    const std::optional<SegmentTranslation> translation = co_await whileAlive(
        this, valueOrNone(apiClient(m_container).translateSegment(m_meetingId, locale, segmentId)));
    m_translatingSegments.remove(segmentId);
    if (translation) {
        m_localSegmentTranslations[segmentId].insert(locale, translation->text);
        markBundleStale();
    }
    emit changed();
}

QCoro::Task<void> ReviewScreenState::renameSpeaker(QString speakerId, QString newName)
{
    const bool renamed = co_await whileAlive(
        this, succeeded(apiClient(m_container).renameSpeaker(m_meetingId, newName, speakerId)));
    if (renamed)
        markBundleStale();
}

} // namespace vorlen
