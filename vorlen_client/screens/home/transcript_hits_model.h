#pragma once

#include "vorlen_client/services/local_store/transcript_hit.h"

#include <QAbstractListModel>
#include <QList>

namespace vorlen {

// The places the transcript search found, one row each. The display text is the snippet
// without its marks; the accessible text names the meeting, the place and the time too.
class TranscriptHitsModel : public QAbstractListModel
{
public:
    enum Role { PlaceRole = Qt::UserRole + 1, TimeRole, MarkedSnippetRole, MeetingNameRole };

    using QAbstractListModel::QAbstractListModel;

    void setHits(QList<TranscriptHit> hits);
    const QList<TranscriptHit>& hits() const { return m_hits; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Where in its meeting a hit is: the speaker's name, or the part of the meeting.
    static QString placeOf(const TranscriptHit& hit);
    // The time a hit is at; empty for parts of a meeting that have none.
    static QString timeOf(const TranscriptHit& hit);
    static QString plainSnippet(const QString& marked);

private:
    QList<TranscriptHit> m_hits;
};

} // namespace vorlen
