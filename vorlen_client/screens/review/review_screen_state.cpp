/*
 * Sits between the bundle provider and the review widgets and turns each bundle into what they
 * show. Every change of the watched bundle passes through takeBundle(), which tells the processing
 * poll, starts media loading, derives the transcripts, summary and speaker data, and only then
 * signals. Actions on the server do not edit the shown data from their answers, apart from a
 * translated segment kept locally; on success they mark the bundle stale and the refetched one
 * comes in by the same path. Media loads run in m_mediaLoads, where m_media remembers the last
 * request so that equal ones are not repeated.
 */
#include "vorlen_client/screens/review/review_screen_state.h"

#include "vorlen_api_client/media_kind.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/library/meeting_actions.h"
#include "vorlen_client/library/processing_poll.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/screens/review/transcript/segment_locator.h"
#include "vorlen_client/screens/review/transcript/speaker_stats.h"
#include "vorlen_client/services/local_store/account_store.h"
#include "vorlen_client/services/playback/meeting_media_files.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_models/chat_message.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/segment_translation.h"

#include <QCoroTask>
#include <QPointer>

namespace vorlen {

namespace {

// With neither a path nor a failure, the medium was not asked for; loadMediaFlow() relies on that
// default for a recording the meeting does not have.
struct Downloaded
{
    std::optional<QString> path;
    TaskFailure failure;
};

// The failure kept beside the path, so that the flow can still load the timeline after it.
QCoro::Task<Downloaded> downloaded(QCoro::Task<QString> download)
{
    try {
        const QString path = co_await std::move(download);
        co_return Downloaded{path, {}};
    } catch (...) {
        co_return Downloaded{std::nullopt, TaskFailure{std::current_exception()}};
    }
}

} // namespace

// watchBundle() comes last because it calls takeBundle() at once, which already uses the poll and
// the player. The bundleChanged() of that first call reaches nobody, so whoever creates the state
// has to read it once itself.
ReviewScreenState::ReviewScreenState(ProviderContainer& container, QString meetingId, QObject* parent)
    : QObject(parent), m_container(container), m_meetingId(std::move(meetingId)),
      m_poll(new ProcessingPoll([this] { markBundleStale(); }, this)),
      m_playback(new MeetingPlaybackController({}, this))
{
    connect(&container.read(accountStoreProvider), &AccountStore::offlineChanged, this,
            [this](const QString& meetingId) {
                // The store is shared by all meetings, so a change that concerns another one is
                // dropped here.
                if (meetingId == m_meetingId)
                    emit changed();
            });
    watchBundle();
}

ReviewScreenState::~ReviewScreenState()
{
    // Loads are cancelled before the player is disposed, so that no flow goes on to use it. The
    // player itself is a child object and is deleted later, by the QObject destructor.
    m_mediaLoads.cancel();
    m_playback->dispose();
}

void ReviewScreenState::watchBundle()
{
    // Without this the node watched before could still call takeBundle(), or call it twice per
    // change if the new query leads to the same node.
    disconnect(m_bundleConnection);
    m_bundle = m_container.read(meetingBundleProvider).watch(bundleQuery());
    m_bundleConnection =
        connect(m_bundle.get(), &ProviderNode::changed, this, &ReviewScreenState::takeBundle);
    // The signal tells only of later changes; a value the node already holds has to be taken here.
    takeBundle();
}

void ReviewScreenState::takeBundle()
{
    const AsyncValue<MeetingBundle>& current = bundle();
    // Without a value the poll is given no answer at all, which is different from "not
    // processing".
    m_poll->takeAnswer(current.value
                           ? std::optional(current.value->meeting.status == MeetingStatus::processing)
                           : std::nullopt);
    if (current.value)
        loadMedia(*current.value);
    // Derived before the signal, so that listeners reading shownTranscript() or speakers() find
    // them matching the new bundle.
    deriveShown();
    emit bundleChanged();
}

void ReviewScreenState::deriveShown()
{
    const AsyncValue<MeetingBundle>& current = bundle();
    if (!current.value) {
        // A refetch that failed or is loading afresh: what was shown stays until a bundle comes.
        return;
    }
    const MeetingBundle& shown = *current.value;
    // Compared by content, since a refetch brings a new object even when nothing changed. Two
    // missing transcripts do not count as the same; the branch below then just sets everything to
    // empty again.
    const bool sameSource =
        m_sourceTranscript && shown.transcript && *m_sourceTranscript == *shown.transcript;
    if (!sameSource) {
        m_sourceTranscript =
            shown.transcript ? std::make_shared<const Transcript>(*shown.transcript) : nullptr;
        m_speakers =
            m_sourceTranscript ? speakersFromTranscript(*m_sourceTranscript) : QList<MeetingSpeakerInfo>{};
        m_percentages = m_sourceTranscript ? speakerTalkPercentages(*m_sourceTranscript)
                                           : QList<std::pair<QString, double>>{};
        // Rebuilt together with m_sourceTranscript, because activeSpeakerAt() uses the locator's
        // index directly in that transcript's segments.
        m_speakerLocator =
            m_sourceTranscript ? std::make_unique<SegmentLocator>(m_sourceTranscript->segments) : nullptr;
    }
    // Runs even when the source is unchanged, as the locale, the switches or a local segment
    // translation may have changed instead.
    const std::optional<Transcript> transcript = displayTranscript(
        shown, m_targetLocale, m_fullTranslatedMode, m_localSegmentTranslations, translationsBeside());
    // An equal transcript keeps the old pointer. When nothing is translated, the source's own
    // pointer is shared rather than a second copy made.
    if (!transcript)
        m_shownTranscript.reset();
    else if (!m_shownTranscript || !(*m_shownTranscript == *transcript))
        m_shownTranscript = transcript == shown.transcript && m_sourceTranscript
                                ? m_sourceTranscript
                                : std::make_shared<const Transcript>(*transcript);
    m_shownSummary = displaySummary(shown, m_targetLocale, m_fullTranslatedMode);
}

std::optional<QString> ReviewScreenState::activeSpeakerAt(qint64 positionMs) const
{
    if (!m_speakerLocator || !m_sourceTranscript)
        return std::nullopt;
    const std::optional<int> index = m_speakerLocator->segmentAt(positionMs);
    return index ? std::optional(m_sourceTranscript->segments[*index].speakerId) : std::nullopt;
}

std::optional<QString> ReviewScreenState::loadedMeetingId() const
{
    // Tells what was asked for, not what has finished: m_media is set before the download starts.
    return m_media ? std::optional(m_media->meetingId) : std::nullopt;
}

void ReviewScreenState::loadMedia(const MeetingBundle& bundle)
{
    if (m_playback->disposed())
        return;
    const qint64 transcriptMs = bundle.transcript ? bundle.transcript->durationMs : 0;
    // The timeline length stays 0 while there is a recording, so a transcript arriving later does
    // not make the request differ and download again. Without recordings it counts: a meeting of
    // 60000 ms whose transcript then says 61500 gives a new request, and the timeline is loaded
    // anew.
    MediaRequest request{bundle.meeting.id, bundle.hasMicrophone, bundle.hasWebcam, 0};
    // Without recordings the timeline is all there is, and it grows once the transcript comes.
    if (!request.microphone && !request.webcam)
        request.timelineMs = bundle.transcript ? transcriptMs : bundle.meeting.durationMs;
    if (m_media == request)
        return;
    // Stored before the flow starts, so that a bundle refetched during the download compares equal
    // and does not restart it.
    m_media = request;
    m_mediaLoads.run(
        [this, request, transcriptMs](QObject* scope) { return loadMediaFlow(scope, request, transcriptMs); },
        [this](const std::exception_ptr& failure) {
            // Forgotten so that the next bundle's request no longer compares equal and is loaded.
            m_media.reset();
            m_playback->reportError(failureText(failure));
        });
}

QCoro::Task<void> ReviewScreenState::loadMediaFlow(QObject* scope, MediaRequest request, qint64 transcriptMs)
{
    if (!request.microphone && !request.webcam) {
        // With no length yet nothing is loaded, and a waiting start position is kept for a later
        // load.
        if (request.timelineMs > 0) {
            co_await whileAlive(scope, m_playback->load(request.timelineMs, std::nullopt, std::nullopt));
            applyStartPosition();
        }
        co_return;
    }
    // A superseded download stops early and leaves no file behind.
    const QPointer<QObject> wanted(scope);
    // Asked by the download while it runs; it turns false as soon as the scope object is gone.
    const auto stillWanted = [wanted] { return !wanted.isNull(); };
    VorlenApiClient& api = apiClient(m_container);
    const QString folder = meeting_media_files::directory();
    Downloaded audio;
    Downloaded video;
    if (request.microphone) {
        audio = co_await whileAlive(
            scope, downloaded(meeting_media_files::download(api, folder, request.meetingId,
                                                            MediaKind::microphone, stillWanted)));
    }
    // After a failed microphone download the webcam is not fetched, since the failure branch below
    // opens neither recording.
    if (!audio.failure && request.webcam) {
        video =
            co_await whileAlive(scope, downloaded(meeting_media_files::download(
                                           api, folder, request.meetingId, MediaKind::webcam, stillWanted)));
    }
    if (const TaskFailure& failure = audio.failure ? audio.failure : video.failure) {
        // The next bundle tries again.
        m_media.reset();
        // Only the timeline is loaded, even if the microphone file did arrive, so the transcript
        // can still be followed by position.
        co_await whileAlive(scope, m_playback->load(transcriptMs, std::nullopt, std::nullopt));
        applyStartPosition();
        m_playback->reportError(failureText(failure.error));
        co_return;
    }
    co_await whileAlive(scope, m_playback->load(transcriptMs, audio.path, video.path));
    applyStartPosition();
}

void ReviewScreenState::setStartPosition(qint64 positionMs)
{
    // A negative position becomes the start: -250 is kept as 0.
    m_startAtMs = std::max<qint64>(0, positionMs);
    // Media already in the player take it now; otherwise their load does.
    if (m_mediaLoaded && !m_mediaLoads.isRunning())
        applyStartPosition();
}

void ReviewScreenState::applyStartPosition()
{
    m_mediaLoaded = true;
    // Taken out as it is used, so a later reload of the same meeting does not jump back to it.
    // Position 0 is still a seek, because the optional is tested and not the number.
    if (const std::optional<qint64> at = std::exchange(m_startAtMs, std::nullopt))
        m_playback->seek(*at);
}

bool ReviewScreenState::isOfflineCopy() const
{
    return m_container.read(accountStoreProvider).isOffline(m_meetingId);
}

const AsyncValue<MeetingBundle>& ReviewScreenState::bundle() const
{
    return m_bundle->state();
}

void ReviewScreenState::markBundleStale()
{
    // The answer comes back through takeBundle(), not from this call.
    m_bundle->invalidate();
}

void ReviewScreenState::setMeetingId(const QString& meetingId)
{
    if (meetingId == m_meetingId)
        return;
    // Set first, because bundleQuery() and the offline filter read it. A start position for the
    // new meeting has to be set after this call, which clears any waiting one.
    m_meetingId = meetingId;
    m_poll->forget();
    // The old meeting's download must not open in the player of this one.
    m_mediaLoads.cancel();
    m_media.reset();
    // The player may still hold the old recording; a start position set from now on waits for the
    // new media.
    m_mediaLoaded = false;
    m_startAtMs.reset();
    m_localSegmentTranslations.clear();
    // Cleared by hand because deriveShown() keeps the old values while a bundle has none, and the
    // former meeting would stay visible while this one loads.
    m_sourceTranscript.reset();
    m_shownTranscript.reset();
    m_shownSummary.reset();
    m_speakerLocator.reset();
    m_speakers.clear();
    m_percentages.clear();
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
    m_translationsAsked = true;
    const AsyncValue<MeetingBundle>& current = bundle();
    // Case is ignored, so "DE" matches a transcript in "de", but "de-AT" does not. Before a bundle
    // has come the mode is left alone.
    if (current.value && current.value->transcript &&
        current.value->transcript->language.toLower() == locale.toLower())
        m_fullTranslatedMode = false;
    // Worked out before the assignment, which would make the two equal.
    const bool newQuery = locale != m_targetLocale;
    m_targetLocale = locale;
    // Applies the new locale to the bundle in hand, so the views react before the new query
    // answers.
    deriveShown();
    emit changed();
    if (newQuery)
        watchBundle();
}

void ReviewScreenState::setFullTranslatedMode(bool on)
{
    m_translationsAsked = true;
    m_fullTranslatedMode = on;
    deriveShown();
    emit changed();
}

void ReviewScreenState::setShowTranslations(bool on)
{
    // Turning the switch off counts as asking too; translationsBeside() needs both flags, so no
    // lines appear until it is on again.
    m_translationsAsked = true;
    m_showTranslations = on;
    deriveShown();
    emit changed();
}

QCoro::Task<void> ReviewScreenState::reprocessMeeting()
{
    if (m_reprocessing)
        co_return;
    m_reprocessing = true;
    emit changed();
    // The failure is held as a value so that the flag is cleared and announced before it is
    // rethrown at the end.
    const TaskFailure failure =
        co_await whileAlive(this, failureOf(meeting_actions::startProcessing(m_container, m_meetingId)));
    m_reprocessing = false;
    if (!failure) {
        // The meeting's media are loaded again from what processing leaves.
        m_media.reset();
        // A download still running belongs to the request just forgotten and must not end up in
        // the player.
        m_mediaLoads.cancel();
        markBundleStale();
    }
    emit changed();
    failure.rethrowIfAny();
}

QCoro::Task<bool> ReviewScreenState::ask(QString question)
{
    question = question.trimmed();
    // A question of spaces alone is empty after trimming. False means nothing was sent; a refusal
    // by the server is thrown instead.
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

// Does not choose the locale: m_targetLocale stays, so the bundle refetched afterwards is still
// the one in the language chosen before.
QCoro::Task<void> ReviewScreenState::translateMeeting(QString locale)
{
    m_translationsAsked = true;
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
    // Guards per segment, whatever the locale: a second language for the same segment is ignored
    // while the first runs, but other segments may be translated side by side.
    if (m_translatingSegments.contains(segmentId))
        co_return;
    m_translationsAsked = true;
    m_translatingSegments.insert(segmentId);
    emit changed();
    const std::optional<SegmentTranslation> translation = co_await whileAlive(
        this, valueOrNone(apiClient(m_container).translateSegment(m_meetingId, locale, segmentId)));
    m_translatingSegments.remove(segmentId);
    if (translation) {
        // Kept locally so that deriveShown() can use it right away, ahead of the refetch.
        m_localSegmentTranslations[segmentId].insert(locale, translation->text);
        deriveShown();
        markBundleStale();
    }
    emit changed();
}

QCoro::Task<void> ReviewScreenState::renameSpeaker(QString speakerId, QString newName)
{
    // The API takes the name before the id; both are strings, so swapping them would still
    // compile. A failure leaves the bundle as it is and is not reported.
    const bool renamed = co_await whileAlive(
        this, succeeded(apiClient(m_container).renameSpeaker(m_meetingId, newName, speakerId)));
    if (renamed)
        markBundleStale();
}

} // namespace vorlen
