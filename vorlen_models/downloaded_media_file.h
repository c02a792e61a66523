#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vorlen {

// One media file of a meeting as downloaded straight to disk.
struct DownloadedMediaFile
{
    QString path; // the complete file under its final name
    std::optional<QString> contentType;
    qint64 size = 0;

    friend bool operator==(const DownloadedMediaFile&, const DownloadedMediaFile&) = default;
};

} // namespace vorlen
