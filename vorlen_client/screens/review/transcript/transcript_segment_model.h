#pragma once

#include "vorlen_client/theme/speaker_tone.h"

#include <QAbstractListModel>
#include <QHash>
#include <memory>
#include <optional>

namespace vorlen {

struct Transcript;
struct TranscriptSegment;

// The segments of one transcript, one row each, with the row being played marked as current.
class TranscriptSegmentModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        // The transcript's name for the speaker (a rename), else the segment's own label.
        SpeakerLabelRole = Qt::UserRole + 1,
        SpeakerIdRole,
        SegmentIdRole,
        StartMsRole,
        // formatSegmentTime of the start.
        TimeTextRole,
        // The speaker tone's colour.
        ToneColorRole,
        // Whether this is the segment being played.
        CurrentRole,
    };

    explicit TranscriptSegmentModel(QObject* parent = nullptr);
    ~TranscriptSegmentModel() override;

    // Another number of segments resets the model. The same number updates in place: only rows
    // whose speaker, label, text or times differ report a change.
    void setTranscript(std::shared_ptr<const Transcript> transcript);
    const std::shared_ptr<const Transcript>& transcript() const { return m_transcript; }
    const TranscriptSegment& segmentAt(int row) const;

    // Reports the old and the new current row, each on its own.
    void setCurrentRow(std::optional<int> row);
    std::optional<int> currentRow() const { return m_current; }

    SpeakerTone toneFor(const QString& speakerId) const;
    QString speakerNameOf(const TranscriptSegment& segment) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::shared_ptr<const Transcript> m_transcript;
    std::optional<int> m_current;
    QHash<QString, QString> m_speakerNames;
    // Tones by speaker id, filled on first use: a transcript has a handful of speakers.
    mutable QHash<QString, SpeakerTone> m_tones;
};

} // namespace vorlen
