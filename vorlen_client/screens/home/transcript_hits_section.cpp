/*
 * Shows transcript search results as a title, a status line and a list, and reports the hit a
 * person opens. setData stores the data, hands the hits to the model and calls relabel, which
 * works out the texts and what is visible from m_data. A change of language runs relabel alone, so
 * m_data must keep the last values. An opened row comes back from the list as a number, which the
 * constructor's handler turns into a hit for m_onOpen.
 */
#include "vorlen_client/screens/home/transcript_hits_section.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/home/transcript_hit_delegate.h"
#include "vorlen_client/screens/home/transcript_hit_list.h"
#include "vorlen_client/screens/home/transcript_hits_model.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

TranscriptHitsSection::TranscriptHitsSection(std::function<void(const TranscriptHit&)> onOpen,
                                             QWidget* parent)
    : QWidget(parent), m_onOpen(std::move(onOpen)), m_title(new QLabel), m_status(new QLabel),
      m_list(new TranscriptHitList), m_model(new TranscriptHitsModel(this))
{
    setObjectName(QStringLiteral("transcriptHitsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);
    m_title->setObjectName(QStringLiteral("transcriptHitsTitle"));
    setThemeRole(m_title, "appBarTitle");
    m_status->setObjectName(QStringLiteral("transcriptIndexStatus"));
    m_status->setWordWrap(true);
    setThemeRole(m_status, "muted");
    layout->addWidget(m_title);
    layout->addWidget(m_status);
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is also given as its parent.
    m_list->setItemDelegate(new TranscriptHitDelegate(m_list));
    m_list->setOnOpen([this](int row) {
        if (row >= 0 && row < m_model->hits().size() && m_onOpen)
            m_onOpen(m_model->hits().at(row));
    });
    layout->addWidget(m_list, 1);
    m_title->setBuddy(m_list);
    relabelOnLanguageChange(this, [this] { relabel(); });
}

void TranscriptHitsSection::setData(Data data)
{
    m_data = std::move(data);
    m_model->setHits(m_data.hits);
    relabel();
}

void TranscriptHitsSection::relabel()
{
    const VorlenL10n texts = l10n();
    m_title->setText(texts.inTranscripts());
    m_list->setAccessibleName(texts.inTranscripts());
    QStringList status;
    // At 40 of 100, paused and with no hits, the line has three parts joined by " · "; once
    // indexed reaches total, progress and pause both drop out.
    if (m_data.indexed < m_data.total) {
        status.append(texts.transcriptIndexProgress(m_data.indexed, m_data.total));
        if (m_data.paused)
            status.append(texts.transcriptIndexPaused());
    }
    if (m_data.hits.isEmpty())
        status.append(texts.noTranscriptHits());
    m_status->setText(status.join(QStringLiteral(" · ")));
    m_status->setVisible(!status.isEmpty());
    m_list->setVisible(!m_data.hits.isEmpty());
    // The rows' texts are in the catalog's language too.
    m_list->viewport()->update();
}

} // namespace vorlen
