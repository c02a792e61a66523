#pragma once

#include "vorlen_client/services/local_store/transcript_hit.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

namespace vorlen {

class TranscriptHitList;
class TranscriptHitsModel;

// "In transcripts" under the meetings found by name: where the searched words were said, and
// while the index is still being filled, how far it has got.
class TranscriptHitsSection : public QWidget
{
public:
    struct Data
    {
        QList<TranscriptHit> hits;
        int indexed = 0;
        int total = 0;
        bool paused = false;
    };

    explicit TranscriptHitsSection(std::function<void(const TranscriptHit&)> onOpen,
                                   QWidget* parent = nullptr);

    void setData(Data data);
    TranscriptHitList* list() const { return m_list; }
    TranscriptHitsModel* model() const { return m_model; }

private:
    void relabel();

    std::function<void(const TranscriptHit&)> m_onOpen;
    Data m_data;
    QLabel* m_title;
    QLabel* m_status;
    TranscriptHitList* m_list;
    TranscriptHitsModel* m_model;
};

} // namespace vorlen
