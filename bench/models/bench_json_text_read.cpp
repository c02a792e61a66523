// Reading large answers from their JSON text: simdjson's own on-demand walk over every value,
// the records' simdjson reader (fromJsonBytes), and the parsed route (nlohmann parse + fromJson),
// on bundles of 200 and 20,000 segments and a list of 2,000 meetings, written by the records'
// own toJson and dumped compactly, as the server sends them.
//
//   bench_json_text_read     every mode apart, then "side by side": the three timed in one loop
//                            on this thread's CPU clock, with ours/simdjson and nlohmann/ours

#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"

#include <array>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <simdjson.h>
#include <string>
#include <string_view>

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds since the Unix epoch. The type is 64-bit, which also keeps sums such as Start + i *
// 1000 from overflowing.
constexpr qint64 Start = 1718000000000;

constexpr std::array<std::string_view, 24> Words{
    "we",    "should",  "probably", "look",      "at",     "the",     "budget",  "för",
    "nästa", "kvartal", "and",      "then",      "decide", "whether", "hiring",  "makes",
    "sense", "right",   "now",      "customers", "asked",  "about",   "pricing", "återkoppling"};

// Joins the words as UTF-8 and converts once at the end. The generator is taken by reference, so
// each call moves it on and the order of calls decides the text.
QString sentence(std::mt19937& random, int words)
{
    std::uniform_int_distribution<std::size_t> pick(0, Words.size() - 1);
    std::string out;
    for (int i = 0; i < words; ++i) {
        if (i)
            out += ' ';
        out += Words[pick(random)];
    }
    return QString::fromStdString(out);
}

// Depends on the index alone and draws nothing at random, so the same index gives the same
// meeting.
vorlen::Meeting makeMeeting(int index)
{
    vorlen::Meeting meeting;
    meeting.id = QStringLiteral("mtg_%1").arg(index);
    meeting.displayName = QStringLiteral("Kvartalsplanering %1").arg(index);
    meeting.title = meeting.displayName;
    meeting.folderId = QStringLiteral("fld_%1").arg(index % 7);
    // Meetings start an hour apart. The LL is needed: index 1999 gives 7,196,400,000 ms, more than
    // a 32-bit int can hold.
    meeting.start = Start + index * 3600000LL;
    meeting.durationMs = 10800000;
    meeting.language = QStringLiteral("sv");
    meeting.categoryTopics = {QStringLiteral("Budget"), QStringLiteral("Hiring")};
    meeting.createdAt = meeting.start;
    meeting.updatedAt = meeting.start + 11000000;
    // Indexes 0, 5, 10 and so on get an owner, 400 of the 2,000 in the list. The bundles use index
    // 1 and so have none.
    if (index % 5 == 0)
        meeting.ownerName = QStringLiteral("Anna");
    return meeting;
}

// A meeting of `segmentCount` segments of 1 to 40 words by six speakers, a summary, chat and cues.
std::string makeBundleText(int segmentCount)
{
    // Both bundle sizes start from the same seed, so the first 200 segments have the same words in
    // each; only their times differ.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> wordCount(1, 40);
    std::uniform_real_distribution<double> confidence(0.55, 0.99);
    vorlen::MeetingBundle bundle;
    bundle.meeting = makeMeeting(1);
    vorlen::Transcript transcript;
    // 200 segments give 54,000 ms each and 20,000 give 540. The count must not be 0, and above
    // 270,000 the slot drops below 40 ms, which would put a segment's end before its start.
    const qint64 step = 10800000 / segmentCount;
    for (int i = 0; i < segmentCount; ++i) {
        vorlen::TranscriptSegment segment;
        segment.id = QStringLiteral("seg_%1").arg(i);
        segment.speakerId = QStringLiteral("S%1").arg(i % 6 + 1);
        segment.speakerLabel = QStringLiteral("Speaker %1").arg(i % 6 + 1);
        segment.text = sentence(random, wordCount(random));
        segment.startMs = i * step;
        segment.endMs = i * step + step - 40;
        segment.confidence = confidence(random);
        if (i % 50 == 0)
            segment.language = QStringLiteral("en");
        transcript.segments.append(segment);
    }
    for (int speaker = 1; speaker <= 6; ++speaker)
        transcript.speakers.append(QStringLiteral("S%1").arg(speaker));
    transcript.language = QStringLiteral("sv");
    transcript.durationMs = 10800000;
    // Only two of the six speakers are given names.
    transcript.speakerNames = {{QStringLiteral("S1"), QStringLiteral("Anna")},
                               {QStringLiteral("S2"), QStringLiteral("Björn")}};
    bundle.transcript = transcript;
    vorlen::MeetingSummary summary;
    summary.title = QStringLiteral("Kvartalsplanering");
    summary.overview = sentence(random, 120);
    for (int i = 0; i < 12; ++i)
        summary.keyPoints.append(sentence(random, 14));
    summary.actionItems = {QStringLiteral("Send the budget draft"), QStringLiteral("Book the hiring panel")};
    // The braces name no fields, so the values are matched by position. A change in the order of
    // the record's fields must be followed here and in the other braced entries below.
    summary.followUps.append(
        {QStringLiteral("Budget"), QStringLiteral("Send the draft"), QStringLiteral("2024-06-14")});
    summary.calendarEvents.append({QStringLiteral("Budget review"),
                                   QStringLiteral("2024-06-14"),
                                   QStringLiteral("2024-06-15"),
                                   std::nullopt,
                                   {QStringLiteral("anna@example.com")}});
    bundle.summary = summary;
    bundle.hasMicrophone = true;
    bundle.hasSystemAudio = true;
    for (int i = 0; i < 20; ++i)
        bundle.chat.append({QStringLiteral("chat_%1").arg(i),
                            i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                            sentence(random, i % 2 ? 80 : 12), Start + i * 1000});
    // The position stays an int, at most 29 * 360000 = 10,440,000, which is inside the three hours
    // of the meeting.
    for (int i = 0; i < 30; ++i)
        bundle.cues.append({QStringLiteral("cue_%1").arg(i), i * 360000, vorlen::MeetingCueKind::note,
                            QStringLiteral("Follow up"), Start + 100000});
    bundle.translationLocales = {QStringLiteral("en")};
    return bundle.toJson().dump();
}

std::string makeListText(int meetingCount)
{
    // Starts as an explicit array: a default Json is null, and a count of 0 would then dump "null"
    // and not "[]".
    auto list = Json::array();
    for (int i = 0; i < meetingCount; ++i)
        list.push_back(makeMeeting(i).toJson());
    return list.dump();
}

// The first call builds all three texts, whichever name is asked for, and later calls only look
// one up. at() throws on an unknown name, so the keys must match the names registered in main.
const std::string& text(const std::string& name)
{
    static std::map<std::string, std::string> texts = {{"bundle200", makeBundleText(200)},
                                                       {"bundle20000", makeBundleText(20000)},
                                                       {"list2000", makeListText(2000)}};
    return texts.at(name);
}

// simdjson's own reading: every key, string, number and literal taken out once.
void walk(simdjson::ondemand::value value, std::size_t& sink)
{
    // An on-demand value is read from the text as it is reached, so each must be taken once and in
    // document order. value() throws on malformed input, which ends the walk.
    switch (value.type().value()) {
    case simdjson::ondemand::json_type::object:
        for (simdjson::ondemand::field field : value.get_object()) {
            // The key is taken before its value because it comes first in the text. Asking for the
            // unescaped form makes simdjson decode it, as a reader of the records would need.
            sink += field.unescaped_key().value().size();
            walk(field.value(), sink);
        }
        break;
    case simdjson::ondemand::json_type::array:
        for (auto element : value.get_array())
            walk(element.value(), sink);
        break;
    case simdjson::ondemand::json_type::string:
        sink += value.get_string().value().size();
        break;
    case simdjson::ondemand::json_type::number:
        // Whole numbers and fractions take different parsers: 1718000000000 is read as an int64,
        // 0.75 as a double. The cast turns 0.75 into 0, but the number has been parsed by then.
        sink += value.is_integer().value() ? std::size_t(value.get_int64().value())
                                           : std::size_t(value.get_double().value());
        break;
    case simdjson::ondemand::json_type::boolean:
        sink += value.get_bool().value();
        break;
    case simdjson::ondemand::json_type::null:
        sink += value.is_null().value();
        break;
    }
}

// Padding the text is part of every simdjson reading of a QByteArray, so it is timed here too.
std::size_t simdjsonWalk(const std::string& json)
{
    // simdjson reads in blocks that may run past the last byte, so it needs a copy with spare room
    // at the end.
    const simdjson::padded_string padded(json);
    // A new parser for each call, so allocating its buffers is part of the time. The document
    // points into both the parser and the padded text, which must outlive it.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = parser.iterate(padded);
    std::size_t sink = 0;
    walk(document.get_value(), sink);
    // Returned so that the caller can hand it to DoNotOptimize; otherwise the compiler could drop
    // the walk as unused work.
    return sink;
}

// Only a view: nothing is copied, and the string must outlive it.
QByteArrayView bytes(const std::string& json)
{
    return QByteArrayView(json.data(), qsizetype(json.size()));
}

// The order is relied on: sideBySide uses the values as indexes into its sums, 0 for simdjson, 1
// for ours and 2 for nlohmann.
enum class Mode { simdjson, ours, nlohmann };

// Does one full reading and frees its results before returning, so callers that time it include
// the clean-up.
void runOnce(Mode mode, const std::string& name)
{
    const std::string& json = text(name);
    // A prefix test: rfind with position 0 can match only at the start, so "list2000" is a list
    // and "bundle200" is not. A new list text needs a name that begins with "list".
    const bool list = name.rfind("list", 0) == 0;
    switch (mode) {
    case Mode::simdjson:
        // No split between list and bundle here, since walk takes an array or an object at the
        // root alike.
        benchmark::DoNotOptimize(simdjsonWalk(json));
        break;
    case Mode::ours:
        if (list) {
            auto meetings = vorlen::Meeting::listFromJsonBytes(bytes(json));
            benchmark::DoNotOptimize(meetings);
        } else {
            auto bundle = vorlen::MeetingBundle::fromJsonBytes(bytes(json));
            benchmark::DoNotOptimize(bundle);
        }
        break;
    case Mode::nlohmann: {
        // Lives until the end of this case, so freeing the parsed tree counts towards this route.
        const Json parsed = Json::parse(json);
        if (list) {
            QList<vorlen::Meeting> meetings;
            for (const Json& meeting : parsed)
                meetings.append(vorlen::Meeting::fromJson(meeting));
            benchmark::DoNotOptimize(meetings);
        } else {
            auto bundle = vorlen::MeetingBundle::fromJson(parsed);
            benchmark::DoNotOptimize(bundle);
        }
        break;
    }
    }
}

// The throughput is based on the size of the JSON text in every mode, so the rates of the three
// can be compared directly.
void apart(benchmark::State& state, Mode mode, const std::string& name)
{
    for (auto _ : state)
        runOnce(mode, name);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text(name).size()));
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The three readings in one loop on this thread's CPU clock, so that load from other processes
// falls on all alike.
void sideBySide(benchmark::State& state, const std::string& name)
{
    std::array<double, 3> seconds{};
    for (auto _ : state) {
        // Each pass runs all three in turn, so a slow spell of the machine is spread over them and
        // disturbs the ratios less than separate runs would.
        for (const Mode mode : {Mode::simdjson, Mode::ours, Mode::nlohmann}) {
            const double start = threadCpuSeconds();
            runOnce(mode, name);
            seconds[std::size_t(mode)] += threadCpuSeconds() - start;
        }
    }
    const double runs = double(state.iterations());
    // Megabytes of 1,000,000 bytes, not 1,048,576.
    state.counters["MB"] = double(text(name).size()) / 1e6;
    state.counters["simdjson_ms"] = seconds[0] * 1000 / runs;
    state.counters["ours_ms"] = seconds[1] * 1000 / runs;
    state.counters["nlohmann_ms"] = seconds[2] * 1000 / runs;
    // If ours takes 3 ms and simdjson 2 ms, this is 1.5. For the next ratio, a value above 1 means
    // the direct reader beats the parsed route.
    state.counters["ours/simdjson"] = seconds[1] / seconds[0];
    state.counters["nlohmann/ours"] = seconds[2] / seconds[1];
}

} // namespace

int main(int argc, char** argv)
{
    for (const std::string name : {"bundle200", "bundle20000", "list2000"}) {
        // The arguments after the function are stored with the benchmark and passed to it after
        // the state, so the loop's own name may go out of scope before the run.
        benchmark::RegisterBenchmark(("simdjson walk/" + name).c_str(), apart, Mode::simdjson, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("fromJsonBytes/" + name).c_str(), apart, Mode::ours, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("nlohmann parse+fromJson/" + name).c_str(), apart, Mode::nlohmann, name)
            ->Unit(benchmark::kMillisecond);
    }
    // A second loop, so that these come after all the separate modes: benchmarks run in the order
    // they are registered. The minimum of 2 seconds gives the ratios more passes to average over.
    for (const std::string name : {"bundle200", "bundle20000", "list2000"})
        benchmark::RegisterBenchmark(("side by side/" + name).c_str(), sideBySide, name)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Runs only what has been registered by now, so both loops above must come first.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
