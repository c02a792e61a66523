/*
 * Rates echo removal by comparing signal energy between tracks. The turns pick the spans; measure
 * adds up the energy of the spans for each kind of turn, then turns each pair of sums into one
 * decibel ratio. Loud or long turns therefore weigh more than quiet or short ones.
 */
#include "vorlen_echo/echo_figures.h"

#include "vorlen_media/wav_file_reader.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorlen {

namespace {

// A sum of squares, not a mean, so two results compare only over the same span. A span starting
// past the end of the file gives 0.
double energy(WavFileReader& reader, std::int64_t fromMs, std::int64_t toMs)
{
    const std::int64_t from = fromMs * reader.sampleRate() / 1000;
    const std::int64_t to = std::min(reader.frames(), toMs * reader.sampleRate() / 1000);
    if (to <= from)
        return 0;
    std::vector<float> samples(static_cast<size_t>(to - from));
    reader.seek(from);
    const std::int64_t got = reader.readMono(samples.data(), to - from);
    double sum = 0;
    for (std::int64_t i = 0; i < got; ++i)
        sum += static_cast<double>(samples[static_cast<size_t>(i)]) * samples[static_cast<size_t>(i)];
    return sum;
}

// The tiny term avoids a division by zero and the logarithm of zero: two zero sums give 0 dB, and
// 1 against 0.01 gives 20 dB.
double decibels(double numerator, double denominator)
{
    return 10.0 * std::log10((numerator + 1e-20) / (denominator + 1e-20));
}

} // namespace

std::vector<EchoTurn> EchoFigures::readTurns(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("Cannot read " + path);
    std::vector<EchoTurn> turns;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        EchoTurn turn;
        if (!(fields >> kind >> turn.startMs >> turn.endMs))
            continue;
        // Any word other than "far" or "near" counts as Both.
        turn.kind = kind == "far"    ? EchoTurn::Kind::Far
                    : kind == "near" ? EchoTurn::Kind::Near
                                     : EchoTurn::Kind::Both;
        turns.push_back(turn);
    }
    return turns;
}

EchoFigures EchoFigures::measure(const std::string& microphonePath, const std::string& cleanedPath,
                                 const std::string& nearPath, const std::vector<EchoTurn>& turns,
                                 std::int64_t fromMs, std::int64_t toMs)
{
    WavFileReader microphone(microphonePath);
    WavFileReader cleaned(cleanedPath);
    WavFileReader near(nearPath);
    double farIn = 0, farOut = 0, nearIn = 0, nearOut = 0, bothIn = 0, bothOut = 0;
    EchoFigures figures;
    for (size_t i = 0; i < turns.size(); ++i) {
        const EchoTurn& t = turns[i];
        // The limit toMs is only compared here; passed on to energy, its default INT64_MAX would
        // overflow when multiplied by the rate.
        if (t.startMs < fromMs || t.startMs >= toMs)
            continue;
        switch (t.kind) {
        case EchoTurn::Kind::Far: {
            // Needs the turns in time order: a far turn from 1000 to 2500 followed by one at 3200
            // is measured from 1000 to 3200. The last turn gets 800 ms of tail instead.
            const std::int64_t end = i + 1 < turns.size() ? turns[i + 1].startMs : t.endMs + 800;
            farIn += energy(microphone, t.startMs, end);
            farOut += energy(cleaned, t.startMs, end);
            ++figures.farTurns;
            break;
        }
        case EchoTurn::Kind::Near:
            nearIn += energy(near, t.startMs, t.endMs);
            nearOut += energy(cleaned, t.startMs, t.endMs);
            break;
        case EchoTurn::Kind::Both:
            bothIn += energy(near, t.startMs, t.endMs);
            bothOut += energy(cleaned, t.startMs, t.endMs);
            break;
        }
    }
    figures.erleDb = decibels(farIn, farOut);
    // Cleaned is on top here, unlike in erleDb: a negative value means near speech was lost.
    figures.nearChangeDb = decibels(nearOut, nearIn);
    figures.doubleTalkChangeDb = decibels(bothOut, bothIn);
    return figures;
}

} // namespace vorlen
