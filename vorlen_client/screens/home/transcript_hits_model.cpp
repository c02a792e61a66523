/*
 * Serves a flat list of search hits to a view, working out each text when it is asked for instead
 * of storing it. setHits swaps the whole list; data then maps a role to a field of the hit or to
 * the placeOf, timeOf and plainSnippet helpers. As catalog texts are looked up in each call, a new
 * language needs only a repaint.
 */
#include "vorlen_client/screens/home/transcript_hits_model.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/utils/elapsed_time.h"

namespace vorlen {

void TranscriptHitsModel::setHits(QList<TranscriptHit> hits)
{
    // An equal list causes no reset, so the view keeps its current row and scroll position.
    if (hits == m_hits)
        return;
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}

int TranscriptHitsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

QString TranscriptHitsModel::placeOf(const TranscriptHit& hit)
{
    const VorlenL10n texts = l10n();
    switch (hit.kind) {
    case TranscriptHitKind::segment:
        return hit.speakerName;
    case TranscriptHitKind::summary:
        return texts.hitInSummary();
    case TranscriptHitKind::actionItem:
        return texts.hitInActionItems();
    case TranscriptHitKind::note:
        // A note's time is already part of this text, so timeOf gives none for notes.
        return texts.hitInNote(formatElapsed(hit.startMs));
    case TranscriptHitKind::speaker:
        return texts.hitSpeakerName();
    }
    return {};
}

QString TranscriptHitsModel::timeOf(const TranscriptHit& hit)
{
    return hit.kind == TranscriptHitKind::segment ? formatElapsed(hit.startMs) : QString();
}

QString TranscriptHitsModel::plainSnippet(const QString& marked)
{
    QString plain = marked;
    plain.remove(TranscriptHit::markStart);
    plain.remove(TranscriptHit::markEnd);
    return plain;
}

QVariant TranscriptHitsModel::data(const QModelIndex& index, int role) const
{
    // isValid already rules out a negative row, so only the upper end is checked.
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const TranscriptHit& hit = m_hits.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return plainSnippet(hit.snippet);
    case Qt::AccessibleTextRole:
        return l10n().transcriptHitName(hit.meetingName, placeOf(hit), timeOf(hit),
                                        plainSnippet(hit.snippet));
    case PlaceRole:
        return placeOf(hit);
    case TimeRole:
        return timeOf(hit);
    case MarkedSnippetRole:
        return hit.snippet;
    case MeetingNameRole:
        return hit.meetingName;
    default:
        return {};
    }
}

} // namespace vorlen
