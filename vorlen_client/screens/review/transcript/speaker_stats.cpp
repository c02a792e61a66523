/*
 * Derives the speaker list and each speaker's share of talk from a transcript's segments, and
 * formats times. Both derivations map a speaker id to its index in the result, which keeps the
 * order of first appearance without searching the list.
 */
#include "vorlen_client/screens/review/transcript/speaker_stats.h"

#include "vorlen_models/transcript.h"

#include <QHash>

namespace vorlen {

QList<MeetingSpeakerInfo> speakersFromTranscript(const Transcript& transcript)
{
    QList<MeetingSpeakerInfo> speakers;
    QHash<QString, qsizetype> seen;
    for (const TranscriptSegment& segment : transcript.segments) {
        if (seen.contains(segment.speakerId))
            continue;
        seen.insert(segment.speakerId, speakers.size());
        speakers.append({segment.speakerId, segment.speakerLabel, segment.speakerId});
    }
    // Names given by the transcript win; the first entry for an id counts.
    QHash<QString, bool> named;
    for (const auto& [id, name] : transcript.speakerNames) {
        const auto found = seen.constFind(id);
        // Ids that speak in no segment are skipped, so names never add speakers.
        if (found == seen.cend() || named.contains(id))
            continue;
        named.insert(id, true);
        speakers[*found].name = name;
    }
    return speakers;
}

QList<std::pair<QString, double>> speakerTalkPercentages(const Transcript& transcript)
{
    QList<std::pair<QString, qint64>> totals;
    QHash<QString, qsizetype> slot;
    qint64 sum = 0;
    for (const TranscriptSegment& segment : transcript.segments) {
        // Unclamped: a segment that ends before it starts takes from its speaker's share.
        const qint64 length = segment.endMs - segment.startMs;
        const auto found = slot.constFind(segment.speakerId);
        if (found == slot.cend()) {
            slot.insert(segment.speakerId, totals.size());
            totals.append({segment.speakerId, length});
        } else {
            totals[*found].second += length;
        }
        sum += length;
    }
    QList<std::pair<QString, double>> shares;
    // Guards the division and the sign of the shares. Lengths of 3000 and 1000 give 75 and 25;
    // 3000 and -1000 still sum to 2000 and give 150 and -50.
    if (sum <= 0)
        return shares;
    shares.reserve(totals.size());
    for (const auto& [id, total] : totals)
        shares.append({id, double(total) / double(sum) * 100.0});
    return shares;
}

QString formatSegmentTime(qint64 ms)
{
    const qint64 minutes = ms / 60000;
    qint64 seconds = (ms / 1000) % 60;
    // The remainder takes the sign of ms, so a negative one is lifted into 1 to 59 to keep two
    // digits. 65000 ms needs no lift and gives 1:05.
    if (seconds < 0)
        seconds += 60;
    return QString::number(minutes) + QLatin1Char(':') +
           QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

} // namespace vorlen
