/*
 * Checks the export path from a meeting bundle to the finished file. Tables of cases cover file
 * names and the conversion of transcript segments to subtitle cues, and exact strings pin down the
 * SRT, WebVTT and Markdown output. The fixture tests at the end send one non-ASCII meeting through
 * rendering and writing into a temporary folder, then read the files back with the helpers from
 * export_read_back.h. Tests change their own copy of the bundle before its content is built,
 * because the writers work from that built content and not from the bundle.
 */
#include "export_bundles.h"
#include "export_read_back.h"
#include "qt_printers.h"
#include "vorlen_client/export/export_file.h"
#include "vorlen_client/export/export_format.h"
#include "vorlen_client/export/export_headings.h"
#include "vorlen_client/export/meeting_export_content.h"
#include "vorlen_client/export/subtitle_writers.h"
#include "vorlen_client/export/text_writers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

using test::exportBundle;
using ::testing::HasSubstr;
using ::testing::Not;

// --- file names ---

struct FileNameCase
{
    // Becomes the last part of the generated test's name, where gtest accepts letters, digits and
    // underscores but no spaces or hyphens.
    const char* name;
    QString title;
    QString expected;
};

// gtest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of dumping the struct's bytes.
void PrintTo(const FileNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class SafeFileNameTest : public ::testing::TestWithParam<FileNameCase>
{};

TEST_P(SafeFileNameTest, MakesAFileNameEveryFileSystemHolds)
{
    const FileNameCase& c = GetParam();
    const QString name = safeFileName(c.title, QStringLiteral(".md"), QStringLiteral("Untitled meeting"));
    EXPECT_EQ(name, c.expected);
    // The limit is in UTF-8 bytes, extension included, and not in characters: 126 times "å" plus
    // ".md" is 129 characters but 2 * 126 + 3 = 255 bytes.
    EXPECT_LE(name.toUtf8().size(), kMaxFileNameBytes);
    EXPECT_FALSE(name.contains(u'/'));
    EXPECT_FALSE(name.contains(QChar(0)));
}

// 600 bytes in UTF-8, well past the limit, although it has just 300 characters.
const QString kLongSwedish = QString(300, u'å');
// Lies outside the basic plane, so it takes two QChars in a QString and four bytes in UTF-8. A cut
// made between QChars could split it.
const QString kEmoji = QStringLiteral("\U0001F600");

// A refused character turns into one underscore, so "Q1/Q2" gives "Q1_Q2" and the length in
// characters stays the same. Line breaks and tabs become spaces instead. Dots and spaces are
// stripped from the ends even when mixed, as in "  notes. . ", and a title with nothing left after
// that, such as "..", takes the fallback name. In the last case 250 letters and ".md" use 253
// bytes, and the 2 that remain cannot hold a 4-byte emoji.
INSTANTIATE_TEST_SUITE_P(
    Titles, SafeFileNameTest,
    ::testing::Values(
        FileNameCase{"plain", QStringLiteral("Weekly sync"), QStringLiteral("Weekly sync.md")},
        FileNameCase{"slashes", QStringLiteral("2025/03/04 Q1/Q2 review"),
                     QStringLiteral("2025_03_04 Q1_Q2 review.md")},
        FileNameCase{"backslashes", QStringLiteral("a\\b\\c"), QStringLiteral("a_b_c.md")},
        FileNameCase{"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a_b.md")},
        FileNameCase{"control",
                     QStringLiteral("bell\x07"
                                    "here"),
                     QStringLiteral("bell_here.md")},
        FileNameCase{"lineBreaksAreSpaces", QStringLiteral("two\nlines\tand tab"),
                     QStringLiteral("two lines and tab.md")},
        FileNameCase{"windowsRefused", QStringLiteral("Q3: why? <draft> \"x\" | *"),
                     QStringLiteral("Q3_ why_ _draft_ _x_ _ _.md")},
        FileNameCase{"leadingDots", QStringLiteral("...hidden"), QStringLiteral("hidden.md")},
        FileNameCase{"trailingDotsAndSpaces", QStringLiteral("  notes. . "), QStringLiteral("notes.md")},
        FileNameCase{"onlyDots", QStringLiteral(".."), QStringLiteral("Untitled meeting.md")},
        FileNameCase{"empty", QString(), QStringLiteral("Untitled meeting.md")},
        FileNameCase{"blank", QStringLiteral(" \t "), QStringLiteral("Untitled meeting.md")},
        FileNameCase{"nonAscii", QStringLiteral("Möte med Åsa – café"),
                     QStringLiteral("Möte med Åsa – café.md")},
        // 2 bytes a character: 126 of them and ".md" make 255 bytes.
        FileNameCase{"overLong", kLongSwedish, QString(126, u'å') + QStringLiteral(".md")},
        // A 4-byte character that does not fit whole is left out, never cut in half.
        FileNameCase{"overLongKeepsCharactersWhole", QString(250, u'a') + kEmoji + kEmoji,
                     QString(250, u'a') + QStringLiteral(".md")}),
    [](const ::testing::TestParamInfo<FileNameCase>& info) { return std::string(info.param.name); });

// --- subtitle cues ---

struct CueCase
{
    const char* name;
    // In the order the transcript gives them, which need not be the order of time.
    QList<ExportSegment> segments;
    QList<SubtitleCue> expected;
};

void PrintTo(const CueCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubtitleCuesTest : public ::testing::TestWithParam<CueCase>
{};

// Takes narrow strings as UTF-8, which keeps the case tables below short. Times are in
// milliseconds, and an end at or before the start is allowed, since some cases need one.
ExportSegment seg(qint64 start, qint64 end, const char* speaker, const char* text)
{
    return {start, end, QString::fromUtf8(speaker), QString::fromUtf8(text)};
}

SubtitleCue cue(qint64 start, qint64 end, QList<SubtitleCue::Line> lines)
{
    return {start, end, std::move(lines)};
}

SubtitleCue::Line line(const char* speaker, const char* text)
{
    return {QString::fromUtf8(speaker), QString::fromUtf8(text)};
}

TEST_P(SubtitleCuesTest, CuesFollowOneAnotherWithoutOverlap)
{
    const CueCase& c = GetParam();
    const QList<SubtitleCue> cues = subtitleCues(c.segments);
    // Has to stop the test on a mismatch, because the loop indexes both lists with the same `i`.
    ASSERT_EQ(cues.size(), c.expected.size());
    for (qsizetype i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(cues[i].startMs, c.expected[i].startMs) << "cue " << i;
        EXPECT_EQ(cues[i].endMs, c.expected[i].endMs) << "cue " << i;
        EXPECT_EQ(cues[i].lines, c.expected[i].lines) << "cue " << i;
        // This and the next check hold for any input, whatever the case expects: a cue lasts at
        // least a millisecond, and it may start exactly where the one before ends, but not
        // earlier.
        EXPECT_LT(cues[i].startMs, cues[i].endMs);
        if (i > 0) {
            EXPECT_LE(cues[i - 1].endMs, cues[i].startMs);
        }
    }
}

// A cue gives way as soon as the next one starts: "long" runs from 0 to 5000 but ends at 3000, and
// it does not come back in the gap between 4000 and 4500. Segments with the same start merge into
// one cue that lasts until the later end, 2500 rather than 2000. A segment with no positive length
// gets 1000 ms, so 1000 becomes 1000 to 2000, but the next start still cuts it short: 5000 would
// run to 6000 and stops at 5400.
INSTANTIATE_TEST_SUITE_P(
    Segments, SubtitleCuesTest,
    ::testing::Values(
        CueCase{"exactMilliseconds",
                {seg(1, 1999, "Ada", "one"), seg(3723004, 3725999, "Bo", "two")},
                {cue(1, 1999, {line("Ada", "one")}), cue(3723004, 3725999, {line("Bo", "two")})}},
        CueCase{
            "overlapEndsAtTheNextStart",
            {seg(0, 5000, "Ada", "long"), seg(3000, 4000, "Bo", "interjects"), seg(4500, 6000, "Ada", "on")},
            {cue(0, 3000, {line("Ada", "long")}), cue(3000, 4000, {line("Bo", "interjects")}),
             cue(4500, 6000, {line("Ada", "on")})}},
        CueCase{
            "sameStartSharesACue",
            {seg(1000, 2000, "Ada", "yes"), seg(1000, 2500, "Bo", "no"), seg(3000, 3500, "Ada", "ok")},
            {cue(1000, 2500, {line("Ada", "yes"), line("Bo", "no")}), cue(3000, 3500, {line("Ada", "ok")})}},
        CueCase{"outOfOrderIsSorted",
                {seg(5000, 6000, "Bo", "second"), seg(1000, 2000, "Ada", "first")},
                {cue(1000, 2000, {line("Ada", "first")}), cue(5000, 6000, {line("Bo", "second")})}},
        CueCase{
            "emptyLengthLastsASecondOrToTheNext",
            {seg(1000, 1000, "Ada", "blip"), seg(5000, 4000, "Bo", "backwards"), seg(5400, 6000, "Ada", "x")},
            {cue(1000, 2000, {line("Ada", "blip")}), cue(5000, 5400, {line("Bo", "backwards")}),
             cue(5400, 6000, {line("Ada", "x")})}},
        CueCase{"blankTextIsLeftOut",
                {seg(0, 1000, "Ada", "  "), seg(1000, 2000, "Bo", "said\nthis")},
                {cue(1000, 2000, {line("Bo", "said this")})}},
        CueCase{
            "negativeStartIsZero", {seg(-500, 800, "Ada", "early")}, {cue(0, 800, {line("Ada", "early")})}}),
    [](const ::testing::TestParamInfo<CueCase>& info) { return std::string(info.param.name); });

// 3723004 ms is 1 h, 2 min, 3 s and 4 ms, written with a comma before the milliseconds. Arrows in
// the spoken text shrink to "->", whether typed "-->" or "--->", because "-->" is what marks a
// timing line in SRT. The second segment has no speaker, so its line carries no "name: " prefix.
TEST(SubtitleWritersTest, SrtNumbersCuesAndPrefixesSpeakers)
{
    const QString srt =
        meetingSrt({seg(3723004, 3725999, "Ada", "Hello --> there"), seg(3726000, 3727000, "", "x ---> y")});
    EXPECT_EQ(srt, QStringLiteral("1\n01:02:03,004 --> 01:02:05,999\nAda: Hello -> there\n\n"
                                  "2\n01:02:06,000 --> 01:02:07,000\nx -> y\n\n"));
}

// WebVTT has character escapes, so the text keeps its arrow as "--&gt;" instead of losing a dash
// as in SRT. The speaker's name is escaped as well; a bare ">" in "Ada <PM>" would close the voice
// tag too early.
TEST(SubtitleWritersTest, WebVttPutsSpeakersInVoiceSpansAndEscapesMarkup)
{
    const QString vtt = meetingWebVtt({seg(0, 1500, "Ada <PM>", "a < b & c --> d")});
    EXPECT_EQ(vtt, QStringLiteral("WEBVTT\n\n00:00:00.000 --> 00:00:01.500\n"
                                  "<v Ada &lt;PM&gt;>a &lt; b &amp; c --&gt; d\n\n"));
}

// --- content and the readable formats ---

TEST(MeetingMarkdownTest, HoldsFrontMatterSectionsAndEveryLineInOrder)
{
    // exportBundle also fills in a summary with its sections, which the expected order below
    // relies on. The line break inside the second segment is there to show that a transcript entry
    // stays on one line.
    const MeetingBundle bundle = exportBundle(QStringLiteral("Weekly sync"),
                                              {{"a", 5000, 9000, QStringLiteral("Morning all.")},
                                               {"b", 65000, 70000, QStringLiteral("Numbers\nare in.")}});
    const QString md = meetingMarkdown(meetingExportContent(bundle), ExportHeadings{});
    // Front matter counts only at the very top of a file, hence startsWith and not a search. The
    // duration is padded here as "01:02:03", while the readable list further down has "1:02:03".
    EXPECT_TRUE(md.startsWith(QStringLiteral("---\ntitle: \"Weekly sync\"\ndate: 2025-03-04T09:05:00+01:00\n"
                                             "duration: \"01:02:03\"\nlanguage: \"en\"\nid: \"m-1\"\n---\n")))
        << md.toStdString();
    const QStringList order = {
        QStringLiteral("\n# Weekly sync"),
        QStringLiteral("- **Date:** 2025-03-04 09:05"),
        QStringLiteral("- **Duration:** 1:02:03"),
        QStringLiteral("- **Participants:** Speaker a, Speaker b"),
        QStringLiteral("\n## Summary"),
        QStringLiteral("\nWe agreed on the plan."),
        QStringLiteral("\n### Key points\n\n- The plan is ready"),
        QStringLiteral("\n### Decisions\n\n- Ship on Friday"),
        QStringLiteral("\n### Action Items\n\n- Ada writes the notes"),
        QStringLiteral("\n### Follow-ups\n\n- Review: Look at the numbers (2025-03-11)"),
        QStringLiteral("\n## Transcript"),
        QStringLiteral("\n[00:05] Speaker a: Morning all."),
        QStringLiteral("\n[01:05] Speaker b: Numbers are in.\n")};
    qsizetype at = 0;
    // The search resumes after the end of the part just found, so a part that exists only earlier
    // in the text counts as missing. That checks presence and order in one pass.
    for (const QString& part : order) {
        const qsizetype found = md.indexOf(part, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << part.toStdString() << "\n" << md.toStdString();
        at = found + part.size();
    }
}

TEST(MeetingMarkdownTest, AMeetingWithoutSummarySaysSoAndListsNoSections)
{
    MeetingBundle bundle = exportBundle(QStringLiteral("Quiet"), {{"a", 0, 1000, QStringLiteral("Hi.")}});
    // The two removals build on each other: the first document lacks the summary alone, the second
    // lacks the transcript as well. Both headings stay, with a sentence in place of the content.
    bundle.summary.reset();
    const QString md = meetingMarkdown(meetingExportContent(bundle), ExportHeadings{});
    EXPECT_THAT(md.toStdString(), HasSubstr("## Summary\n\nNo summary yet.\n"));
    EXPECT_THAT(md.toStdString(), Not(HasSubstr("### Key points")));
    EXPECT_THAT(md.toStdString(), HasSubstr("[00:00] Speaker a: Hi."));

    bundle.transcript.reset();
    const QString bare = meetingMarkdown(meetingExportContent(bundle), ExportHeadings{});
    EXPECT_THAT(bare.toStdString(), HasSubstr("## Transcript\n\nNo transcript yet.\n"));
}

TEST(MeetingMarkdownTest, FourRenamedSpeakersAppearUnderTheirNewNames)
{
    MeetingBundle bundle =
        exportBundle(QStringLiteral("Four"), {{"a", 0, 1000, QStringLiteral("One.")},
                                              {"b", 1000, 2000, QStringLiteral("Two.")},
                                              {"c", 2000, 3000, QStringLiteral("Three.")},
                                              {"d", 3000, 4000, QStringLiteral("Four.")},
                                              {"a", 4000, 5000, QStringLiteral("Again.")}});
    // Speaker "a" is listed twice on purpose: the first entry wins, and the second name must not
    // turn up among the participants.
    bundle.transcript->speakerNames = {{QStringLiteral("a"), QStringLiteral("Ada")},
                                       {QStringLiteral("b"), QStringLiteral("Bo")},
                                       {QStringLiteral("c"), QStringLiteral("Cleo")},
                                       {QStringLiteral("d"), QStringLiteral("Dag")},
                                       {QStringLiteral("a"), QStringLiteral("ignored second name")}};
    const MeetingExportContent content = meetingExportContent(bundle);
    // Five segments give four participants, since "a" speaks twice and is listed once, at the
    // place of the first appearance.
    EXPECT_EQ(content.participants, (QStringList{QStringLiteral("Ada"), QStringLiteral("Bo"),
                                                 QStringLiteral("Cleo"), QStringLiteral("Dag")}));
    const std::string md = meetingMarkdown(content, ExportHeadings{}).toStdString();
    for (const char* expected : {"[00:00] Ada: One.", "[00:01] Bo: Two.", "[00:02] Cleo: Three.",
                                 "[00:03] Dag: Four.", "[00:04] Ada: Again."})
        EXPECT_THAT(md, HasSubstr(expected));
    EXPECT_THAT(md, Not(HasSubstr("Speaker a")));
    // The names are already resolved in content.segments, so the subtitle writers get them without
    // knowing about speakerNames.
    EXPECT_THAT(meetingSrt(content.segments).toStdString(), HasSubstr("Cleo: Three."));
    EXPECT_THAT(meetingWebVtt(content.segments).toStdString(), HasSubstr("<v Dag>Four."));
}

TEST(MeetingMarkdownTest, TheTranslatedChoiceWritesTheTranslationUnderTheSpeakersNames)
{
    MeetingBundle bundle =
        exportBundle(QStringLiteral("Sync"), {{"a", 0, 1000, QStringLiteral("Good morning.")}});
    bundle.transcript->speakerNames = {{QStringLiteral("a"), QStringLiteral("Ada")}};
    TranslatedTranscript translated;
    translated.locale = QStringLiteral("sv");
    // Copying the segments keeps speakers and times, so the rename to "Ada" applies to the
    // translation too and just the text differs.
    translated.segments = bundle.transcript->segments;
    translated.segments[0].text = QStringLiteral("God morgon.");
    bundle.translatedTranscript = translated;

    // Having a translation is not enough to export it: without the second argument the original
    // text is written.
    const std::string original =
        meetingMarkdown(meetingExportContent(bundle), ExportHeadings{}).toStdString();
    EXPECT_THAT(original, HasSubstr("Ada: Good morning."));
    const std::string md =
        meetingMarkdown(meetingExportContent(bundle, ExportTranscript::translated), ExportHeadings{})
            .toStdString();
    EXPECT_THAT(md, HasSubstr("[00:00] Ada: God morgon."));
    EXPECT_THAT(md, HasSubstr("- **Translated into:** sv"));
    EXPECT_THAT(md, Not(HasSubstr("Good morning.")));
}

TEST(MeetingMarkdownTest, FrontMatterQuotesWhatYamlWouldMisread)
{
    // Quotes and backslashes get a backslash in front, and a real line break becomes the two
    // characters "\n", so the value stays on one line of YAML.
    EXPECT_EQ(yamlQuoted(QStringLiteral("a \"b\" \\ c\nd")), QStringLiteral("\"a \\\"b\\\" \\\\ c\\nd\""));
    // Unquoted, "# Plan" would start a YAML comment and ": " would start a mapping. The Markdown
    // heading takes the title as it is, which gives "# # Plan".
    const MeetingBundle bundle = exportBundle(QStringLiteral("# Plan: \"Q3\""), {});
    const QString md = meetingMarkdown(meetingExportContent(bundle), ExportHeadings{});
    EXPECT_THAT(md.toStdString(), HasSubstr("title: \"# Plan: \\\"Q3\\\"\"\n"));
    EXPECT_THAT(md.toStdString(), HasSubstr("\n# # Plan: \"Q3\"\n"));
}

// Every format of a meeting with non-ASCII text and a title full of slashes, written through the
// file layer and read back.
class ExportFilesTest : public ::testing::Test
{
protected:
    // The file name comes from the title and the format's extension, so slashes in the title
    // cannot lead into subfolders. A second call with the same format writes to the same path
    // again.
    QString write(ExportFormat format)
    {
        const QString path = m_dir.filePath(safeFileName(
            exportTitle(m_bundle), QLatin1Char('.') + exportFormatExtension(format), QStringLiteral("x")));
        writeExportFile(path, renderMeetingExport(format, meetingExportContent(m_bundle), ExportHeadings{}));
        return path;
    }
    // Static so that its address fits the plain function pointers in the table of readers below. A
    // file that does not open fails the test and reads as empty.
    static QString read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll());
    }

    // gtest builds a new fixture for each test, so a test starts with an empty folder and an
    // unchanged bundle. The folder and its files are removed with the fixture.
    QTemporaryDir m_dir;
    MeetingBundle m_bundle =
        exportBundle(QStringLiteral("Åsa/Jörg//Ελένη: budget ½/½"),
                     {{"a", 1500, 4000, QStringLiteral("Smörgåsbord för alla, naïve café.")},
                      {"b", 4200, 9000, QStringLiteral("Καλημέρα — € 42 ✓")}});
};

TEST_F(ExportFilesTest, EveryFormatHoldsTheTitleAndTheTranscript)
{
    m_bundle.transcript->speakerNames = {{QStringLiteral("a"), QStringLiteral("Åsa")},
                                         {QStringLiteral("b"), QStringLiteral("Ελένη")}};
    const QString title = QStringLiteral("Åsa/Jörg//Ελένη: budget ½/½");
    const QString firstLine = QStringLiteral("Åsa: Smörgåsbord för alla, naïve café.");

    const QString md = write(ExportFormat::markdown);
    // Both slashes of "//" and the colon are replaced one for one, which leaves two underscores in
    // a row. The title inside the document keeps its slashes.
    EXPECT_EQ(QFileInfo(md).fileName(), QStringLiteral("Åsa_Jörg__Ελένη_ budget ½_½.md"));
    EXPECT_TRUE(read(md).contains(QStringLiteral("# ") + title));
    // The time stamp drops the fraction: 1500 ms shows as 00:01, and 4200 ms as 00:04 in the plain
    // text.
    EXPECT_TRUE(read(md).contains(QStringLiteral("[00:01] ") + firstLine));

    const QString text = read(write(ExportFormat::plainText));
    EXPECT_TRUE(text.startsWith(title + QLatin1Char('\n'))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[00:04] Ελένη: Καλημέρα — € 42 ✓")));

    QStringList errors;
    const QList<test::ParsedCue> srt = test::parseSrt(read(write(ExportFormat::srt)), errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u';').toStdString();
    ASSERT_EQ(srt.size(), 2);
    EXPECT_EQ(srt[0].startMs, 1500);
    EXPECT_EQ(srt[0].endMs, 4000);
    EXPECT_EQ(srt[1].lines, QStringList{QStringLiteral("Ελένη: Καλημέρα — € 42 ✓")});

    // The error list still holds whatever the SRT check added, so a message shown here may come
    // from there.
    const QList<test::ParsedCue> vtt = test::parseWebVtt(read(write(ExportFormat::webVtt)), errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u';').toStdString();
    ASSERT_EQ(vtt.size(), 2);
    EXPECT_EQ(vtt[1].startMs, 4200);
    EXPECT_EQ(vtt[1].endMs, 9000);
    // The reader leaves markup in place, so the voice tag is part of the line that comes back.
    EXPECT_EQ(vtt[0].lines, QStringList{QStringLiteral("<v Åsa>Smörgåsbord för alla, naïve café.")});

    QString mimetype;
    const QString odt = test::odtText(write(ExportFormat::odt), &mimetype);
    EXPECT_EQ(mimetype, QStringLiteral("application/vnd.oasis.opendocument.text"));
    EXPECT_TRUE(odt.contains(title)) << odt.toStdString();
    EXPECT_TRUE(odt.contains(firstLine)) << odt.toStdString();
    EXPECT_TRUE(odt.contains(QStringLiteral("Ship on Friday")));

    // pdftotext keeps the line breaks of the page layout. Folding whitespace into single spaces
    // lets a wrapped title or sentence match, and the PDF shows times without brackets.
    const QString pdf = test::pdfText(write(ExportFormat::pdf)).simplified();
    EXPECT_TRUE(pdf.contains(title)) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("00:01 ") + firstLine)) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Καλημέρα"))) << pdf.toStdString();
}

TEST_F(ExportFilesTest, AMeetingWithoutSummarySaysSoInEveryReadableFormat)
{
    m_bundle.summary.reset();
    const QString line = QStringLiteral("Speaker b: Καλημέρα — € 42 ✓");
    // Pairs a format with the function that gets text out of it. odtText needs the lambda because
    // its optional second parameter is part of its type, so its address would not fit the pointer.
    const std::pair<ExportFormat, QString (*)(const QString&)> formats[] = {
        {ExportFormat::markdown, &read},
        {ExportFormat::plainText, &read},
        {ExportFormat::odt, [](const QString& path) { return test::odtText(path); }},
        {ExportFormat::pdf, &test::pdfText}};
    for (const auto& [format, text] : formats) {
        // Adds the extension to failures inside the loop, which would otherwise not tell which
        // format they belong to.
        SCOPED_TRACE(exportFormatExtension(format).toStdString());
        const QString written = text(write(format)).simplified();
        EXPECT_TRUE(written.contains(QStringLiteral("No summary yet."))) << written.toStdString();
        EXPECT_TRUE(written.contains(line)) << written.toStdString();
        for (const char* gone : {"Key points", "Decisions", "Ship on Friday", "We agreed on the plan."})
            EXPECT_FALSE(written.contains(QString::fromLatin1(gone))) << gone;
    }
    // Subtitles hold the transcript alone, so a missing summary must leave both cues in place
    // without any notice among them.
    QStringList errors;
    EXPECT_EQ(test::parseSrt(read(write(ExportFormat::srt)), errors).size(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u';').toStdString();
}

TEST_F(ExportFilesTest, AFileThatCannotBeWrittenFailsWithTheReasonAndLeavesTheOldOne)
{
    const QString missing = m_dir.filePath(QStringLiteral("no/such/folder/notes.md"));
    // Missing parent folders are not created; the write throws instead.
    EXPECT_THROW(writeExportFile(missing, "x"), ExportFileError);
    EXPECT_FALSE(QFile::exists(missing));

    // The target is a directory: the save is refused and nothing beside it is left behind.
    const QString folder = m_dir.filePath(QStringLiteral("taken.md"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(writeExportFile(folder, "x"), ExportFileError);
    // The filter leaves out the directory "taken.md" itself, and listing hidden files as well
    // would reveal a leftover temporary file. The folder must hold no other files at this point,
    // so this check comes before "kept.md" is written.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    const QString existing = m_dir.filePath(QStringLiteral("kept.md"));
    writeExportFile(existing, "first");
    writeExportFile(existing, "second");
    EXPECT_EQ(read(existing), QStringLiteral("second"));
}

} // namespace
} // namespace vorlen
