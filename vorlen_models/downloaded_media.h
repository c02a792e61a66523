#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace vorlen {

// One media file of a meeting as downloaded.
struct DownloadedMedia
{
    QByteArray bytes;
    std::optional<QString> contentType;

    // The file name extension with its dot (".wav"), told from the content type or else from the
    // first bytes; empty when neither tells.
    QString suggestedExtension() const;

    friend bool operator==(const DownloadedMedia&, const DownloadedMedia&) = default;
};

// The rule behind suggestedExtension, for a body that is not held in memory: `firstBytes` are
// the body's first bytes (12 are enough).
QString suggestedMediaExtension(const std::optional<QString>& contentType, QByteArrayView firstBytes);

// How many first bytes of a body suggestedMediaExtension looks at.
constexpr qsizetype kMediaSignatureBytes = 12;

} // namespace vorlen
