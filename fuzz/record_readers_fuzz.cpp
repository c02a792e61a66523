// The readers behind the API client's answers, on arbitrary bodies: every record type and the
// bundle through decodeBody and fromJson, and the types that also read JSON text directly
// (simdjson) through fromJsonBytes. Only the documented failures may escape, both routes must
// agree on the record or on the error text, and no error text may repeat a secret-looking string
// of the input (a token sent in the wrong field, say).
#include "fuzz_input.h"
#include "vorlen_api_client/json_body.h"
#include "vorlen_models/account_usage.h"
#include "vorlen_models/auth_session.h"
#include "vorlen_models/calendar_event_draft.h"
#include "vorlen_models/chat_message.h"
#include "vorlen_models/folder.h"
#include "vorlen_models/follow_up_item.h"
#include "vorlen_models/google_browser_login_poll.h"
#include "vorlen_models/google_browser_login_start.h"
#include "vorlen_models/google_status.h"
#include "vorlen_models/json_syntax_error.h"
#include "vorlen_models/json_type_error.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/meeting_cue.h"
#include "vorlen_models/meeting_summary.h"
#include "vorlen_models/processing_start_result.h"
#include "vorlen_models/segment_translation.h"
#include "vorlen_models/team_member.h"
#include "vorlen_models/transcript.h"
#include "vorlen_models/transcript_segment.h"
#include "vorlen_models/translated_summary.h"
#include "vorlen_models/translated_transcript.h"
#include "vorlen_models/user.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;
using vorlen::JsonSyntaxError;
using vorlen::JsonTypeError;
using vorlen::fuzz::require;

namespace {

// Strings of the input that look like secrets: long runs of letters and digits with several of
// each, or anything carrying the marker the seeds plant in tokens, codes and poll states.
struct Secrets
{
    std::vector<std::string> values;

    void collect(const Json& json)
    {
        if (json.is_string()) {
            const auto& text = json.get_ref<const std::string&>();
            int letters = 0, digits = 0;
            bool plain = true;
            for (const unsigned char c : text) {
                letters += std::isalpha(c) ? 1 : 0;
                digits += std::isdigit(c) ? 1 : 0;
                plain = plain && (std::isalnum(c) || c == '_' || c == '-' || c == '.');
            }
            if (text.size() >= 10 && plain && letters >= 3 && digits >= 2)
                values.push_back(text);
        } else if (json.is_structured()) {
            for (const auto& item : json)
                collect(item);
        }
    }

    void check(const std::exception& failure) const
    {
        const std::string text = failure.what();
        require(text.find("vtok_") == std::string::npos, "an error text repeats a planted secret");
        for (const auto& value : values)
            require(text.find(value) == std::string::npos, "an error text repeats a secret-looking string");
    }
};

// What one route made of the body: the record, or the text of its type error.
template <typename T> struct Outcome
{
    std::optional<T> record;
    std::string error;
};

template <typename T> QList<T> readList(const Json& json)
{
    // As the API client reads list answers.
    if (!json.is_array())
        throw JsonTypeError(QString(), QStringLiteral("an array"), QString::fromUtf8(json.type_name()));
    QList<T> records;
    for (std::size_t i = 0; i < json.size(); ++i)
        records.append(T::fromJson(json[i], QStringLiteral("[%1]").arg(i)));
    return records;
}

template <typename T, typename Read>
Outcome<T> viaParsedJson(const QByteArray& body, const QByteArray& contentType, const Secrets& secrets,
                         Read read)
{
    try {
        return {read(vorlen::decodeBody(body, contentType)), {}};
    } catch (const JsonTypeError& failure) {
        secrets.check(failure);
        return {std::nullopt, failure.what()};
    }
}

template <typename T, typename Read>
Outcome<T> viaText(const QByteArray& body, const Secrets& secrets, Read read)
{
    try {
        return {read(QByteArrayView(body)), {}};
    } catch (const JsonSyntaxError& failure) {
        const JsonTypeError asBody = vorlen::bodyError(failure);
        secrets.check(asBody);
        return {std::nullopt, asBody.what()};
    } catch (const JsonTypeError& failure) {
        secrets.check(failure);
        return {std::nullopt, failure.what()};
    }
}

template <typename T>
void readRecord(const QByteArray& body, const QByteArray& contentType, const Secrets& secrets)
{
    viaParsedJson<T>(body, contentType, secrets, [](const Json& json) { return T::fromJson(json); });
}

// A text both malformed and nested too deep fails as whichever its route notices first; both are
// the same failure to a caller.
bool isSyntaxText(const std::string& text)
{
    static const std::string malformed =
        vorlen::bodyError(JsonSyntaxError(JsonSyntaxError::Reason::malformed)).what();
    static const std::string tooDeep =
        vorlen::bodyError(JsonSyntaxError(JsonSyntaxError::Reason::tooDeep)).what();
    return text == malformed || text == tooDeep;
}

template <typename T, typename Read, typename ReadText>
void readBothWays(const QByteArray& body, const Secrets& secrets, Read read, ReadText readText)
{
    const auto parsed = viaParsedJson<T>(body, "application/json", secrets, read);
    if (body.isEmpty())
        return; // the client reads no body as JSON null, never as text
    const auto streamed = viaText<T>(body, secrets, readText);
    require(parsed.record.has_value() == streamed.record.has_value(),
            "one route reads the record, the other fails");
    if (parsed.record)
        require(*parsed.record == *streamed.record, "the two routes read different records");
    else if (parsed.error != streamed.error &&
             !(isSyntaxText(parsed.error) && isSyntaxText(streamed.error))) {
        std::fprintf(stderr, "parsed: %s\nstreamed: %s\n", parsed.error.c_str(), streamed.error.c_str());
        vorlen::fuzz::fail("the two routes fail with different texts");
    }
}

template <typename T> void readBothWays(const QByteArray& body, const Secrets& secrets)
{
    readBothWays<T>(
        body, secrets, [](const Json& json) { return T::fromJson(json); },
        [](QByteArrayView text) { return T::fromJsonBytes(text); });
}

constexpr std::array<const char*, 5> kContentTypes{
    "application/json", "application/problem+json; charset=utf-8", "text/plain", "text/html", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vorlen::fuzz::FuzzInput input(data, size);
    const auto selector = input.take<std::uint8_t>();
    const QByteArray contentType = kContentTypes[(selector >> 5) % kContentTypes.size()];
    const QByteArray body = QByteArray::fromStdString(input.rest());

    Secrets secrets;
    // Unparseable and over-deep texts have no strings to collect; the planted marker still counts.
    try {
        secrets.collect(vorlen::parseJsonText(body));
    } catch (const JsonSyntaxError&) {
    }
    if (!vorlen::isJsonContentType(contentType))
        secrets.collect(Json(body.toStdString()));

    switch (selector % 24) {
    case 0:
        readRecord<vorlen::AccountUsage>(body, contentType, secrets);
        break;
    case 1:
        readRecord<vorlen::AuthSession>(body, contentType, secrets);
        break;
    case 2:
        readRecord<vorlen::Folder>(body, contentType, secrets);
        break;
    case 3:
        readRecord<vorlen::GoogleBrowserLoginPoll>(body, contentType, secrets);
        break;
    case 4:
        readRecord<vorlen::GoogleBrowserLoginStart>(body, contentType, secrets);
        break;
    case 5:
        readRecord<vorlen::GoogleStatus>(body, contentType, secrets);
        break;
    case 6:
        readRecord<vorlen::ProcessingStartResult>(body, contentType, secrets);
        break;
    case 7:
        readRecord<vorlen::SegmentTranslation>(body, contentType, secrets);
        break;
    case 8:
        readRecord<vorlen::TeamMember>(body, contentType, secrets);
        break;
    case 9:
        readRecord<vorlen::User>(body, contentType, secrets);
        break;
    case 10:
        readBothWays<vorlen::CalendarEventDraft>(body, secrets);
        break;
    case 11:
        readBothWays<vorlen::ChatMessage>(body, secrets);
        break;
    case 12:
        readBothWays<vorlen::FollowUpItem>(body, secrets);
        break;
    case 13:
        readBothWays<vorlen::Meeting>(body, secrets);
        break;
    case 14:
        readBothWays<vorlen::MeetingBundle>(body, secrets);
        break;
    case 15:
        readBothWays<vorlen::MeetingCue>(body, secrets);
        break;
    case 16:
        readBothWays<vorlen::MeetingSummary>(body, secrets);
        break;
    case 17:
        readBothWays<vorlen::Transcript>(body, secrets);
        break;
    case 18:
        readBothWays<vorlen::TranscriptSegment>(body, secrets);
        break;
    case 19:
        readBothWays<vorlen::TranslatedSummary>(body, secrets);
        break;
    case 20:
        readBothWays<vorlen::TranslatedTranscript>(body, secrets);
        break;
    case 21:
        readBothWays<QList<vorlen::Meeting>>(
            body, secrets, [](const Json& json) { return readList<vorlen::Meeting>(json); },
            [](QByteArrayView text) { return vorlen::Meeting::listFromJsonBytes(text); });
        break;
    case 22:
        // The bundle as the non-JSON answers reach it: through decodeBody's text fallback.
        readRecord<vorlen::MeetingBundle>(body, contentType, secrets);
        break;
    default:
        viaParsedJson<QList<vorlen::MeetingCue>>(
            body, contentType, secrets, [](const Json& json) { return readList<vorlen::MeetingCue>(json); });
        break;
    }
    return 0;
}
