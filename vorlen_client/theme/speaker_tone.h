#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

namespace vorlen {

// The colours of one speaker; a speaker id keeps its tone on every screen and in every meeting.
class SpeakerTone
{
public:
    SpeakerTone() = default;
    SpeakerTone(QColor color, QColor onColor, QColor softColor);

    const QColor& color() const { return m_color; }
    // Text and icons drawn on color.
    const QColor& onColor() const { return m_onColor; }
    // A translucent variant of color.
    const QColor& softColor() const { return m_softColor; }

    bool operator==(const SpeakerTone& other) const = default;

private:
    QColor m_color;
    QColor m_onColor;
    QColor m_softColor;
};

inline constexpr int speakerToneCount = 6;

// 0..5, from the speaker number or letter in the key, else from a hash of the whole key.
int speakerToneIndex(const QString& key);
SpeakerTone speakerToneFor(const QString& key);
// Each distinct key once.
QHash<QString, SpeakerTone> speakerToneMap(const QStringList& keys);

} // namespace vorlen
