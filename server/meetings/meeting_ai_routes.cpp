/*
 * Translates a meeting or a single segment, answers questions by quoting the transcript, and mails
 * a meeting's notes to the caller. Each handler authenticates the caller and loads the meeting
 * row, then works from that row. Those that store a result do the work before the transaction,
 * then read the JSON column again inside it, merge and write it back, so that what other requests
 * stored in between is kept. Translation checks the allowance before the work and uses it up
 * together with the stored result.
 */
#include "server/meetings/meeting_ai_routes.h"

#include "server/accounts/account.h"
#include "server/accounts/outbox.h"
#include "server/app/server_context.h"
#include "server/core/crypto.h"
#include "server/core/database.h"
#include "server/http/api_error.h"
#include "server/http/json_body.h"
#include "server/http/responses.h"
#include "server/meetings/meeting_record.h"
#include "server/processing/text_analysis.h"
#include "server/processing/translator.h"
#include "server/team/plan_limits.h"

#include <algorithm>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

namespace vorlen::server {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;
using ojson = nlohmann::ordered_json;

// Callers can rely on getting parsed JSON: a NULL column ends the request with 409, and text that
// does not parse throws.
ojson transcriptOf(const SqlRow& row)
{
    if (row.isNull(mcol::Transcript))
        throw ApiError(409, "NO_TRANSCRIPT", "The meeting has no transcript yet");
    return ojson::parse(row.text(mcol::Transcript));
}

std::string localeArgument(const nlohmann::json& in)
{
    const std::string locale = body::trimmed(body::requiredString(in, "locale"));
    // Two or three letters, then at most one part of two to eight letters or digits: "es", "pt-BR"
    // and "zh_Hans" pass, "english" and "e" do not. The static regex is compiled once, on first
    // use.
    static const std::regex pattern("^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})?$");
    if (!std::regex_match(locale, pattern))
        throw badRequest("Field \"locale\" must be a language code such as \"es\"", "INVALID_FIELD");
    return locale;
}

// Translation needs a concrete source, so a missing, empty or "auto" language counts as English.
std::string sourceLanguage(const ojson& transcript)
{
    const std::string language = transcript.value("language", "en");
    return language.empty() || language == "auto" ? "en" : language;
}

// Translates the texts of a summary in one batch and puts them back in their places.
ojson translatedSummary(const ojson& summary, const std::string& from, const std::string& to)
{
    std::vector<std::string> texts;
    // places[i] says where texts[i] came from; no index means that the key holds the string
    // itself. A title, an overview and keyPoints ["a", {}, "b"] give title, overview, keyPoints 0
    // and keyPoints 2, so the skipped object does not shift the later texts.
    std::vector<std::pair<std::string, std::optional<size_t>>> places;
    for (const char* key : {"title", "overview"}) {
        // The contains test has to come first: on a const JSON object, operator[] with a missing
        // key is undefined behaviour.
        if (summary.contains(key) && summary[key].is_string()) {
            texts.push_back(summary[key].get<std::string>());
            places.emplace_back(key, std::nullopt);
        }
    }
    for (const char* key : {"keyPoints", "actionItems", "decisions", "topics"}) {
        if (!summary.contains(key) || !summary[key].is_array())
            continue;
        for (size_t i = 0; i < summary[key].size(); ++i) {
            if (summary[key][i].is_string()) {
                texts.push_back(summary[key][i].get<std::string>());
                places.emplace_back(key, i);
            }
        }
    }
    const auto translated = Translator::translate(texts, from, to);
    // Starting from a copy keeps the fields that are not translated. The loop relies on one result
    // per text, in the same order.
    ojson out = summary;
    for (size_t i = 0; i < places.size(); ++i) {
        const auto& [key, index] = places[i];
        if (index)
            out[key][*index] = translated[i];
        else
            out[key] = translated[i];
    }
    return out;
}

void handleTranslate(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = writableMeeting(ctx.db, caller, req.matches[1]);
    const auto in = body::object(req);
    const std::string locale = localeArgument(in);
    const ojson transcript = transcriptOf(row);
    const std::string source = sourceLanguage(transcript);
    if (!Translator::canTranslate(source, locale))
        throw ApiError(422, "LANGUAGE_NOT_AVAILABLE",
                       "Translation into \"" + locale + "\" is not available on this development server");
    // Counted only once the translation has succeeded, with the result it paid for.
    requireAiRequestLeft(ctx.db, row.text(mcol::UserId));

    std::vector<std::string> texts;
    // Segments without text still add an empty string, so that index i means the same segment in
    // both lists.
    for (const auto& s : transcript["segments"])
        texts.push_back(s.value("text", ""));
    const auto translatedTexts = Translator::translate(texts, source, locale);
    ojson segments = transcript["segments"];
    // Only the text is swapped; the other fields of a segment stay. Should fewer results come
    // back, the remaining segments keep their source text.
    for (size_t i = 0; i < segments.size() && i < translatedTexts.size(); ++i)
        segments[i]["text"] = translatedTexts[i];

    ojson entry;
    ojson tt;
    tt["locale"] = locale;
    tt["segments"] = segments;
    tt["sourceLanguage"] = source;
    entry["translatedTranscript"] = tt;
    if (!row.isNull(mcol::Summary)) {
        ojson ts;
        ts["locale"] = locale;
        ts["summary"] = translatedSummary(ojson::parse(row.text(mcol::Summary)), source, locale);
        ts["sourceLanguage"] = source;
        entry["translatedSummary"] = ts;
    }
    Transaction tx(ctx.db);
    // Read again because `row` predates the translation: another request may have stored a
    // different locale since, or the meeting may have been deleted.
    auto stored = ctx.db.queryOne("SELECT translations FROM meetings WHERE id = ?", {row.text(mcol::Id)});
    if (!stored)
        throw notFound("Meeting not found", "MEETING_NOT_FOUND");
    // Charged to the user id on the meeting row, not to the caller's, and committed together with
    // the translation.
    consumeAiRequest(ctx.db, row.text(mcol::UserId));
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object, so the
    // map starts afresh instead of failing the request.
    ojson translations = ojson::parse(stored->text(0), nullptr, false);
    if (!translations.is_object())
        translations = ojson::object();
    translations[locale] = entry;
    ctx.db.exec("UPDATE meetings SET translations = ?, updated_at = ? WHERE id = ?",
                {translations.dump(), crypto::nowMs(), row.text(mcol::Id)});
    tx.commit();
    // The meeting is loaded again because `row` lacks the translation just stored.
    sendJson(res, bundleJson(ctx.db, readableMeeting(ctx.db, caller, row.text(mcol::Id)), caller.id, locale));
}

void handleTranslateSegment(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = writableMeeting(ctx.db, caller, req.matches[1]);
    const auto in = body::object(req);
    const std::string segmentId = body::requiredString(in, "segmentId");
    const std::string locale = localeArgument(in);
    const ojson transcript = transcriptOf(row);
    const auto& segments = transcript["segments"];
    const auto segment = std::find_if(segments.begin(), segments.end(),
                                      [&](const ojson& s) { return s.value("id", "") == segmentId; });
    if (segment == segments.end())
        throw notFound("Segment not found", "SEGMENT_NOT_FOUND");
    // A language set on the segment wins over the transcript's, as one recording may mix several.
    const std::string source = segment->value("language", sourceLanguage(transcript));
    if (!Translator::canTranslate(source, locale))
        throw ApiError(422, "LANGUAGE_NOT_AVAILABLE",
                       "Translation into \"" + locale + "\" is not available on this development server");
    requireAiRequestLeft(ctx.db, row.text(mcol::UserId));
    // One text goes in and one is expected back; front() on an empty result would be undefined
    // behaviour.
    const std::string text = Translator::translate({segment->value("text", "")}, source, locale).front();

    Transaction tx(ctx.db);
    auto stored =
        ctx.db.queryOne("SELECT segment_translations FROM meetings WHERE id = ?", {row.text(mcol::Id)});
    if (!stored)
        throw notFound("Meeting not found", "MEETING_NOT_FOUND");
    consumeAiRequest(ctx.db, row.text(mcol::UserId));
    ojson all = ojson::parse(stored->text(0), nullptr, false);
    if (!all.is_object())
        all = ojson::object();
    // Indexing creates the levels that are missing: with {"s1": {"es": "Hola"}} stored, adding
    // "fr" for s1 keeps the "es" text.
    all[segmentId][locale] = text;
    ctx.db.exec("UPDATE meetings SET segment_translations = ?, updated_at = ? WHERE id = ?",
                {all.dump(), crypto::nowMs(), row.text(mcol::Id)});
    tx.commit();
    ojson out;
    out["segmentId"] = segmentId;
    out["locale"] = locale;
    out["text"] = text;
    sendJson(res, out);
}

// Scores each segment by how many of its content words occur in the question, keeps the three best
// and quotes them in transcript order. For example, scores 1, 0, 2, 1, 1 rank the segments 2, 0,
// 3, 4; the cut drops 4, and the quotes come out as 0, 2, 3.
std::string answerFor(const std::string& question, const ojson& transcript)
{
    const auto wanted = text::contentWords(question);
    const std::set<std::string> asked(wanted.begin(), wanted.end());
    std::map<std::string, std::string> names;
    const auto speakerNames = transcript.value("speakerNames", ojson::object());
    for (const auto& [id, name] : speakerNames.items())
        if (name.is_string())
            names[id] = name.get<std::string>();
    std::vector<std::pair<int, size_t>> scored;
    const auto& segments = transcript["segments"];
    for (size_t i = 0; i < segments.size(); ++i) {
        int score = 0;
        for (const auto& w : text::contentWords(segments[i].value("text", "")))
            score += asked.count(w) ? 1 : 0;
        if (score > 0)
            scored.emplace_back(score, i);
    }
    // The sort is stable, so among equal scores the earlier segment stays ahead and survives the
    // cut.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (scored.size() > 3)
        scored.resize(3);
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (scored.empty())
        return "The transcript does not seem to mention that. (This development server answers by quoting "
               "the "
               "parts of the transcript that best match the question.)";
    std::string answer = "From the transcript:";
    for (const auto& [score, index] : scored) {
        const auto& s = segments[index];
        const std::string speaker = s.value("speakerId", "");
        // A name from speakerNames comes first, then the segment's own label, then the bare
        // speaker id.
        const std::string label = names.count(speaker) ? names[speaker] : s.value("speakerLabel", speaker);
        answer += "\n• [" + text::clockLabel(s.value("startMs", static_cast<std::int64_t>(0))) + "] " +
                  label + ": " + s.value("text", "");
    }
    return answer;
}

void handleAsk(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = writableMeeting(ctx.db, caller, req.matches[1]);
    const auto in = body::object(req);
    const std::string question = body::requiredName(in, "question", 2000);
    const ojson transcript = transcriptOf(row);
    // Comes after transcriptOf, so a meeting without a transcript costs no request.
    consumeAiRequest(ctx.db, row.text(mcol::UserId));
    const auto now = crypto::nowMs();
    ojson asked;
    asked["id"] = crypto::newId();
    asked["role"] = "user";
    asked["content"] = question;
    asked["createdAt"] = now;
    ojson answered;
    answered["id"] = crypto::newId();
    answered["role"] = "assistant";
    answered["content"] = answerFor(question, transcript);
    // One millisecond after the question, so that sorting by time keeps the pair in order.
    answered["createdAt"] = now + 1;

    Transaction tx(ctx.db);
    auto stored = ctx.db.queryOne("SELECT chat FROM meetings WHERE id = ?", {row.text(mcol::Id)});
    if (!stored)
        throw notFound("Meeting not found", "MEETING_NOT_FOUND");
    ojson chat = ojson::parse(stored->text(0), nullptr, false);
    if (!chat.is_array())
        chat = ojson::array();
    chat.push_back(asked);
    chat.push_back(answered);
    ctx.db.exec("UPDATE meetings SET chat = ?, updated_at = ? WHERE id = ?",
                {chat.dump(), now, row.text(mcol::Id)});
    tx.commit();
    ojson out;
    out["chat"] = chat;
    sendJson(res, out);
}

// Read access is enough and no AI request is used up, since this only formats what the row already
// holds. The mail goes to the caller's own address; no recipient is taken from the request.
void handleEmail(ServerContext& ctx, const Req& req, Res& res)
{
    const Account caller = authenticate(ctx.db, req);
    const SqlRow row = readableMeeting(ctx.db, caller, req.matches[1]);
    std::string body = "Meeting: ";
    body.append(row.text(mcol::DisplayName)).append("\n");
    if (!row.isNull(mcol::Summary)) {
        const ojson summary = ojson::parse(row.text(mcol::Summary));
        body.append("\n").append(summary.value("overview", "")).append("\n");
        const std::pair<const char*, const char*> sections[] = {
            {"keyPoints", "Key points"}, {"actionItems", "Actions"}, {"decisions", "Decisions"}};
        for (const auto& [key, heading] : sections) {
            if (!summary.contains(key) || summary[key].empty())
                continue;
            body.append("\n").append(heading).append(":\n");
            // Items that are not strings are written as JSON, because get<std::string>() would
            // throw on them.
            for (const auto& item : summary[key])
                body.append("- ")
                    .append(item.is_string() ? item.get<std::string>() : item.dump())
                    .append("\n");
        }
    } else {
        body.append("\nThis meeting has no summary yet.\n");
    }
    ctx.outbox.send("email", caller.email, "Meeting notes: " + row.text(mcol::DisplayName), body);
    ojson out;
    out["sent"] = true;
    out["to"] = caller.email;
    sendJson(res, out);
}

} // namespace

void registerMeetingAiRoutes(httplib::Server& server, ServerContext& ctx)
{
    // The id group stops at the next slash and the library matches the whole path, so the
    // /translate route does not catch /translate/segment. The handlers read the id as
    // req.matches[1].
    const std::string one = R"(/v1/meetings/([^/]+))";
    server.Post(one + "/translate", [&ctx](const Req& req, Res& res) { handleTranslate(ctx, req, res); });
    server.Post(one + "/translate/segment",
                [&ctx](const Req& req, Res& res) { handleTranslateSegment(ctx, req, res); });
    server.Post(one + "/ask", [&ctx](const Req& req, Res& res) { handleAsk(ctx, req, res); });
    server.Post(one + "/email", [&ctx](const Req& req, Res& res) { handleEmail(ctx, req, res); });
}

} // namespace vorlen::server
