#pragma once

#include "vorlen_models/chat_message.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_cue.h"
#include "vorlen_models/meeting_summary.h"
#include "vorlen_models/transcript.h"
#include "vorlen_models/translated_summary.h"
#include "vorlen_models/translated_transcript.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>

namespace vorlen {

// Everything the server knows about one meeting, as the review screen needs it.
struct MeetingBundle
{
    Meeting meeting;
    std::optional<Transcript> transcript;
    std::optional<MeetingSummary> summary;
    std::optional<TranslatedTranscript> translatedTranscript;
    std::optional<TranslatedSummary> translatedSummary;
    bool hasMicrophone = false;
    bool hasWebcam = false;
    bool hasSystemAudio = false;
    QList<ChatMessage> chat;
    QList<MeetingCue> cues;
    // The locales into which the meeting has been translated.
    QStringList translationLocales;
    // The locale of the translated parts in this answer.
    std::optional<QString> activeLocale;
    // Single-segment translations made so far: segment id -> (locale -> text), both levels in
    // the order the server sent them. Read leniently: anything that is not an object is skipped.
    QList<std::pair<QString, QList<std::pair<QString, QString>>>> segmentTranslationsByLocale;

    // Segment id -> translated text from `translatedTranscript`; a later segment with the same id
    // wins. Empty without a translated transcript.
    QHash<QString, QString> translationBySegmentId() const;

    static MeetingBundle fromJson(const nlohmann::ordered_json& json, const QString& path = {});
    // The same reading from JSON text, with simdjson's on-demand parser straight into the records
    // (for the large answers of getMeeting, renameSpeaker and translateMeeting): the same rules
    // and errors as fromJson, and JsonSyntaxError when the text is malformed or nests deeper
    // than MaxJsonDepth.
    static MeetingBundle fromJsonBytes(QByteArrayView json, const QString& path = {});
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const MeetingBundle&, const MeetingBundle&) = default;
};

} // namespace vorlen
