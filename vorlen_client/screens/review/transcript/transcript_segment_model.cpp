/*
 * Serves a shared, read-only transcript to the view as a flat list and works out which rows differ
 * when another one replaces it. Storing a transcript also rebuilds the table of speaker names, so
 * labels read through data() combine the two. A changed row count goes out as a reset, an equal
 * one as runs of changed rows. The playback position arrives separately as a current row, which
 * has to be set again after a reset.
 */
#include "vorlen_client/screens/review/transcript/transcript_segment_model.h"

#include "vorlen_client/screens/review/transcript/speaker_stats.h"
#include "vorlen_models/transcript.h"

namespace vorlen {

namespace {

// Shared text is the same text without comparing it: a rebuilt transcript mostly shares.
bool sameText(const QString& a, const QString& b)
{
    // The size is compared too, since strings starting at the same address may differ in length.
    // Separate buffers fall through to a comparison of their contents.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameRow(const TranscriptSegment& a, const TranscriptSegment& b)
{
    // Covers the segment fields that data() reads; a role showing another field needs it compared
    // here, or its changes go unreported.
    return a.startMs == b.startMs && a.endMs == b.endMs && sameText(a.text, b.text) &&
           sameText(a.speakerLabel, b.speakerLabel) && sameText(a.speakerId, b.speakerId) &&
           sameText(a.id, b.id);
}

// The names the transcript gives its speakers (a rename); the first entry for an id counts, as in
// the participants list.
QHash<QString, QString> speakerNamesOf(const Transcript* transcript)
{
    QHash<QString, QString> names;
    if (!transcript)
        return names;
    // A blank name does not claim its id: with ("a", " ") and then ("a", "Ann"), "a" becomes
    // "Ann".
    for (const auto& [id, name] : transcript->speakerNames)
        if (!names.contains(id) && !name.trimmed().isEmpty())
            names.insert(id, name);
    return names;
}

} // namespace

TranscriptSegmentModel::TranscriptSegmentModel(QObject* parent) : QAbstractListModel(parent) {}

TranscriptSegmentModel::~TranscriptSegmentModel() = default;

void TranscriptSegmentModel::setTranscript(std::shared_ptr<const Transcript> transcript)
{
    const int oldCount = rowCount();
    const int newCount = transcript ? int(transcript->segments.size()) : 0;
    // The old names are kept because a rename alters rows whose segments are otherwise equal.
    const QHash<QString, QString> oldNames = std::exchange(m_speakerNames, speakerNamesOf(transcript.get()));
    if (oldCount != newCount || oldCount == 0) {
        beginResetModel();
        m_transcript = std::move(transcript);
        m_current.reset();
        endResetModel();
        return;
    }
    // Holds the old transcript for comparing, while listeners to the signals below already read
    // the new one.
    const std::shared_ptr<const Transcript> old = std::exchange(m_transcript, std::move(transcript));
    int changedFrom = -1;
    // The extra pass at newCount counts as unchanged and closes a run that reaches the last row.
    // With 8 rows and 2, 3, 4 and 7 changed, row 5 reports 2 to 4 and pass 8 reports 7.
    for (int row = 0; row <= newCount; ++row) {
        const auto renamed = [&](const QString& speakerId) {
            return oldNames.value(speakerId) != m_speakerNames.value(speakerId);
        };
        const bool changed = row < newCount && (!sameRow(old->segments.at(row), m_transcript->segments.at(row)) ||
                                                renamed(m_transcript->segments.at(row).speakerId));
        if (changed && changedFrom < 0) {
            changedFrom = row;
        } else if (!changed && changedFrom >= 0) {
            emit dataChanged(index(changedFrom), index(row - 1));
            changedFrom = -1;
        }
    }
}

const TranscriptSegment& TranscriptSegmentModel::segmentAt(int row) const
{
    // Needs a transcript and a row in range; callers check both first.
    return m_transcript->segments.at(row);
}

void TranscriptSegmentModel::setCurrentRow(std::optional<int> row)
{
    if (row && (*row < 0 || *row >= rowCount()))
        row.reset();
    if (row == m_current)
        return;
    // Stored before the signals, so both rows already answer with their new state. Naming just
    // CurrentRole lets the view keep its measured heights.
    const std::optional<int> previous = std::exchange(m_current, row);
    const QList<int> roles = {CurrentRole};
    if (previous)
        emit dataChanged(index(*previous), index(*previous), roles);
    if (m_current)
        emit dataChanged(index(*m_current), index(*m_current), roles);
}

QString TranscriptSegmentModel::speakerNameOf(const TranscriptSegment& segment) const
{
    return m_speakerNames.value(segment.speakerId, segment.speakerLabel);
}

SpeakerTone TranscriptSegmentModel::toneFor(const QString& speakerId) const
{
    // Entries depend on the id alone, so they stay valid across transcripts.
    auto found = m_tones.constFind(speakerId);
    if (found == m_tones.cend())
        found = m_tones.insert(speakerId, speakerToneFor(speakerId));
    return *found;
}

int TranscriptSegmentModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_transcript)
        return 0;
    return int(m_transcript->segments.size());
}

QVariant TranscriptSegmentModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TranscriptSegment& segment = segmentAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return segment.text;
    case Qt::AccessibleTextRole:
        return speakerNameOf(segment) + QStringLiteral(", ") + formatSegmentTime(segment.startMs) +
               QStringLiteral(", ") + segment.text;
    case SpeakerLabelRole:
        return speakerNameOf(segment);
    case SpeakerIdRole:
        return segment.speakerId;
    case SegmentIdRole:
        return segment.id;
    case StartMsRole:
        return segment.startMs;
    case TimeTextRole:
        return formatSegmentTime(segment.startMs);
    case ToneColorRole:
        return toneFor(segment.speakerId).color();
    case CurrentRole:
        // With no current row this compares false for every row.
        return m_current == index.row();
    default:
        return {};
    }
}

QHash<int, QByteArray> TranscriptSegmentModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SpeakerLabelRole, "speakerLabel");
    names.insert(SpeakerIdRole, "speakerId");
    names.insert(SegmentIdRole, "segmentId");
    names.insert(StartMsRole, "startMs");
    names.insert(TimeTextRole, "time");
    names.insert(ToneColorRole, "toneColor");
    names.insert(CurrentRole, "current");
    return names;
}

} // namespace vorlen
