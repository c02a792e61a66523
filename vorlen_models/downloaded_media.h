#pragma once

#include <QByteArray>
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

} // namespace vorlen
