// The local transcript index at the size of a large library, in a temporary folder:
// - Build: 1,000 one-hour bundles of about 9,000 words each (VORLEN_BENCH_BUNDLES sets another
//   count) go the way the app takes each fetched bundle: its JSON text read into the records,
//   the copy kept, its passages indexed. Reports the time, MB/s of bundle text, the size of the
//   index and of the kept copies on disk, and the phases apart.
// - Search/<kind>: the home screen's search over that index (a rare word said once, a common
//   word, a phrase, a prefix, a two-letter prefix), each run 200 times; p50 and p95 in ms.
// - Memory: how far the process's peak resident set grew over its start while the index was
//   built and searched.
//
// The words follow a Zipf law over a vocabulary of common words and 20,000 made-up ones, with a
// few stock sentences repeated across meetings, so that common words and phrases hit the way
// they do in real speech.

#include "process_usage.h"
#include "vorlen_client/services/local_store/local_bundle_store.h"
#include "vorlen_client/services/local_store/transcript_hit.h"
#include "vorlen_client/services/local_store/transcript_index.h"
#include "vorlen_models/meeting_bundle.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vorlen::LocalBundleStore;
using vorlen::MeetingBundle;
using vorlen::TranscriptIndex;

// A floor, not an exact count: makeBundleText adds whole segments until the total reaches it. The
// last segment can start at 8,999 words and add 26, so a transcript ends between 9,000 and 9,025
// words, before the rare word.
constexpr int kWordsPerBundle = 9000;
// Must agree with the durationMs of 3600000 written out in the JSON of makeBundleText, because the
// segments are spread over this value.
constexpr qint64 kMeetingMs = 60LL * 60 * 1000;
constexpr int kQueryRuns = 200;
// The syllable table cannot form this word, since no syllable starts with "o" to follow "qu". The
// Search/rare_word benchmark repeats it as a literal, so change both together.
constexpr std::string_view kRareWord = "quokkaplatz";

// Unset, non-numeric, zero and negative values all fall back to 1,000. buildLibrary and
// makeBundleText both ask for it, and the answer must stay the same during a run, or the rare word
// could be placed twice or not at all.
int bundleCount()
{
    const char* set = std::getenv("VORLEN_BENCH_BUNDLES");
    const int count = set ? std::atoi(set) : 0;
    return count > 0 ? count : 1000;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Holds words by rank next to the running sum of their weights. Both vectors have the same length,
// and entry i of one belongs to entry i of the other.
class Vocabulary
{
public:
    Vocabulary()
    {
        // The order sets the frequency: "the" at rank 0 weighs 1/2.7 = 0.370, "budget" at rank 48
        // only 1/50.7 = 0.020. The array size must match the list, since missing entries would
        // become empty words.
        static constexpr std::array<std::string_view, 72> common{
            "the",      "and",     "to",      "we",       "a",        "that",    "is",       "of",
            "it",       "i",       "you",     "so",       "in",       "this",    "yeah",     "for",
            "on",       "be",      "have",    "with",     "but",      "not",     "they",     "can",
            "do",       "just",    "what",    "if",       "are",      "think",   "at",       "was",
            "like",     "there",   "will",    "our",      "about",    "right",   "okay",     "know",
            "or",       "one",     "them",    "then",     "next",     "week",    "team",     "should",
            "budget",   "plan",    "customer", "release", "planning", "review", "numbers",  "design",
            "planned",  "plans",   "quarter", "hiring",   "launch",   "pricing", "planet",   "test",
            "café",     "naïve",   "müller",  "ångström", "decision", "project", "timeline", "feedback"};
        static constexpr std::array<std::string_view, 24> syllables{
            "ka", "lo", "mi", "ren", "tu", "sa", "vel", "dor", "fi", "ne", "bar", "qu",
            "zo", "li", "ma", "tor", "pe", "gan", "ri", "sel", "ho", "vin", "da", "mur"};
        for (const std::string_view word : common)
            m_words.emplace_back(word);
        // A fixed seed gives the same made-up words on each run with the same standard library,
        // which keeps figures comparable between runs.
        std::mt19937 random(7);
        std::uniform_int_distribution<std::size_t> syllable(0, syllables.size() - 1);
        std::uniform_int_distribution<int> length(2, 4);
        // Repeats are not filtered out. Two syllables allow only 24 × 24 = 576 spellings while
        // about a third of the words have that length, so there are fewer than 20,000 distinct
        // words and a repeated one is picked more often.
        while (m_words.size() < common.size() + 20000) {
            std::string word;
            for (int i = length(random); i > 0; --i)
                word += syllables[syllable(random)];
            m_words.push_back(std::move(word));
        }
        // Running sums instead of single weights let pick use a binary search. They begin 0.370,
        // 0.641, 0.853 and rise strictly, as the search needs.
        double total = 0;
        for (std::size_t rank = 0; rank < m_words.size(); ++rank) {
            total += 1.0 / (double(rank) + 2.7);
            m_cumulative.push_back(total);
        }
    }

    // Draws a point below the total weight and takes the first word whose running sum exceeds it:
    // a draw of 0.5 passes 0.370, stops at 0.641 and yields "and". "the" comes up about 4 times in
    // 100. The reference stays valid as long as the vocabulary does.
    const std::string& pick(std::mt19937& random) const
    {
        std::uniform_real_distribution<double> at(0, m_cumulative.back());
        const auto found = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), at(random));
        // Rounding can make the distribution return its upper bound, for which upper_bound finds
        // nothing; the minimum then picks the last word instead of reading past the end.
        return m_words[std::size_t(std::min<std::ptrdiff_t>(found - m_cumulative.begin(),
                                                            std::ptrdiff_t(m_words.size()) - 1))];
    }

private:
    std::vector<std::string> m_words;
    std::vector<double> m_cumulative;
};

const Vocabulary& vocabulary()
{
    static const Vocabulary words;
    return words;
}

// The phrase search depends on the first sentence, so rewording it changes that benchmark's hits.
// The sentences go into the JSON unescaped and must stay free of quotes and backslashes.
constexpr std::array<std::string_view, 6> kStockSentences{
    "we will review the budget next week", "can everyone see my screen",
    "let us move on to the next item",     "i will send the notes after the meeting",
    "the launch date stays as planned",    "does anyone have questions about pricing"};

// Appends `count` words and returns how many it wrote.
int appendWords(std::string& out, std::mt19937& random, int count)
{
    const Vocabulary& words = vocabulary();
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        // Nothing is escaped here either, so the vocabulary must hold no character that JSON would
        // need escaped.
        out += words.pick(random);
    }
    return count;
}

// Meeting `index` of the library: one hour, five speakers, segments of 4 to 26 words.
std::string makeBundleText(int index)
{
    // Seeding by index makes a meeting's random words independent of how many bundles are built;
    // only the place of the rare word depends on the count.
    std::mt19937 random(std::uint32_t(1000 + index));
    std::uniform_int_distribution<int> segmentWords(4, 26);
    std::uniform_int_distribution<int> stock(0, 19);
    const std::string id = "mtg_" + std::to_string(100000 + index);
    // Meetings start one day apart, as 86,400,000 ms is 24 hours.
    const qint64 start = 1700000000000LL + qint64(index) * 86400000LL;
    std::string out;
    out.reserve(256 << 10);
    out += R"({"meeting":{"id":")" + id + R"(","displayName":"Meeting )" + std::to_string(index) +
           R"(","folderId":null,"title":"Meeting )" + std::to_string(index) + R"(","start":)" +
           std::to_string(start) + R"(,"durationMs":3600000,"detectedLanguage":"en","language":"en",)"
           R"("status":"ready","categoryTopics":["Planning"],"calendarEventIds":[],"createdAt":)" +
           std::to_string(start) + R"(,"updatedAt":)" + std::to_string(start + 3600000) + "},";
    out += R"("transcript":{"segments":[)";
    // The segments' words first, to know how many there are and spread them over the hour.
    std::vector<std::string> texts;
    int words = 0;
    while (words < kWordsPerBundle) {
        std::string text;
        // One segment in twenty on average is a stock sentence. Which one follows from the words
        // written so far: after 8 words, 8 % 6 = 2 picks "let us move on to the next item".
        if (stock(random) == 0) {
            const std::string_view sentence = kStockSentences[std::size_t(words) % kStockSentences.size()];
            text += sentence;
            words += int(std::count(sentence.begin(), sentence.end(), ' ')) + 1;
        } else {
            words += appendWords(text, random, segmentWords(random));
        }
        texts.push_back(std::move(text));
    }
    // Exactly one bundle gets the rare word: number 500 of 1,000, or number 0 when there is only
    // one. The segment a third of the way in always exists, because the loop above adds at least
    // one.
    if (index == bundleCount() / 2)
        texts[texts.size() / 3] += " " + std::string(kRareWord);
    // With 600 segments each gets 6,000 ms. Segments have at least 4 words, so there are at most
    // 2,250 of them and the step is at least 1,600 ms; the 200 ms gap taken off below therefore
    // never puts an end before its start.
    const qint64 step = kMeetingMs / qint64(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Cycles through 1 to 5, so segment 7 belongs to S3. These ids must match the speakers and
        // speakerNames lists written after the segments.
        const int speaker = int(i % 5) + 1;
        out += i ? ",{" : "{";
        out += R"("id":"seg_)" + std::to_string(i) + R"(","speakerId":"S)" + std::to_string(speaker) +
               R"(","speakerLabel":"Speaker )" + std::to_string(speaker) + R"(","text":")" + texts[i] +
               R"(","startMs":)" + std::to_string(qint64(i) * step) + R"(,"endMs":)" +
               std::to_string(qint64(i) * step + step - 200) + R"(,"confidence":0.9})";
    }
    out += R"(],"speakers":["S1","S2","S3","S4","S5"],"language":"en","durationMs":3600000,)"
           R"("speakerNames":{"S1":"Anna","S2":"Björn","S3":"Carla","S4":"David","S5":"Eva"}},)";
    out += R"("summary":{"title":"Meeting )" + std::to_string(index) + R"(","overview":")";
    // The summary's 80 words and the 6 key points of 12 words come on top of kWordsPerBundle.
    appendWords(out, random, 80);
    out += R"(","keyPoints":[)";
    for (int i = 0; i < 6; ++i) {
        out += i ? ",\"" : "\"";
        appendWords(out, random, 12);
        out += '"';
    }
    out += R"(],"actionItems":["Send the budget draft","Book the design review"],"decisions":["Keep the date"],)"
           R"("topics":["Planning"],"participants":["Anna","Björn","Carla","David","Eva"],"followUps":[],)"
           R"("calendarEvents":[]},"hasMicrophone":true,"hasWebcam":false,"hasSystemAudio":false,"chat":[],)"
           R"("cues":[{"id":"cue_1","positionMs":600000,"kind":"note","text":"Follow up on the numbers",)"
           R"("createdAt":)" +
           std::to_string(start + 600000) + "}]}";
    return out;
}

// Adds SQLite's write-ahead log and shared-memory file to the main file, since fresh writes can
// still sit in the log while the database is open. A file that does not exist counts as 0.
qint64 fileBytes(const QString& folder, const QString& stem)
{
    qint64 bytes = 0;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        bytes += QFileInfo(QDir(folder).filePath(stem + suffix)).size();
    return bytes;
}

// The index every search runs over, built once (by Build, or before the first search when Build
// is filtered out).
struct Library
{
    // Declared first so that it is destroyed last: the index and the store close their files
    // before the folder is removed.
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/vorlen-bench-index-XXXXXX")};
    std::unique_ptr<TranscriptIndex> index;
    std::unique_ptr<LocalBundleStore> bundles;
    double startResidentMb = 0;

    Library()
    {
        vocabulary(); // the generator's own tables are no part of the figure
        startResidentMb = vorlen::bench::residentMegabytes();
        // Without this, a higher peak from before the baseline, such as from building the
        // vocabulary, would count as growth. Opening the two databases comes after it and is
        // included.
        vorlen::bench::resetPeakResident();
        index = std::make_unique<TranscriptIndex>(folder.filePath(QStringLiteral("transcripts.db")));
        bundles = std::make_unique<LocalBundleStore>(folder.filePath(QStringLiteral("bundles.db")));
    }
};

Library& library()
{
    static Library shared;
    return shared;
}

// The phase times are sums over all bundles, and seconds is their total, not the elapsed time, so
// generating the text is left out.
struct BuildFigures
{
    double seconds = 0;
    double parseSeconds = 0;
    double keepSeconds = 0;
    double indexSeconds = 0;
    double textBytes = 0;
};

// Fills the shared library without checking or setting built(); callers do both, so that the same
// bundles are not added a second time.
BuildFigures buildLibrary()
{
    Library& shared = library();
    BuildFigures figures;
    for (int i = 0, count = bundleCount(); i < count; ++i) {
        // Generated before the clock starts. The parser gets only a view of this string, so it
        // must stay alive during the parse.
        const std::string text = makeBundleText(i);
        const auto start = Clock::now();
        const MeetingBundle bundle = MeetingBundle::fromJsonBytes(QByteArrayView(text.data(), qsizetype(text.size())));
        const auto parsed = Clock::now();
        shared.bundles->keep(bundle);
        const auto kept = Clock::now();
        shared.index->indexBundle(bundle);
        const auto indexed = Clock::now();
        figures.parseSeconds += std::chrono::duration<double>(parsed - start).count();
        figures.keepSeconds += std::chrono::duration<double>(kept - parsed).count();
        figures.indexSeconds += std::chrono::duration<double>(indexed - kept).count();
        figures.textBytes += double(text.size());
    }
    figures.seconds = figures.parseSeconds + figures.keepSeconds + figures.indexSeconds;
    return figures;
}

// Returned by reference so that build and ensureBuilt can set the one flag they share.
bool& built()
{
    static bool done = false;
    return done;
}

// Drops the figures of the build. Callers run it before their benchmark loop, so a build needed
// here is not counted as search time.
void ensureBuilt()
{
    if (!built()) {
        buildLibrary();
        built() = true;
    }
}

void build(benchmark::State& state)
{
    for (auto _ : state) {
        // Reached when the benchmark is repeated, for instance with --benchmark_repetitions.
        // Building again would measure adding bundles to a library that already holds them.
        if (built()) {
            state.SkipWithError("the library is built once per run");
            return;
        }
        const BuildFigures figures = buildLibrary();
        built() = true;
        state.SetIterationTime(figures.seconds);
        const double megabytes = figures.textBytes / (1024.0 * 1024.0);
        const QString folder = library().folder.path();
        state.counters["bundles"] = bundleCount();
        state.counters["text_MB"] = megabytes;
        state.counters["MB_per_s"] = megabytes / figures.seconds;
        state.counters["parse_s"] = figures.parseSeconds;
        state.counters["keep_s"] = figures.keepSeconds;
        state.counters["index_s"] = figures.indexSeconds;
        state.counters["index_only_MB_per_s"] = megabytes / figures.indexSeconds;
        state.counters["index_disk_MB"] =
            double(fileBytes(folder, QStringLiteral("transcripts.db"))) / (1024.0 * 1024.0);
        state.counters["kept_disk_MB"] =
            double(fileBytes(folder, QStringLiteral("bundles.db"))) / (1024.0 * 1024.0);
        // Read before any search has run, so it covers building alone; Memory reports the same
        // difference at the end.
        state.counters["rss_growth_MB"] =
            vorlen::bench::peakResidentMegabytes() - library().startResidentMb;
    }
}
// One iteration is required, since a second would hit the guard above. Registering it before the
// searches matters too: a search that ran first would build the library and make Build fail.
BENCHMARK(build)->Name("Build")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void search(benchmark::State& state, const char* typed)
{
    ensureBuilt();
    const TranscriptIndex& index = *library().index;
    const QString text = QString::fromUtf8(typed);
    std::vector<double> runs;
    runs.reserve(std::size_t(state.max_iterations));
    qsizetype hits = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QList<vorlen::TranscriptHit> found = index.search(text);
        // Taken before the result list goes out of scope, so freeing the hits is not part of the
        // time.
        const double seconds = secondsSince(start);
        benchmark::DoNotOptimize(found.data());
        hits = found.size();
        runs.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(runs.begin(), runs.end());
    const auto percentile = [&runs](double p) {
        // Relies on the sorted runs. With 200 of them p50 reads index 100 and p95 index 190; the
        // minimum keeps a p of 1.0 on the last element.
        return runs[std::min(runs.size() - 1, std::size_t(p * double(runs.size())))] * 1000.0;
    };
    state.counters["hits"] = double(hits);
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
    state.counters["max_ms"] = runs.back() * 1000.0;
}
BENCHMARK_CAPTURE(search, rare_word, "quokkaplatz")
    ->Name("Search/rare_word")->Iterations(kQueryRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, common_word, "budget")
    ->Name("Search/common_word")->Iterations(kQueryRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, very_common_word, "the")
    ->Name("Search/very_common_word")->Iterations(kQueryRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
// The inner quotes are part of the typed text. The words stand in this order in the first stock
// sentence.
BENCHMARK_CAPTURE(search, phrase, "\"review the budget next week\"")
    ->Name("Search/phrase")->Iterations(kQueryRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
// The common words it can match are plan, planning, planned, plans and planet.
BENCHMARK_CAPTURE(search, prefix, "plan*")
    ->Name("Search/prefix")->Iterations(kQueryRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
// Eight common words start this way, "the" among them, and no made-up word does, as no syllable
// contains "th".
BENCHMARK_CAPTURE(search, short_prefix, "th*")
    ->Name("Search/short_prefix")->Iterations(kQueryRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, words_any_order, "week budget")
    ->Name("Search/words_any_order")->Iterations(kQueryRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

// Last: what building and searching cost the process's memory in all.
void memory(benchmark::State& state)
{
    // Keeps the figures meaningful when only this benchmark is selected; the peak then covers the
    // build without searches. Benchmarks run in the order they are registered, so one added after
    // it would be missing from the peak.
    ensureBuilt();
    // The loop only satisfies the framework; the result is in the counters, not in the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(library().index.get());
    state.counters["start_MB"] = library().startResidentMb;
    state.counters["peak_MB"] = vorlen::bench::peakResidentMegabytes();
    state.counters["rss_growth_MB"] = vorlen::bench::peakResidentMegabytes() - library().startResidentMb;
    state.counters["rss_now_MB"] = vorlen::bench::residentMegabytes();
}
BENCHMARK(memory)->Name("Memory")->Iterations(1);

} // namespace

BENCHMARK_MAIN();
