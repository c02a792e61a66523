#pragma once

#include <QChar>
#include <QString>

namespace vorlen {

// Where in a meeting the words were found.
enum class TranscriptHitKind { segment, summary, actionItem, note, speaker };

// One place in the local index where the searched words occur.
struct TranscriptHit
{
    // The snippet's matched words are enclosed in these two characters.
    static constexpr QChar markStart{0x02};
    static constexpr QChar markEnd{0x03};

    QString meetingId;
    QString meetingName;
    qint64 meetingStart = 0;
    TranscriptHitKind kind = TranscriptHitKind::segment;
    // A segment's id, speaker and times; a note's time; empty or 0 otherwise.
    QString segmentId;
    QString speakerId;
    QString speakerName;
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString snippet;

    friend bool operator==(const TranscriptHit&, const TranscriptHit&) = default;
};

} // namespace vorlen
