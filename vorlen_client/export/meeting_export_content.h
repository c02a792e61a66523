#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorlen {

struct MeetingBundle;

// Which transcript an export holds: as spoken, or the bundle's translated one.
enum class ExportTranscript { original, translated };

// One line of an exported transcript, its speaker already named as the meeting names them now.
struct ExportSegment
{
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString speaker;
    QString text;

    friend bool operator==(const ExportSegment&, const ExportSegment&) = default;
};

// What every export format writes of one meeting, worked out once from its bundle.
struct MeetingExportContent
{
    QString id;
    QString title;
    // Local time of the meeting's start; invalid when the server gave none.
    QDateTime start;
    qint64 durationMs = 0;
    QString language;
    QStringList participants;
    bool hasSummary = false;
    QString overview;
    QStringList keyPoints;
    QStringList decisions;
    QStringList actionItems;
    // Follow-ups the summary proposes, each as one line.
    QStringList followUps;
    QList<ExportSegment> segments;
    // The locale of a translated transcript; none for the transcript as spoken.
    std::optional<QString> transcriptLocale;
};

// The meeting's name as the library shows it, then the server's title, then the summary's.
QString exportTitle(const MeetingBundle& bundle);

// A translated choice without a translated transcript in the bundle gives the original one.
// Speakers are named by the transcript's names (first entry per id), else by the label of their
// first segment, else by their id; a translation's segments take the names of the original.
MeetingExportContent meetingExportContent(const MeetingBundle& bundle,
                                          ExportTranscript which = ExportTranscript::original);

} // namespace vorlen
