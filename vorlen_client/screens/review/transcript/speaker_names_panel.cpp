/*
 * Shows a transcript's distinct speakers as a row of chips and passes a press on one to the rename
 * callback. setTranscript reuses the chips by position, so a chip may stand for another speaker
 * after each call, and the panel hides itself when there are none.
 */
#include "vorlen_client/screens/review/transcript/speaker_names_panel.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/screens/review/transcript/speaker_chip.h"
#include "vorlen_client/widgets/flow_layout.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_models/transcript.h"

#include <QHash>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace vorlen {

SpeakerNamesPanel::SpeakerNamesPanel(QWidget* parent)
    : QWidget(parent), m_title(new QLabel), m_chipArea(new QWidget),
      m_chipLayout(new FlowLayout(8, 8, m_chipArea))
{
    setObjectName(QStringLiteral("speakerNamesPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    m_title->setObjectName(QStringLiteral("speakerNamesTitle"));
    m_title->setFont(VorlenTextTheme::sectionTitle({}).font());
    column->addWidget(m_title);
    m_chipArea->setObjectName(QStringLiteral("speakerChips"));
    column->addWidget(m_chipArea);
    // The title gets its text nowhere else. Chip labels come from the transcript, so only their
    // descriptions are translated again.
    relabelOnLanguageChange(this, [this] {
        m_title->setText(l10n().speakers());
        for (SpeakerChip* chip : std::as_const(m_chips))
            chip->setAccessibleDescription(l10n().renameSpeaker());
    });
    setVisible(false);
}

SpeakerNamesPanel::~SpeakerNamesPanel() = default;

void SpeakerNamesPanel::setTranscript(const Transcript& transcript)
{
    // Only the ids matter here: they choose the chip's icon, while its label comes from the
    // segment.
    QSet<QString> named;
    for (const auto& [id, name] : transcript.speakerNames)
        named.insert(id);

    int shown = 0;
    QSet<QString> seen;
    for (const TranscriptSegment& segment : transcript.segments) {
        if (seen.contains(segment.speakerId))
            continue;
        seen.insert(segment.speakerId);
        // A chip is made only when the speakers outnumber the chips: going from A, B to B, C, D
        // reuses two and adds one.
        if (shown == m_chips.size()) {
            auto* chip = new SpeakerChip(m_chipArea);
            // Captures the chip and not the speaker id, because the id is read at the press and
            // the chip may have been reused by then.
            connect(chip, &SpeakerChip::clicked, this, [this, chip] { rename(chip); });
            m_chipLayout->addWidget(chip);
            m_chips.append(chip);
        }
        SpeakerChip* chip = m_chips.at(shown++);
        chip->setSpeaker(segment.speakerId, segment.speakerLabel, named.contains(segment.speakerId));
        chip->setVisible(true);
    }
    // Fewer speakers than before: the rest go, later, as one of them may be what was pressed.
    while (m_chips.size() > shown) {
        // Out of the list first, so that chips() and the language callback no longer reach it.
        SpeakerChip* surplus = m_chips.takeLast();
        surplus->hide();
        surplus->deleteLater();
    }
    setVisible(shown > 0);
}

void SpeakerNamesPanel::setOnRename(std::function<void(QString speakerId, QString label)> onRename)
{
    m_onRename = std::move(onRename);
}

QList<SpeakerChip*> SpeakerNamesPanel::chips() const
{
    return m_chips;
}

void SpeakerNamesPanel::rename(SpeakerChip* chip)
{
    if (!m_onRename)
        return;
    // Copies: the host may give the panel another transcript while it handles the press.
    const auto onRename = m_onRename;
    // The getters return references into the chip; the callback's by-value parameters copy both
    // before it runs.
    onRename(chip->speakerId(), chip->label());
}

} // namespace vorlen
