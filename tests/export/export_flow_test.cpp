// Exports of real bundles from the reference server: the demo library in every format, and
// folder exports with bundle requests failing and a cancel.

#include "dev_server.h"
#include "export_read_back.h"
#include "qt_printers.h"
#include "run_task.h"
#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_client/export/export_file.h"
#include "vorlen_client/export/export_format.h"
#include "vorlen_client/export/export_headings.h"
#include "vorlen_client/export/export_outline.h"
#include "vorlen_client/export/meeting_export_content.h"
#include "vorlen_client/export/subtitle_writers.h"
#include "vorlen_client/export/ui/folder_export.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/meeting_bundle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlen {
namespace {

using nlohmann::json;
using test::DevServer;
using test::runTask;

// Returns a value, so it can't use ASSERT: a file that won't open is recorded as a failure and the
// caller goes on with empty text.
QString readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Ties the container to this test's server. Both fixtures call it in their constructor, so address
// and token are in place before a test body takes an API client from the container.
void signIn(ProviderContainer& container, const DevServer& server, const std::string& token)
{
    container.read(apiBaseUrlProvider).set(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    container.read(authTokenProvider).set(QString::fromStdString(token));
}

// --- the demo library, every format read back ---

std::string writePassword(const std::string& dir)
{
    // The temporary stream closes at the end of this statement, so the whole password is on disk
    // before the path is handed to the server.
    std::ofstream(dir + "/password") << "demo-password";
    return dir + "/password";
}

// Starts a server with the demo library and logs in to the demo account. The fixture is built anew
// for each test, so speakers renamed in one test do not show up in another.
class DemoExportTest : public ::testing::Test
{
protected:
    DemoExportTest()
        : m_dir(test::makeTempDir("vorlen-export-demo-")),
          m_server(true, m_dir,
                   {"--demo-account", "demo@vorlen.test", "--demo-password-file", writePassword(m_dir)})
    {
        const auto login = m_server.call("POST", "/v1/auth/login", "",
                                         json{{"email", "demo@vorlen.test"}, {"password", "demo-password"}});
        m_token = login.body.value("token", "");
        signIn(m_container, m_server, m_token);
    }

    // Has to stay ahead of m_server: members are built in the order they are declared, and the
    // server's arguments include the password file written into this folder.
    std::string m_dir;
    DevServer m_server;
    std::string m_token;
    ProviderContainer m_container;
    QTemporaryDir m_out;
};

// Compares cues read back from a file with the ones the writer was given. An ASSERT here leaves
// this function but not the test, so the caller still goes on to the next format.
void expectCuesMatch(const QList<test::ParsedCue>& parsed, const QList<SubtitleCue>& expected, bool voiceTags)
{
    ASSERT_EQ(parsed.size(), expected.size());
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        EXPECT_EQ(parsed[i].startMs, expected[i].startMs) << "cue " << i;
        EXPECT_EQ(parsed[i].endMs, expected[i].endMs) << "cue " << i;
        EXPECT_LT(parsed[i].startMs, parsed[i].endMs) << "cue " << i;
        if (i > 0) {
            // A cue may start at the very millisecond the one before it ends, but not earlier.
            EXPECT_LE(parsed[i - 1].endMs, parsed[i].startMs) << "cue " << i;
        }
        ASSERT_EQ(parsed[i].lines.size(), expected[i].lines.size()) << "cue " << i;
        // The number of lines is compared for the whole cue, the text for its first line, so an
        // expected cue needs at least one line.
        const SubtitleCue::Line& line = expected[i].lines.front();
        // For the speaker Ada and the text Hello this is "<v Ada>Hello" in WebVTT and "Ada: Hello"
        // in SRT.
        const QString text = voiceTags ? QStringLiteral("<v %1>%2").arg(line.speaker, line.text)
                                       : QStringLiteral("%1: %2").arg(line.speaker, line.text);
        // Demo texts hold no markup characters, so the escaped text is the text.
        EXPECT_EQ(parsed[i].lines.front(), text) << "cue " << i;
    }
}

// Fetches every ready demo meeting, renders it in each format to a real file and reads that file
// back with a reader for the format. The expected text comes from the same export content, so a
// mismatch points at the rendering, the file or the reader.
TEST_F(DemoExportTest, EveryDemoMeetingReadsBackFromEveryFormat)
{
    VorlenApiClient& api = apiClient(m_container);
    const QList<Meeting> meetings = runTask(api.listMeetings(false));
    int exported = 0;
    for (const Meeting& meeting : meetings) {
        // Meetings in other states are passed over; the count after the loop makes sure that
        // enough were left to test.
        if (meeting.status != MeetingStatus::ready)
            continue;
        SCOPED_TRACE(meeting.displayName.toStdString());
        const MeetingBundle bundle = runTask(api.getMeeting(meeting.id));
        const MeetingExportContent content = meetingExportContent(bundle);
        // The checks below take the first segment with front(), which must not be called on an
        // empty list.
        ASSERT_FALSE(content.segments.isEmpty());
        // A running number names the files, 1.md, 1.srt, 2.md and so on, so titles need no
        // cleaning and two meetings with one title do not overwrite each other.
        const QString stem = m_out.filePath(QString::number(++exported));
        // Returns the path and not the text, because ODT and PDF need their own extraction.
        auto write = [&](ExportFormat format) {
            const QString path = stem + QLatin1Char('.') + exportFormatExtension(format);
            writeExportFile(path, renderMeetingExport(format, content, ExportHeadings{}));
            return path;
        };

        const QString md = readFile(write(ExportFormat::markdown));
        EXPECT_TRUE(md.startsWith(QStringLiteral("---\ntitle: ")));
        // The newline in front ties the match to the start of a line, so an id or heading quoted
        // inside other text does not count.
        EXPECT_TRUE(md.contains(QStringLiteral("\nid: \"") + meeting.id + QStringLiteral("\"\n")));
        EXPECT_TRUE(md.contains(QStringLiteral("\n# ") + content.title + QLatin1Char('\n')));
        for (const char* section : {"\n## Summary\n", "\n## Transcript\n", "- **Duration:** "})
            EXPECT_TRUE(md.contains(QString::fromLatin1(section))) << section;
        // The heading is required only when there are points to list under it.
        if (content.hasSummary && !content.keyPoints.isEmpty()) {
            EXPECT_TRUE(md.contains(QStringLiteral("\n### Key points\n")));
        }
        // The search starts at the transcript heading and moves past each line it finds. Lines in
        // the wrong order fail, and two segments with the same line need two occurrences in the
        // file.
        qsizetype at = md.indexOf(QStringLiteral("\n## Transcript\n"));
        for (const ExportSegment& segment : content.segments) {
            const QString line = QLatin1Char('[') + exportStamp(segment.startMs) + QStringLiteral("] ") +
                                 segment.speaker + QStringLiteral(": ") + oneLine(segment.text) +
                                 QLatin1Char('\n');
            const qsizetype found = md.indexOf(line, at);
            ASSERT_GE(found, 0) << "missing or out of order: " << line.toStdString();
            at = found + line.size();
        }

        // Both subtitle formats are held against this one list, so their timing has to agree. How
        // segments are split into cues is not tested here, since the expected cues come from the
        // same function.
        const QList<SubtitleCue> cues = subtitleCues(content.segments);
        // Gathers the complaints of both parsers, so the check after them fails on a malformed
        // file even when its cues match.
        QStringList errors;
        expectCuesMatch(test::parseSrt(readFile(write(ExportFormat::srt)), errors), cues, false);
        expectCuesMatch(test::parseWebVtt(readFile(write(ExportFormat::webVtt)), errors), cues, true);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u';').toStdString();

        const QString firstLine =
            content.segments.front().speaker + QStringLiteral(": ") + oneLine(content.segments.front().text);
        const QString text = readFile(write(ExportFormat::plainText));
        EXPECT_TRUE(text.startsWith(content.title + QLatin1Char('\n')));
        EXPECT_TRUE(text.contains(firstLine));

        const QString odt = test::odtText(write(ExportFormat::odt));
        EXPECT_TRUE(odt.contains(content.title));
        EXPECT_TRUE(odt.contains(firstLine)) << odt.left(400).toStdString();

        // Page layout adds line breaks and runs of spaces. simplified() turns them into single
        // spaces, and the title gets the same treatment before it is looked up.
        const QString pdf = test::pdfText(write(ExportFormat::pdf)).simplified();
        EXPECT_TRUE(pdf.contains(content.title.simplified())) << pdf.left(400).toStdString();
        // A short line does not wrap, so pdftotext gives it back whole.
        EXPECT_TRUE(pdf.contains(content.segments.front().speaker + QStringLiteral(": ")))
            << pdf.left(400).toStdString();
        // Takes the first four words, sections 0 to 3: "we start with the plan" becomes "we start
        // with the". A long segment is not expected to come back whole.
        EXPECT_TRUE(pdf.contains(oneLine(content.segments.front().text).section(u' ', 0, 3)));
    }
    // Without this the test would pass on an empty library, as the loop would check nothing.
    EXPECT_GE(exported, 3);
}

// Four speakers renamed on the server: every format names them by their new names only.
TEST_F(DemoExportTest, FourRenamedSpeakersReachEveryFormatUnderTheirNewNames)
{
    VorlenApiClient& api = apiClient(m_container);
    QString id;
    // The ids are the server's, so the meeting is looked up by its display name; the check after
    // the loop stops the test when the demo library has no such meeting.
    for (const Meeting& meeting : runTask(api.listMeetings(false)))
        if (meeting.displayName == QStringLiteral("Release roadmap planning"))
            id = meeting.id;
    ASSERT_FALSE(id.isEmpty());
    // The new names hold letters outside ASCII, so a format that writes or declares the wrong
    // encoding fails as well.
    const std::pair<const char*, const char*> names[] = {{"speaker_1", "Åsa Ek"},
                                                         {"speaker_2", "Bo Öst"},
                                                         {"speaker_3", "Ciarán Ó Dálaigh"},
                                                         {"speaker_4", "Dana Krüger"}};
    for (const auto& [speakerId, name] : names) {
        const auto renamed = m_server.call("PATCH", "/v1/meetings/" + id.toStdString() + "/speakers", m_token,
                                           json{{"speakerId", speakerId}, {"displayName", name}});
        ASSERT_EQ(renamed.status, 200) << renamed.raw;
    }

    // Fetched after the renames, as a bundle taken earlier would still carry the old names.
    const MeetingExportContent content = meetingExportContent(runTask(api.getMeeting(id)));
    QStringList expected;
    for (const auto& [speakerId, name] : names)
        expected.append(QString::fromUtf8(name));
    // Lists compare in order, so the participants have to come as speaker_1 to speaker_4 and
    // without extra entries.
    EXPECT_EQ(content.participants, expected);
    QSet<QString> spoken;
    for (const ExportSegment& segment : content.segments)
        spoken.insert(segment.speaker);
    // Equal sets mean two things: no segment kept an old name, and each of the four speaks at
    // least once.
    EXPECT_EQ(spoken, QSet<QString>(expected.begin(), expected.end()));

    auto written = [&](ExportFormat format) {
        const QString path = m_out.filePath(QStringLiteral("renamed.") + exportFormatExtension(format));
        writeExportFile(path, renderMeetingExport(format, content, ExportHeadings{}));
        // ODT and PDF are containers whose text must be extracted first. A format added to
        // allExportFormats() lands in the default branch and is read as plain UTF-8, so a binary
        // one needs a case here.
        switch (format) {
        case ExportFormat::odt:
            return test::odtText(path);
        case ExportFormat::pdf:
            return test::pdfText(path);
        default:
            return readFile(path);
        }
    };
    const QRegularExpression oldNames(QStringLiteral("Speaker [1-4]|Anna Berg|Björn Lind|Chen Wei"));
    for (ExportFormat format : allExportFormats()) {
        SCOPED_TRACE(exportFormatExtension(format).toStdString());
        const QString text = written(format);
        for (const QString& name : expected)
            EXPECT_TRUE(text.contains(name)) << name.toStdString();
        // The server's summary is its own prose; the transcript is where the names are ours.
        const QString transcript =
            text.mid(text.lastIndexOf(QStringLiteral("Transcript"), -1, Qt::CaseInsensitive));
        EXPECT_FALSE(transcript.contains(oldNames)) << transcript.left(600).toStdString();
    }
    // Containing the name is not enough for subtitles: it has to stand where the format puts the
    // speaker, in the voice tag or at the start of a line.
    EXPECT_TRUE(written(ExportFormat::webVtt).contains(QStringLiteral("<v Dana Krüger>")));
    EXPECT_TRUE(written(ExportFormat::srt).contains(QStringLiteral("\nDana Krüger: ")));
}

// --- folder exports ---

class FolderExportTest : public ::testing::Test
{
protected:
    // Each test gets a new account on its own server, so the folders and meetings it finds are the
    // ones it made.
    FolderExportTest()
    {
        m_token = m_server.signUp("folders@example.test");
        signIn(m_container, m_server, m_token);
    }

    std::string folder(const std::string& name, const std::string& parent = {})
    {
        json body{{"name", name}};
        // The key is left out for a folder at the top level and is not sent as an empty string.
        if (!parent.empty())
            body["parentId"] = parent;
        const auto created = m_server.call("POST", "/v1/folders", m_token, body);
        EXPECT_EQ(created.status, 201) << created.raw;
        return created.body.value("id", "");
    }
    // Creates a meeting and, unless told otherwise, marks it ready through the server's test
    // route, with no audio uploaded. With ready set to false it stays unfinished, which an export
    // has to pass over.
    std::string meeting(const std::string& name, const std::string& folderId, bool ready = true)
    {
        const auto created = m_server.call("POST", "/v1/meetings", m_token,
                                           json{{"displayName", name},
                                                {"folderId", folderId},
                                                {"includeCamera", false},
                                                {"includeSystemAudio", false}});
        EXPECT_EQ(created.status, 201) << created.raw;
        const std::string id = created.body.value("id", "");
        if (ready) {
            EXPECT_EQ(
                m_server.call("POST", "/__test/process/" + id + "/complete", "", json{{"status", "ready"}})
                    .status,
                200);
        }
        return id;
    }
    // Makes the server answer 503 to requests for this meeting's bundle. The path is anchored at
    // both ends, so the meeting list and the other meetings still work. It must be called before
    // the export runs.
    void failBundle(const std::string& meetingId)
    {
        EXPECT_EQ(m_server
                      .call("POST", "/__test/faults", "",
                            json{{"method", "GET"},
                                 {"path", "^/v1/meetings/" + meetingId + "$"},
                                 {"status", 503},
                                 {"count", -1}})
                      .status,
                  201);
    }
    // Counts the bundle requests in the server's log. The pattern wants exactly one path part
    // after /v1/meetings/, so /v1/meetings/abc counts while the list at /v1/meetings and
    // /v1/meetings/abc/process do not.
    int bundleRequests()
    {
        int count = 0;
        const json log = m_server.call("GET", "/__test/requests").body;
        for (const auto& request : log["requests"])
            if (request.value("method", "") == "GET" &&
                QString::fromStdString(request.value("path", ""))
                    .contains(QRegularExpression(QStringLiteral("^/v1/meetings/[^/?]+$"))))
                ++count;
        return count;
    }
    // Paths are relative to the output folder and sorted, because a directory iterator promises no
    // order. An exact comparison with this list also catches files that should not be there.
    QStringList writtenFiles() const
    {
        QStringList files;
        QDirIterator it(m_out.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(m_out.path()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    DevServer m_server;
    std::string m_token;
    ProviderContainer m_container;
    QTemporaryDir m_out;
};

TEST_F(FolderExportTest, WritesTheTreeMirroredAndListsTheMeetingsThatFailedToFetch)
{
    const std::string top = folder("Projects");
    // The slash belongs to the name and must not open another directory level; the files are
    // expected under "Q1_Q2 plans".
    const std::string child = folder("Q1/Q2 plans", top);
    const std::string grandchild = folder("Deep", child);
    const std::string elsewhere = folder("Elsewhere");
    meeting("Kickoff", top);
    meeting("Kickoff", top); // the same name twice in one directory
    const std::string broken = meeting("Budget", child);
    meeting("Roadmap", child);
    // Not ready, so it is neither counted, requested nor reported as a failure.
    meeting("Still processing", child, false);
    const std::string brokenDeep = meeting("Retro", grandchild);
    meeting("Notes", grandchild);
    meeting("Not in the folder", elsewhere);
    failBundle(broken);
    failBundle(brokenDeep);

    FolderExport exporter(m_container, QString::fromStdString(top), m_out.path());
    QList<std::pair<int, int>> progress;
    QObject::connect(&exporter, &FolderExport::progressed, [&progress](int done, int total) {
        progress.append({done, total});
    });
    const FolderExportResult result = runTask(exporter.run());

    // Two Kickoffs, Budget, Roadmap, Retro and Notes make 6. The unfinished meeting and the one in
    // the other folder are left out, and the two failed fetches leave 4 files.
    EXPECT_EQ(result.total, 6);
    EXPECT_EQ(result.written, 4);
    EXPECT_FALSE(result.cancelled);
    // Must hold before the entries 0 and 1 are read below.
    ASSERT_EQ(result.failures.size(), 2);
    QStringList failed{result.failures[0].title, result.failures[1].title};
    // Sorted, so the test does not depend on the order in which the tree is walked.
    failed.sort();
    EXPECT_EQ(failed, (QStringList{QStringLiteral("Budget"), QStringLiteral("Retro")}));
    EXPECT_FALSE(result.failures[0].reason.isEmpty());

    // The chosen folder gets no directory of its own: its meetings lie directly in the output
    // folder and its subfolders below. The second Kickoff gets a number instead of replacing the
    // first.
    EXPECT_EQ(writtenFiles(), (QStringList{QStringLiteral("Kickoff (2).md"), QStringLiteral("Kickoff.md"),
                                           QStringLiteral("Q1_Q2 plans/Deep/Notes.md"),
                                           QStringLiteral("Q1_Q2 plans/Roadmap.md")}));
    const QString notes = readFile(m_out.filePath(QStringLiteral("Q1_Q2 plans/Deep/Notes.md")));
    EXPECT_TRUE(notes.contains(QStringLiteral("\n# Notes\n")));
    // The bracket opens the stamp of a first segment, so the transcript is there and not just its
    // heading.
    EXPECT_TRUE(notes.contains(QStringLiteral("\n## Transcript\n\n[")));

    // Listing first, then one step per meeting, in order.
    ASSERT_FALSE(progress.isEmpty());
    // While the meetings are being listed their number is not known yet, which is reported as -1.
    EXPECT_EQ(progress.front(), std::make_pair(0, -1));
    // A failed meeting counts as a step too, so the progress reaches 6 of 6 although 4 files were
    // written.
    EXPECT_EQ(progress.back(), std::make_pair(6, 6));
    // One bundle request per ready meeting, no more.
    EXPECT_EQ(bundleRequests(), 6);
}

TEST_F(FolderExportTest, CancelStopsBeforeTheNextBundleAndKeepsWhatWasWritten)
{
    const std::string top = folder("Team");
    for (const char* name : {"One", "Two", "Three", "Four"})
        meeting(name, top);
    // Empties the request log, so the count at the end covers the export alone.
    ASSERT_EQ(m_server.call("DELETE", "/__test/requests").status, 200);

    FolderExport exporter(m_container, QString::fromStdString(top), m_out.path());
    // Cancels from inside the progress signal, right after the first meeting is done. The run then
    // has to notice it before it asks for the second bundle, with no timing involved.
    QObject::connect(&exporter, &FolderExport::progressed, [&exporter](int done, int) {
        if (done == 1)
            exporter.cancel();
    });
    const FolderExportResult result = runTask(exporter.run());

    EXPECT_TRUE(result.cancelled);
    // The total remains the number of meetings found, also after a cancel. The three that were not
    // reached are not listed as failures.
    EXPECT_EQ(result.total, 4);
    EXPECT_EQ(result.written, 1);
    EXPECT_TRUE(result.failures.isEmpty());
    EXPECT_EQ(writtenFiles().size(), 1);
    EXPECT_EQ(bundleRequests(), 1);
}

TEST_F(FolderExportTest, AnEmptyFolderWritesNothing)
{
    const std::string top = folder("Empty");
    // The folder does hold a meeting, but an unfinished one, so there is nothing to export. That
    // has to end as a normal result with a total of 0 and not as an error.
    meeting("Processing", top, false);
    FolderExport exporter(m_container, QString::fromStdString(top), m_out.path());
    const FolderExportResult result = runTask(exporter.run());
    EXPECT_EQ(result.total, 0);
    EXPECT_EQ(result.written, 0);
    EXPECT_TRUE(writtenFiles().isEmpty());
}

} // namespace
} // namespace vorlen
