/*
 * Chooses the footer's text from a snapshot of facts and keeps no state of its own. The checks are
 * ordered, so a fact tested earlier hides the later ones: an error left in place stays unseen
 * while a take runs.
 */
#include "vorlen_client/screens/record/record_footer_status.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/system_audio_level.h"

namespace vorlen {

QString recordFooterStatus(const RecordStatusFacts& facts)
{
    if (facts.finishing)
        return facts.stopStatus.isEmpty() ? l10n().uploadingAndProcessing() : facts.stopStatus;
    if (facts.recording && facts.paused)
        return l10n().pausedStatus();
    // The silence warning outranks the notice of recording without a server, which returns once
    // meeting audio is heard again.
    if (facts.recording) {
        // Nothing stops: the user may simply be in a quiet stretch of the meeting.
        if (facts.meetingAudioSilentMs && *facts.meetingAudioSilentMs >= kMeetingAudioSilenceWarningMs)
            return l10n().meetingAudioSilent();
        if (facts.recordingLocally)
            return l10n().recordingWithoutServer();
        return l10n().recordingStatus();
    }
    if (facts.errorMessage)
        return *facts.errorMessage;
    if (facts.checkingMicrophone)
        return l10n().checkingMicrophone();
    return l10n().readyWhenYouAre();
}

} // namespace vorlen
