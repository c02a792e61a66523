/*
 * Gives each speaker key one of six fixed colour sets, using only the key's text, so the same key
 * gets the same tone without stored state. speakerToneIndex looks for a letter or number in the
 * key and falls back to hashIndex; speakerToneFor turns the index into a palette entry, and
 * speakerToneMap does so for a list. Reordering the palette or changing the patterns or the hash
 * would change the colours of speakers.
 */
#include "vorlen_client/theme/speaker_tone.h"

#include <QRegularExpression>
#include <array>

namespace vorlen {
namespace {

const std::array<SpeakerTone, speakerToneCount>& palette()
{
    static const std::array<SpeakerTone, speakerToneCount> tones = {
        SpeakerTone(QColor::fromRgba(0xFF2F6FED), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0x2E2F6FED)),
        SpeakerTone(QColor::fromRgba(0xFF34C759), QColor::fromRgba(0xFF0B1A0E), QColor::fromRgba(0x2E34C759)),
        SpeakerTone(QColor::fromRgba(0xFFFF9F0A), QColor::fromRgba(0xFF1A1205), QColor::fromRgba(0x33FF9F0A)),
        SpeakerTone(QColor::fromRgba(0xFFAF52DE), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0x33AF52DE)),
        SpeakerTone(QColor::fromRgba(0xFFFF375F), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0x2EFF375F)),
        SpeakerTone(QColor::fromRgba(0xFF64D2FF), QColor::fromRgba(0xFF06202A), QColor::fromRgba(0x3864D2FF)),
    };
    return tones;
}

// The speaker's number or letter, tried in this order.
const std::array<QRegularExpression, 3>& patterns()
{
    static const std::array<QRegularExpression, 3> list = {
        QRegularExpression(QStringLiteral("Speaker\\s+([A-Z0-9]+)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("User\\s+([A-Z0-9]+)"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("([A-Z])\\s*$"), QRegularExpression::CaseInsensitiveOption),
    };
    return list;
}

int hashIndex(const QString& key)
{
    quint32 h = 0;
    for (const QChar c : key) {
        // The 64-bit product cannot overflow, and the mask keeps h below 2^31. The key "a1" gives
        // 97 * 31 + 49 = 3056, and 3056 % 6 = 2; an empty key gives 0.
        h = quint32((quint64(h) * 31 + c.unicode()) & 0x7FFFFFFF);
    }
    return int(h % speakerToneCount);
}

} // namespace

SpeakerTone::SpeakerTone(QColor color, QColor onColor, QColor softColor)
    : m_color(color), m_onColor(onColor), m_softColor(softColor)
{}

// "Speaker B" gives 1 and "Speaker 12" gives 12 % 6 = 0. Letters count from 0 but numbers are
// taken as they are, so "Speaker 1" shares a tone with "Speaker B". "Speaker A1" is hashed.
int speakerToneIndex(const QString& key)
{
    for (const QRegularExpression& pattern : patterns()) {
        const QRegularExpressionMatch match = pattern.match(key);
        if (!match.hasMatch()) {
            continue;
        }
        // The patterns ignore case, so the letter test needs upper case.
        const QString group = match.captured(1).toUpper();
        if (group.size() == 1 && group[0] >= QLatin1Char('A') && group[0] <= QLatin1Char('Z')) {
            return (group[0].unicode() - 'A') % speakerToneCount;
        }
        bool allDigits = !group.isEmpty();
        int remainder = 0;
        for (const QChar c : group) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                allDigits = false;
                break;
            }
            // Digit by digit, so that a long number cannot overflow.
            remainder = (remainder * 10 + (c.unicode() - '0')) % speakerToneCount;
        }
        if (allDigits) {
            return remainder;
        }
        break; // a match that is neither a letter nor a number falls back to the hash
    }
    return hashIndex(key);
}

SpeakerTone speakerToneFor(const QString& key)
{
    return palette()[std::size_t(speakerToneIndex(key))];
}

QHash<QString, SpeakerTone> speakerToneMap(const QStringList& keys)
{
    QHash<QString, SpeakerTone> map;
    for (const QString& key : keys) {
        if (!map.contains(key)) {
            map.insert(key, speakerToneFor(key));
        }
    }
    return map;
}

} // namespace vorlen
