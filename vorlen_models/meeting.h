#pragma once

#include "vorlen_models/meeting_status.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vorlen {

// One recorded meeting as the server describes it. Times are milliseconds since the Unix epoch.
struct Meeting
{
    QString id;
    QString displayName;
    std::optional<QString> folderId;
    QString title;
    qint64 start = 0;
    qint64 durationMs = 0;
    QString language;
    MeetingStatus status = MeetingStatus::ready;
    QStringList categoryTopics;
    std::optional<QString> errorMessage;
    std::optional<QString> driveFileId;
    std::optional<QString> driveWebViewLink;
    std::optional<QString> sheetWebViewLink;
    QStringList calendarEventIds;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    std::optional<qint64> deletedAt;
    std::optional<QString> ownerUserId;
    std::optional<QString> ownerName;

    static Meeting fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson: the same rules and errors, and
    // JsonSyntaxError when the text is malformed or nests deeper than MaxJsonDepth.
    static Meeting fromJsonBytes(QByteArrayView json, const QString& path = {});
    // A JSON array of meetings (the answer of listMeetings) read with simdjson. Element errors
    // name their place ("[3].start: ..."); a root that is no array fails with "expected an
    // array, got object" (the JSON type's name), as the API client words it.
    static QList<Meeting> listFromJsonBytes(QByteArrayView json);
    // `language` is written twice, as "detectedLanguage" and "language".
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const Meeting&, const Meeting&) = default;
};

} // namespace vorlen
