/*
 * Builds the segments and transcripts that the transcript tests feed to the view, and registers
 * the fonts they are drawn with. The transcript builder fills each segment through the segment
 * builder, from nothing but the index and a fixed list of texts. The same count therefore gives
 * the same content on each run, in a new object each time.
 */
#include "transcript_fixture.h"

#include "vorlen_client/resources/vorlen_fonts.h"

#include <QStringList>

namespace vorlen::test {

TranscriptSegment makeSegment(const QString& id, const QString& speakerId, const QString& label,
                              qint64 startMs, qint64 endMs, const QString& text)
{
    TranscriptSegment segment;
    segment.id = id;
    segment.speakerId = speakerId;
    segment.speakerLabel = label;
    segment.startMs = startMs;
    segment.endMs = endMs;
    segment.text = text;
    return segment;
}

std::shared_ptr<const Transcript> makeTranscript(int count)
{
    static const QStringList texts = {
        QStringLiteral("Okay."),
        QStringLiteral("Let us start with the budget for the next quarter."),
        QStringLiteral(
            "I went through the numbers yesterday and the travel line is well over what we planned, "
            "mostly because of the two customer visits in March that we moved forward."),
        QStringLiteral(
            "Right, and that is before the conference, which we have not booked yet. Can we take it "
            "from the training budget instead, or does that need another round with finance? I would "
            "rather not wait for the next review to decide it."),
    };
    auto transcript = std::make_shared<Transcript>();
    transcript->language = QStringLiteral("en");
    const QStringList speakers = {QStringLiteral("Speaker A"), QStringLiteral("Speaker B"),
                                  QStringLiteral("Speaker C")};
    transcript->speakers = speakers;
    transcript->segments.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The label doubles as the speaker id, so segments with the same name belong to the same
        // speaker.
        const QString& speaker = speakers.at(i % 3);
        // The factor 7 mixes the text lengths: with four texts, segments 0, 1, 2, 3 take texts 0,
        // 3, 2, 1, and segment 4 starts again at 0.
        transcript->segments.append(makeSegment(QStringLiteral("seg-%1").arg(i), speaker, speaker,
                                                qint64(i) * 1000, qint64(i) * 1000 + 900,
                                                texts.at((i * 7) % texts.size())));
    }
    transcript->durationMs = qint64(count) * 1000;
    return transcript;
}

void useVorlenFonts()
{
    // A function-local static is initialised on the first call only, so each test may call this.
    static const bool registered = registerVorlenFonts();
    (void)registered;
}

} // namespace vorlen::test
