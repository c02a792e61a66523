// Cost of reading a large meeting bundle on top of parsing its JSON text.
//
//   bench_bundle_read                    time per iteration of parse alone, parse + read, read of
//                                        parsed JSON, and both timed apart in one loop; first the
//                                        peak memory of each mode, measured in fresh child processes
//   bench_bundle_read --peak-rss MODE    one run of MODE (parse | read), then its peak RSS

#include "vorlen_models/meeting_bundle.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Also the divisor of MeetingMs: 10,800,000 ms over 20,000 segments gives each a slot of 540 ms.
// The durationMs literals in the JSON text are written by hand and must be changed along with
// these constants.
constexpr int SegmentCount = 20000;
constexpr qint64 MeetingMs = 3LL * 60 * 60 * 1000;

// These go into JSON strings unescaped, so no word may hold a quote, a backslash or a control
// character.
constexpr std::array<std::string_view, 24> Words{
    "we",    "should",  "probably", "look",      "at",     "the",     "budget",  "för",
    "nästa", "kvartal", "and",      "then",      "decide", "whether", "hiring",  "makes",
    "sense", "right",   "now",      "customers", "asked",  "about",   "pricing", "återkoppling"};

void appendSentence(std::string& out, std::mt19937& random, int words)
{
    // Both bounds are inclusive, hence the - 1: the highest index drawn is 23.
    std::uniform_int_distribution<std::size_t> pick(0, Words.size() - 1);
    for (int i = 0; i < words; ++i) {
        if (i)
            out += ' ';
        out += Words[pick(random)];
    }
}

// A 3-hour meeting: 20,000 segments of 1 to 40 words by six speakers, a summary, chat and cues.
std::string makeBundleText()
{
    // The fixed seed makes each process build the same text, so the parent and its children
    // measure equal input. Adding, dropping or reordering a draw changes all the text after it.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> wordCount(1, 40);
    std::uniform_real_distribution<double> confidence(0.55, 0.99);
    std::string out;
    // Reserves 8 MiB up front. Growing the string would hold the old and new buffers at once and
    // could raise the peak that reportPeakRss takes before parsing.
    out.reserve(8 << 20);
    out += R"({"meeting":{"id":"mtg_8f2c1a","displayName":"Kvartalsplanering","folderId":"fld_1",)"
           R"("title":"Kvartalsplanering","start":1718000000000,"durationMs":10800000,)"
           R"("detectedLanguage":"sv","language":"sv","status":"ready","categoryTopics":["Budget","Hiring"],)"
           R"("calendarEventIds":[],"createdAt":1718000000000,"updatedAt":1718011000000},)";
    out += R"("transcript":{"segments":[)";
    const qint64 step = MeetingMs / SegmentCount;
    for (int i = 0; i < SegmentCount; ++i) {
        // Speakers take turns: segments 0 to 5 get S1 to S6, and segment 6 is S1 again. The
        // "speakers" list below must name the same six.
        const int speaker = i % 6 + 1;
        out += i ? ",{" : "{";
        out += R"("id":"seg_)" + std::to_string(i) + R"(","speakerId":"S)" + std::to_string(speaker) +
               R"(","speakerLabel":"Speaker )" + std::to_string(speaker) + R"(","text":")";
        appendSentence(out, random, wordCount(random));
        // Segment 1 runs from 540 to 1040 ms, which leaves a 40 ms gap before segment 2 starts at
        // 1080. std::to_string writes the confidence with six decimals.
        out += R"(","startMs":)" + std::to_string(i * step) + R"(,"endMs":)" +
               std::to_string(i * step + step - 40) + R"(,"confidence":)" +
               std::to_string(confidence(random));
        // Segments 0, 50, 100 and so on carry the key, 400 in all; the others leave it out, so the
        // reader meets both cases.
        if (i % 50 == 0)
            out += R"(,"language":"en")";
        out += '}';
    }
    // Closes the segments array, and its last two braces before the comma close speakerNames and
    // then the transcript.
    out +=
        R"(],"speakers":["S1","S2","S3","S4","S5","S6"],"language":"sv","durationMs":10800000,)"
        R"("speakerNames":{"S1":"Anna","S2":"Björn","S3":"Carla","S4":"David","S5":"Eva","S6":"Fredrik"}},)";
    out += R"("summary":{"title":"Kvartalsplanering","overview":")";
    appendSentence(out, random, 120);
    out += R"(","keyPoints":[)";
    for (int i = 0; i < 12; ++i) {
        out += i ? ",\"" : "\"";
        appendSentence(out, random, 14);
        out += '"';
    }
    out +=
        R"(],"actionItems":["Send the budget draft","Book the hiring panel"],"decisions":["Hire two engineers"],)"
        R"("topics":["Budget","Hiring","Pricing"],"participants":["Anna","Björn","Carla"],)"
        R"("followUps":[{"label":"Budget","description":"Send the draft","dueDate":"2024-06-14"}],)"
        R"("calendarEvents":[{"title":"Budget review","start":"2024-06-14","end":"2024-06-15",)"
        R"("attendees":["anna@example.com"]}]},)";
    out += R"("hasMicrophone":true,"hasWebcam":false,"hasSystemAudio":true,"chat":[)";
    for (int i = 0; i < 20; ++i) {
        out += i ? ",{" : "{";
        // Even entries are the user's, with 12 words; odd ones are the assistant's, with 80.
        out += R"("id":"chat_)" + std::to_string(i) + R"(","role":")" + (i % 2 ? "assistant" : "user") +
               R"(","content":")";
        appendSentence(out, random, i % 2 ? 80 : 12);
        out += R"(","createdAt":)" + std::to_string(1718011000000 + i * 1000) + '}';
    }
    out += R"(],"cues":[)";
    for (int i = 0; i < 30; ++i) {
        out += i ? ",{" : "{";
        // Cues lie six minutes apart. The last, 29 * 360000 = 10,440,000 ms, still falls inside
        // the meeting and fits an int.
        out += R"("id":"cue_)" + std::to_string(i) + R"(","positionMs":)" + std::to_string(i * 360000) +
               R"(,"kind":"note","text":"Follow up","createdAt":1718000100000})";
    }
    out += R"(],"translationLocales":["en"],"activeLocale":"en"})";
    return out;
}

// Built on the first call and kept for the life of the process. main must not call this before it
// forks, or the children would start with the text already in memory.
const std::string& bundleText()
{
    static const std::string text = makeBundleText();
    return text;
}

void parseOnly(benchmark::State& state)
{
    const std::string& text = bundleText();
    for (auto _ : state) {
        // The value is destroyed at the end of each pass, so the time covers freeing the parsed
        // tree as well as building it.
        auto json = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(parseOnly)->Name("parse")->Unit(benchmark::kMillisecond);

// Differs from "parse" by building and also destroying the bundle, since both objects die inside
// the timed loop.
void parseAndRead(benchmark::State& state)
{
    const std::string& text = bundleText();
    for (auto _ : state) {
        const auto json = nlohmann::ordered_json::parse(text);
        auto bundle = vorlen::MeetingBundle::fromJson(json);
        benchmark::DoNotOptimize(bundle);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(parseAndRead)->Name("parse+read")->Unit(benchmark::kMillisecond);

void readOnly(benchmark::State& state)
{
    // Parsed once before the loop, so neither building nor freeing the tree is in the time.
    const auto json = nlohmann::ordered_json::parse(bundleText());
    for (auto _ : state) {
        auto bundle = vorlen::MeetingBundle::fromJson(json);
        benchmark::DoNotOptimize(bundle);
    }
}
BENCHMARK(readOnly)->Name("read (already parsed)")->Unit(benchmark::kMillisecond);

// Only the difference of two calls has a meaning. Work done on another thread would not show up in
// it.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Parse and read timed apart within one loop, on this thread's CPU clock, so that load from other
// processes falls on both alike. "ratio" is (parse + read) / parse.
void interleaved(benchmark::State& state)
{
    const std::string& text = bundleText();
    double parseSeconds = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        const auto json = nlohmann::ordered_json::parse(text);
        const double parsed = threadCpuSeconds();
        auto bundle = vorlen::MeetingBundle::fromJson(json);
        // The clock is read before either object is destroyed, so the cost of freeing them is in
        // neither sum, though it is in the benchmark's own time per iteration.
        readSeconds += threadCpuSeconds() - parsed;
        parseSeconds += parsed - start;
        benchmark::DoNotOptimize(bundle);
    }
    const double runs = double(state.iterations());
    state.counters["parse_ms"] = parseSeconds * 1000 / runs;
    state.counters["read_ms"] = readSeconds * 1000 / runs;
    // With 40 ms of parsing and 10 ms of reading this is 1.25: reading adds a quarter to the parse
    // time.
    state.counters["ratio"] = (parseSeconds + readSeconds) / parseSeconds;
}
BENCHMARK(interleaved)->Name("interleaved")->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A high-water mark for the whole process: it never falls when memory is freed, which is why two
// modes cannot share one process.
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

int reportPeakRss(std::string_view mode)
{
    if (mode != "parse" && mode != "read") {
        std::fprintf(stderr, "usage: bench_bundle_read [--peak-rss parse|read]\n");
        return 2;
    }
    // Built before the first peak is taken, so the memory for the text counts in "before" and not
    // as growth from parsing.
    const std::string& text = bundleText();
    const double before = peakMiB();
    const auto json = nlohmann::ordered_json::parse(text);
    int segments = 0;
    if (mode == "read") {
        // The parsed JSON is still alive here, so the peak of "read" covers the tree and the
        // bundle together.
        const auto bundle = vorlen::MeetingBundle::fromJson(json);
        segments = int(bundle.transcript ? bundle.transcript->segments.size() : 0);
        benchmark::DoNotOptimize(bundle);
    }
    benchmark::DoNotOptimize(json);
    const double peak = peakMiB();
    // The temporary strings behind both c_str() calls live until printf returns. The segment count
    // is left out when it is 0, as in "parse" mode.
    std::printf("peak RSS %-5s: %7.1f MiB (%.1f MiB before it, %.1f MiB of JSON text%s)\n",
                std::string(mode).c_str(), peak, before, double(text.size()) / (1024.0 * 1024.0),
                segments ? (", " + std::to_string(segments) + " segments read").c_str() : "");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--peak-rss")
        return reportPeakRss(argv[2]);

    // Each mode in a child forked while this process is still small, so one peak cannot hide another.
    for (const char* mode : {"parse", "read"}) {
        // Output still in the buffer would be copied into the child by fork and printed twice.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const int status = reportPeakRss(mode);
            std::fflush(stdout);
            // _exit skips exit handlers and static destructors inherited from the parent. It does
            // not flush stdio either, so the flush above is needed to keep the child's line.
            _exit(status);
        }
        int status = 0;
        // The order matters: waitpid runs only if fork succeeded, and the exit code is read only
        // if the child exited normally. A failure is reported and the benchmarks still run.
        if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "peak RSS of %s could not be measured\n", mode);
    }

    // Initialize takes the flags it knows out of argv, so whatever is left for the next check is
    // unknown and ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
