#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

namespace vorlen {

struct Transcript;
class SpeakerChip;
class FlowLayout;

// The speakers of a transcript as chips under "Speakers"; pressing one asks to rename that
// speaker. Takes no space when the transcript has no speakers.
class SpeakerNamesPanel : public QWidget
{
    Q_OBJECT

public:
    explicit SpeakerNamesPanel(QWidget* parent = nullptr);
    ~SpeakerNamesPanel() override;

    // Chips are updated in place: one per speaker in order of first appearance, labelled with
    // the label of the speaker's first segment.
    void setTranscript(const Transcript& transcript);
    // Called with the speaker id and the chip's label.
    void setOnRename(std::function<void(QString speakerId, QString label)> onRename);

    QList<SpeakerChip*> chips() const;

private:
    void rename(SpeakerChip* chip);

    QLabel* m_title;
    QWidget* m_chipArea;
    FlowLayout* m_chipLayout;
    QList<SpeakerChip*> m_chips;
    std::function<void(QString, QString)> m_onRename;
};

} // namespace vorlen
