#pragma once

#include "vorlen_client/framework/latest_flow_runner.h"
#include "vorlen_client/library/meeting_bundle_query.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/models/meeting_speaker_info.h"
#include "vorlen_client/screens/review/review_display.h"
#include "vorlen_client/services/playback/meeting_video_display_mode.h"
#include "vorlen_models/meeting_status.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class QTimer;

namespace vorlen {

class MeetingPlaybackController;
class ProcessingPoll;
class ProviderContainer;
class SegmentLocator;

enum class MeetingReviewTab { transcript, summary, insights, chat };

// What the review screen remembers while it is open: which bundle it shows (the meeting in the
// chosen language), the processing poll, the meeting's media in the player, the translation
// settings and the busy flags of the actions that change the meeting on the server. The actions
// are flows to run owner-bound; a failure they report is thrown after the busy flag is cleared.
class ReviewScreenState : public QObject
{
    Q_OBJECT
public:
    ReviewScreenState(ProviderContainer& container, QString meetingId, QObject* parent = nullptr);
    ~ReviewScreenState() override;

    const QString& meetingId() const { return m_meetingId; }
    // Another meeting: the poll stops and what belonged to the old one is forgotten; the tab and
    // the translation settings stay.
    void setMeetingId(const QString& meetingId);

    MeetingBundleQuery bundleQuery() const { return {m_meetingId, m_targetLocale}; }
    const AsyncValue<MeetingBundle>& bundle() const;
    // The bundle shown is the copy kept on this computer: the server could not be reached. The
    // meeting is then read-only.
    bool isOfflineCopy() const;
    // Where playback starts once the meeting's media are loaded (a search hit's moment); the
    // transcript's segment there is the one highlighted.
    void setStartPosition(qint64 positionMs);
    std::optional<qint64> startPosition() const { return m_startAtMs; }
    // Refetches the current bundle, keeping the shown one until the answer.
    void markBundleStale();

    // Worked out once per bundle and translation choice, never per playback position. The
    // transcripts keep their identity while their content stays the same, so views can tell a
    // new one by its address.
    // The bundle's own transcript; speakers and talk shares come from it.
    const std::shared_ptr<const Transcript>& sourceTranscript() const { return m_sourceTranscript; }
    // What the transcript tab shows under the translation settings; none without a transcript.
    const std::shared_ptr<const Transcript>& shownTranscript() const { return m_shownTranscript; }
    const std::optional<MeetingSummary>& shownSummary() const { return m_shownSummary; }
    const QList<MeetingSpeakerInfo>& speakers() const { return m_speakers; }
    const QList<std::pair<QString, double>>& talkPercentages() const { return m_percentages; }
    // Who speaks at the playback position in the untranslated transcript; none between segments.
    std::optional<QString> activeSpeakerAt(qint64 positionMs) const;

    // The processing poll refetches the bundle while the meeting is last known to be
    // processing and the screen is shown.
    void setShown(bool shown);
    bool isPolling() const;
    // Tests shorten it rather than wait for the real interval.
    QTimer* pollTimer() const;

    MeetingReviewTab activeTab() const { return m_activeTab; }
    void setActiveTab(MeetingReviewTab tab);
    bool keyPointsExpanded() const { return m_keyPointsExpanded; }
    bool actionsExpanded() const { return m_actionsExpanded; }
    bool decisionsExpanded() const { return m_decisionsExpanded; }
    void toggleKeyPoints();
    void toggleActions();
    void toggleDecisions();

    const QString& targetLocale() const { return m_targetLocale; }
    bool fullTranslatedMode() const { return m_fullTranslatedMode; }
    bool showTranslations() const { return m_showTranslations; }
    // Translations on a line under each segment's own text: only once the person asked for
    // translations in this review (chose a language, flipped a switch, translated something),
    // so that a meeting in another language first shows as it was spoken.
    bool translationsBeside() const { return m_showTranslations && m_translationsAsked; }
    bool translatingMeeting() const { return m_translatingMeeting; }
    const QSet<QString>& translatingSegments() const { return m_translatingSegments; }
    const SegmentTranslations& localSegmentTranslations() const { return m_localSegmentTranslations; }
    // The locale chosen in the translation dialog; choosing the transcript's own language turns
    // full translated mode off.
    void chooseLocale(const QString& locale);
    void setFullTranslatedMode(bool on);
    void setShowTranslations(bool on);

    // Starts collapsed, and again for every other meeting.
    MeetingVideoDisplayMode videoMode() const { return m_videoMode; }
    void setVideoMode(MeetingVideoDisplayMode mode);
    // Where the floating video was asked to be: its top-left corner in the review body.
    QPoint pipOffset() const { return m_pipOffset; }
    void setPipOffset(QPoint offset);

    bool reprocessing() const { return m_reprocessing; }
    bool asking() const { return m_asking; }
    // The player of the meeting's recordings; the state opens them in it. Each medium of a
    // meeting is downloaded once: a refetched bundle that names the same media downloads
    // nothing, another meeting or medium supersedes the download running. A failed download
    // leaves the timeline alone, shows its text under the playback bar and is tried again with
    // the next bundle.
    MeetingPlaybackController& playback() const { return *m_playback; }
    // The meeting whose media were last asked for; none before and after processing again.
    std::optional<QString> loadedMeetingId() const;

    // Ignored while one runs.
    QCoro::Task<void> reprocessMeeting();
    // The trimmed question; true when the server took it (the field may then be cleared).
    QCoro::Task<bool> ask(QString question);
    QCoro::Task<void> translateMeeting(QString locale);
    // Failures are not reported; the translation shows once full translated mode shows its locale.
    QCoro::Task<void> translateSegmentTo(QString segmentId, QString locale);
    // Only an answer that is not empty and differs from the current name goes to the server.
    QCoro::Task<void> renameSpeaker(QString speakerId, QString newName);

signals:
    // The bundle of the current query changed: new value, loading, failure, or another query.
    void bundleChanged();
    // The video display mode changed.
    void videoModeChanged();
    // Any other field changed (the video's offset tells no one: the floating video moved itself).
    void changed();

private:
    // What was asked of the player: media of a meeting, or a timeline alone of a length.
    struct MediaRequest
    {
        QString meetingId;
        bool microphone = false;
        bool webcam = false;
        qint64 timelineMs = 0;
        bool operator==(const MediaRequest&) const = default;
    };

    void watchBundle();
    void takeBundle();
    void deriveShown();
    void loadMedia(const MeetingBundle& bundle);
    void applyStartPosition();
    QCoro::Task<void> loadMediaFlow(QObject* scope, MediaRequest request, qint64 transcriptMs);

    ProviderContainer& m_container;
    QString m_meetingId;
    MeetingBundleFamily::Handle m_bundle;
    QMetaObject::Connection m_bundleConnection;
    ProcessingPoll* m_poll;

    MeetingReviewTab m_activeTab = MeetingReviewTab::transcript;
    bool m_keyPointsExpanded = true;
    bool m_actionsExpanded = false;
    bool m_decisionsExpanded = false;

    QString m_targetLocale = QStringLiteral("en");
    bool m_fullTranslatedMode = false;
    bool m_showTranslations = true;
    bool m_translationsAsked = false;
    bool m_translatingMeeting = false;
    QSet<QString> m_translatingSegments;
    SegmentTranslations m_localSegmentTranslations;

    MeetingVideoDisplayMode m_videoMode = MeetingVideoDisplayMode::collapsed;
    QPoint m_pipOffset{16, 16};

    bool m_reprocessing = false;
    bool m_asking = false;
    std::shared_ptr<const Transcript> m_sourceTranscript;
    std::shared_ptr<const Transcript> m_shownTranscript;
    std::optional<MeetingSummary> m_shownSummary;
    std::unique_ptr<SegmentLocator> m_speakerLocator;
    QList<MeetingSpeakerInfo> m_speakers;
    QList<std::pair<QString, double>> m_percentages;

    MeetingPlaybackController* m_playback;
    std::optional<MediaRequest> m_media;
    LatestFlowRunner m_mediaLoads{this};
    std::optional<qint64> m_startAtMs;
    bool m_mediaLoaded = false;
};

} // namespace vorlen
