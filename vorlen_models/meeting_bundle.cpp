#include "vorlen_models/meeting_bundle.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_text.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"

namespace vorlen {

namespace {

using LocaleTexts = QList<std::pair<QString, QString>>;

QString memberName(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QList<std::pair<QString, LocaleTexts>> readSegmentTranslations(const JsonReader& reader)
{
    QList<std::pair<QString, LocaleTexts>> result;
    const auto* value = reader.find("segmentTranslationsByLocale");
    if (!value || !value->is_object())
        return result;
    for (const auto& [segmentId, locales] : value->get_ref<const JsonReader::Json::object_t&>()) {
        if (!locales.is_object())
            continue;
        LocaleTexts texts;
        for (const auto& [locale, text] : locales.get_ref<const JsonReader::Json::object_t&>())
            texts.append({memberName(locale), jsonValueText(text)});
        result.append({memberName(segmentId), std::move(texts)});
    }
    return result;
}

MeetingBundle readMeetingBundle(const JsonReader& reader)
{
    MeetingBundle bundle;
    bundle.meeting = reader.object("meeting", readMeeting);
    bundle.transcript = reader.optionalObject("transcript", readTranscript);
    bundle.summary = reader.optionalObject("summary", readMeetingSummary);
    bundle.translatedTranscript = reader.optionalObject("translatedTranscript", readTranslatedTranscript);
    bundle.translatedSummary = reader.optionalObject("translatedSummary", readTranslatedSummary);
    bundle.hasMicrophone = reader.flag("hasMicrophone");
    bundle.hasWebcam = reader.flag("hasWebcam");
    bundle.hasSystemAudio = reader.flag("hasSystemAudio");
    bundle.chat = reader.objects("chat", Presence::optional, readChatMessage);
    bundle.cues = reader.objects("cues", Presence::optional, readMeetingCue);
    bundle.translationLocales = reader.strings("translationLocales", Presence::optional);
    bundle.activeLocale = reader.optionalString("activeLocale");
    bundle.segmentTranslationsByLocale = readSegmentTranslations(reader);
    return bundle;
}

} // namespace

QHash<QString, QString> MeetingBundle::translationBySegmentId() const
{
    QHash<QString, QString> texts;
    if (!translatedTranscript)
        return texts;
    texts.reserve(translatedTranscript->segments.size());
    for (const TranscriptSegment& segment : translatedTranscript->segments)
        texts.insert(segment.id, segment.text);
    return texts;
}

MeetingBundle MeetingBundle::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readMeetingBundle);
}

nlohmann::ordered_json MeetingBundle::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["meeting"] = meeting.toJson();
    if (transcript)
        json["transcript"] = transcript->toJson();
    if (summary)
        json["summary"] = summary->toJson();
    if (translatedTranscript)
        json["translatedTranscript"] = translatedTranscript->toJson();
    if (translatedSummary)
        json["translatedSummary"] = translatedSummary->toJson();
    json["hasMicrophone"] = hasMicrophone;
    json["hasWebcam"] = hasWebcam;
    json["hasSystemAudio"] = hasSystemAudio;
    json["chat"] = jsonRecords(chat);
    json["cues"] = jsonRecords(cues);
    json["translationLocales"] = jsonTexts(translationLocales);
    setWhenSet(json, "activeLocale", activeLocale);
    if (!segmentTranslationsByLocale.isEmpty()) {
        auto bySegment = nlohmann::ordered_json::object();
        for (const auto& [segmentId, texts] : segmentTranslationsByLocale)
            bySegment[segmentId.toStdString()] = jsonTextPairs(texts);
        json["segmentTranslationsByLocale"] = std::move(bySegment);
    }
    return json;
}

} // namespace vorlen
