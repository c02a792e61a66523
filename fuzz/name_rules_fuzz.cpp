// The small text rules that guard files and headers: a media type the app accepts is one HTTP
// header value (no line breaks, no control characters); a suggested file extension is a dot and a
// short known suffix, never a path; a name the retention rule would delete is a plain file name of
// our own shape (no separator, no dot-dot, no control character, not hidden).
#include "fuzz_input.h"
#include "vorlen_api_client/media_type.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_models/downloaded_media.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

using vorlen::fuzz::require;

namespace {

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vorlen::fuzz::FuzzInput input(data, size);
    const auto split = input.take<std::uint8_t>();
    const std::string first = input.bytes(split);
    const std::string second = input.rest();
    const QString text = QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size()));

    if (vorlen::isValidMediaType(text)) {
        require(!hasControlCharacter(text.trimmed()) && !text.contains(QLatin1Char('\n')) &&
                    !text.contains(QLatin1Char('\r')),
                "a media type with a line break or control character is accepted");
        require(text.indexOf(QLatin1Char('/')) > 0, "a media type without type and subtype is accepted");
    }

    vorlen::DownloadedMedia media;
    media.bytes = QByteArray::fromStdString(second);
    if (split & 0x80)
        media.contentType = text;
    const QString extension = media.suggestedExtension();
    static const QStringList known{QStringLiteral(".wav"), QStringLiteral(".mp3"), QStringLiteral(".m4a"),
                                   QStringLiteral(".webm"), QStringLiteral(".mp4")};
    require(extension.isEmpty() || known.contains(extension), "an unknown extension is suggested");

    if (vorlen::isLocalRecordingName(text)) {
        require(!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')),
                "a recording name with a path separator is accepted");
        require(!hasControlCharacter(text), "a recording name with a control character is accepted");
        require(!text.startsWith(QLatin1Char('.')) && !text.contains(QStringLiteral("..")),
                "a hidden or dot-dot recording name is accepted");
        require(text.size() <= 255, "a recording name longer than a file name is accepted");
    }
    return 0;
}
