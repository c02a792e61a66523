#pragma once

#include "vorlen_client/services/recording/prepared_upload.h"

#include <QCoro/QCoroFwd>

namespace vorlen {

// The file is uploaded as it lies on disk; these only choose its name and media type, and refuse
// (std::system_error) a file that is a link or belongs to another user: only our own recordings
// leave the machine.
QCoro::Task<PreparedUpload> prepareMicrophoneUpload(QString path);
QCoro::Task<PreparedUpload> prepareSystemUpload(QString path);
PreparedUpload prepareAudioUpload(const QString& path, const QString& mp3Name);

} // namespace vorlen
