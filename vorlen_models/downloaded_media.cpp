/*
 * Picks a file extension for downloaded media, first from the declared content type and then from
 * the signature in the first bytes. An empty result means that neither was recognised.
 */
#include "vorlen_models/downloaded_media.h"

#include <QByteArrayView>
#include <array>

namespace vorlen {

namespace {

struct TypeExtension
{
    const char* type;
    const char* extension;
};

constexpr std::array<TypeExtension, 10> ExtensionsByType{{
    {"audio/wav", ".wav"},
    {"audio/x-wav", ".wav"},
    {"audio/mpeg", ".mp3"},
    {"audio/mp3", ".mp3"},
    {"audio/mp4", ".m4a"},
    {"audio/m4a", ".m4a"},
    {"audio/aac", ".m4a"},
    {"audio/webm", ".webm"},
    {"video/mp4", ".mp4"},
    {"video/webm", ".webm"},
}};

QString extensionFromType(const QString& contentType)
{
    // Drops parameters and case before the lookup: "Audio/MP4; codecs=mp4a" becomes "audio/mp4"
    // and gives ".m4a".
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    for (const auto& entry : ExtensionsByType) {
        if (type == QLatin1String(entry.type))
            return QString::fromLatin1(entry.extension);
    }
    return {};
}

// `offset` must not exceed the size of `bytes`, which the callers check first.
bool hasAt(QByteArrayView bytes, qsizetype offset, const char* ascii)
{
    return bytes.sliced(offset).startsWith(QByteArrayView(ascii));
}

QString extensionFromBytes(QByteArrayView bytes)
{
    // 12 bytes reach to the end of "WAVE" at offset 8; shorter input goes on to the checks below.
    if (bytes.size() >= 12) {
        if (hasAt(bytes, 0, "RIFF") && hasAt(bytes, 8, "WAVE"))
            return QStringLiteral(".wav");
        if (hasAt(bytes, 4, "ftyp"))
            return QStringLiteral(".mp4");
    }
    if (bytes.size() >= 3) {
        // Plain char may be signed, in which case 0xFF would compare as -1.
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        // "ID3" tag, or an MPEG audio frame sync (0xFF then three set bits).
        if (hasAt(bytes, 0, "ID3") || (first == 0xFF && (second & 0xE0) == 0xE0))
            return QStringLiteral(".mp3");
    }
    if (bytes.size() >= 4 && hasAt(bytes, 0, "\x1A\x45\xDF\xA3"))
        return QStringLiteral(".webm");
    return {};
}

} // namespace

QString suggestedMediaExtension(const std::optional<QString>& contentType, QByteArrayView firstBytes)
{
    // A listed type wins over the bytes; an unlisted one such as "application/octet-stream" falls
    // through to them.
    if (contentType) {
        const QString extension = extensionFromType(*contentType);
        if (!extension.isEmpty())
            return extension;
    }
    return extensionFromBytes(firstBytes);
}

QString DownloadedMedia::suggestedExtension() const
{
    return suggestedMediaExtension(contentType, bytes);
}

} // namespace vorlen
