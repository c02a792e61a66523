#pragma once

#include "vorlen_client/theme/speaker_tone.h"

#include <QAbstractButton>

namespace vorlen {

// One speaker of the names panel: the label on the speaker's colour, with a sparkle when the
// transcript names the speaker and a person outline when it does not.
class SpeakerChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int chipHeight = 32;
    static constexpr int iconSize = 16;

    explicit SpeakerChip(QWidget* parent = nullptr);

    void setSpeaker(const QString& speakerId, const QString& label, bool named);

    const QString& speakerId() const { return m_speakerId; }
    const QString& label() const { return m_label; }
    bool isNamed() const { return m_named; }
    // The icon's ligature in the icon font.
    QString iconName() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_speakerId;
    QString m_label;
    bool m_named = false;
    SpeakerTone m_tone;
};

} // namespace vorlen
