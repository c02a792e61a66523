/*
 * Reads and writes the full record of one meeting by combining the readers of its parts. Both the
 * tree path and the text path end in the same template, readMeetingBundle; on the text path the
 * nested records are captured while the text is streamed, and the template then collects them. The
 * translations of single segments have no record type of their own, so they get a hand-written
 * reader for each path, and the two must give the same list for the same input. Both keep the
 * order of the members, which is why the result is a list of pairs and not a hash.
 */
#include "vorlen_models/meeting_bundle.h"

#include "vorlen_models/internal/json_reader.h"
#include "vorlen_models/internal/json_text.h"
#include "vorlen_models/internal/json_writer.h"
#include "vorlen_models/internal/record_readers.h"
#include "vorlen_models/internal/stream_reader.h"

#include <QHash>

namespace vorlen {

namespace {

using LocaleTexts = QList<std::pair<QString, QString>>;
using SegmentTranslations = QList<std::pair<QString, LocaleTexts>>;

// The explicit size keeps a name whole even if it contains a null character.
QString memberName(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The tree version. Duplicate names need no handling here, because the parsed object already holds
// each name once.
SegmentTranslations readSegmentTranslations(const JsonReader& reader)
{
    SegmentTranslations result;
    const auto* value = reader.find("segmentTranslationsByLocale");
    // An absent key and a value of the wrong kind both give an empty list instead of an error.
    if (!value || !value->is_object())
        return result;
    // Goes through the underlying object type because a plain loop over the JSON value would yield
    // the values without their names.
    for (const auto& [segmentId, locales] : value->get_ref<const JsonReader::Json::object_t&>()) {
        // Only the bad member is dropped: {"s1": {"de": "Hallo"}, "s2": 5} gives s1 alone. An
        // empty object is kept, with an empty list of texts.
        if (!locales.is_object())
            continue;
        LocaleTexts texts;
        for (const auto& [locale, text] : locales.get_ref<const JsonReader::Json::object_t&>())
            texts.append({memberName(locale), jsonValueText(text)});
        result.append({memberName(segmentId), std::move(texts)});
    }
    return result;
}

QString utf8Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The lenient reading while streaming. Duplicate member names keep the place of the first and
// the value of the last, at both levels, as a parsed object would.
void captureSegmentTranslations(StreamValue& value, const JsonPath&, StreamSlot& slot)
{
    // A member without texts stands for a value that was no object. It has to be remembered,
    // because it may replace an earlier good value of the same name or be replaced by a later one.
    QList<std::pair<QString, std::optional<LocaleTexts>>> members;
    // Segment id to index in members. Members are only appended or overwritten in place, so the
    // indexes stay valid.
    QHash<QString, qsizetype> places;
    forEachMember(value, [&](std::string_view name, StreamValue& locales) {
        std::optional<LocaleTexts> texts;
        if (streamKind(locales) == JsonScalar::Kind::object) {
            texts.emplace();
            forEachMember(locales, [&texts](std::string_view locale, StreamValue& text) {
                const QString key = utf8Text(locale);
                QString translated = jsonScalarText(streamValue(text));
                // A repeated locale overwrites its text in place: {"de": "a", "fr": "b", "de":
                // "c"} gives de with "c", then fr with "b".
                for (auto& entry : *texts) {
                    if (entry.first == key) {
                        entry.second = std::move(translated);
                        return;
                    }
                }
                texts->append({key, std::move(translated)});
            });
        } else {
            skipStreamValue(locales);
        }
        const QString segmentId = utf8Text(name);
        const auto place = places.constFind(segmentId);
        if (place != places.constEnd()) {
            // Overwrites even when the new value was no object. For s1 with texts, s2 with texts
            // and then s1 with 5, s1 loses its texts and only s2 remains in the result.
            members[*place].second = std::move(texts);
        } else {
            places.insert(segmentId, members.size());
            members.append({segmentId, std::move(texts)});
        }
    });
    SegmentTranslations result;
    // Members without texts can be dropped only now, when no later duplicate can change them.
    for (auto& [segmentId, texts] : members) {
        if (texts)
            result.append({std::move(segmentId), std::move(*texts)});
    }
    slot.record = std::move(result);
}

// Fetches the list that captureSegmentTranslations stored for this key, so both must use the same
// type.
SegmentTranslations readSegmentTranslations(const StreamReader& reader)
{
    return reader.captured<SegmentTranslations>("segmentTranslationsByLocale");
}

// Only the meeting itself is required; the other records are optional, and the two record lists
// may be absent.
template <typename Reader> MeetingBundle readMeetingBundle(const Reader& reader)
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
    // The type of the reader selects the overload: a tree is walked at this point, while a stream
    // was already captured.
    bundle.segmentTranslationsByLocale = readSegmentTranslations(reader);
    return bundle;
}

// Must list the keys that readMeetingBundle and readSegmentTranslations ask for. An entry with a
// capture function names the one that handles its value during streaming, and that record type has
// to match what the rules read under the key.
constexpr StreamKey MeetingBundleKeys[] = {
    {"meeting", captureRecord<streamMeeting>},
    {"transcript", captureRecord<streamTranscript>},
    {"summary", captureRecord<streamMeetingSummary>},
    {"translatedTranscript", captureRecord<streamTranslatedTranscript>},
    {"translatedSummary", captureRecord<streamTranslatedSummary>},
    {"hasMicrophone"},
    {"hasWebcam"},
    {"hasSystemAudio"},
    {"chat", captureRecords<streamChatMessage>, JsonScalar::Kind::array},
    {"cues", captureRecords<streamMeetingCue>, JsonScalar::Kind::array},
    {"translationLocales"},
    {"activeLocale"},
    {"segmentTranslationsByLocale", captureSegmentTranslations},
};

MeetingBundle streamMeetingBundle(StreamValue& value, const JsonPath& path)
{
    return StreamReader::read(value, path, MeetingBundleKeys, readMeetingBundle<StreamReader>);
}

} // namespace

QHash<QString, QString> MeetingBundle::translationBySegmentId() const
{
    QHash<QString, QString> texts;
    if (!translatedTranscript)
        return texts;
    // An upper bound, since segments with the same id share one entry.
    texts.reserve(translatedTranscript->segments.size());
    for (const TranscriptSegment& segment : translatedTranscript->segments)
        texts.insert(segment.id, segment.text);
    return texts;
}

MeetingBundle MeetingBundle::fromJson(const nlohmann::ordered_json& json, const QString& path)
{
    return readDocument(json, path, readMeetingBundle<JsonReader>);
}

MeetingBundle MeetingBundle::fromJsonBytes(QByteArrayView json, const QString& path)
{
    return readJsonBytes(json, path, streamMeetingBundle, &MeetingBundle::fromJson);
}

nlohmann::ordered_json MeetingBundle::toJson() const
{
    auto json = nlohmann::ordered_json::object();
    json["meeting"] = meeting.toJson();
    // An absent part leaves its key out altogether; it is not written as null.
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
    // Chat and cues are written even when empty, unlike the segment translations below.
    json["chat"] = jsonRecords(chat);
    json["cues"] = jsonRecords(cues);
    json["translationLocales"] = jsonTexts(translationLocales);
    setWhenSet(json, "activeLocale", activeLocale);
    // Leaving the key out loses nothing, because reading without it gives an empty list again.
    if (!segmentTranslationsByLocale.isEmpty()) {
        auto bySegment = nlohmann::ordered_json::object();
        // Assigning by name means that an id occurring twice in the list is written once, with the
        // texts of its last entry.
        for (const auto& [segmentId, texts] : segmentTranslationsByLocale)
            bySegment[segmentId.toStdString()] = jsonTextPairs(texts);
        json["segmentTranslationsByLocale"] = std::move(bySegment);
    }
    return json;
}

} // namespace vorlen
