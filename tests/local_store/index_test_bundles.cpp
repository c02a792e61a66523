/*
 * Builds meetings with predictable contents, and gives the local store tests a scratch folder and
 * a way to read file permissions. A segment's id and times follow from its line's position, and
 * its speaker from the text before the colon, so a test can work out by hand what a search hit
 * must hold. The folder object owns its directory: the constructor creates it and the destructor
 * deletes it with all its contents, so stores opened inside should be destroyed first.
 */
#include "index_test_bundles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace vorlen::test {

MeetingBundle bundleWithLines(const QString& id, const QString& name, const QStringList& lines,
                              qint64 updatedAt)
{
    MeetingBundle bundle;
    bundle.meeting.id = id;
    bundle.meeting.displayName = name;
    bundle.meeting.status = MeetingStatus::ready;
    bundle.meeting.updatedAt = updatedAt;
    Transcript transcript;
    int index = 0;
    for (const QString& line : lines) {
        // Without a colon this is -1, and then both left(-1) and mid(0) give the whole line, as
        // speaker and as text.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        TranscriptSegment segment;
        segment.id = QStringLiteral("seg_%1").arg(++index);
        segment.speakerId = line.left(colon);
        segment.speakerLabel = QStringLiteral("Speaker ") + segment.speakerId;
        segment.text = line.mid(colon + 1).trimmed();
        // The index was already raised for the id, so it counts from 1: the second line is seg_2,
        // from 20000 to 28000 ms.
        segment.startMs = index * 10000;
        segment.endMs = segment.startMs + 8000;
        if (!transcript.speakers.contains(segment.speakerId))
            transcript.speakers.append(segment.speakerId);
        transcript.segments.append(segment);
    }
    transcript.durationMs = (index + 1) * 10000;
    bundle.transcript = transcript;
    return bundle;
}

TempFolder::TempFolder()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vorlen-local-store-XXXXXX"));
    // Otherwise the local QTemporaryDir would delete the folder at the end of this constructor.
    // The destructor does it instead.
    dir.setAutoRemove(false);
    m_path = dir.path();
}

TempFolder::~TempFolder()
{
    QDir(m_path).removeRecursively();
}

QString TempFolder::file(const QString& name) const
{
    return QDir(m_path).filePath(name);
}

unsigned modeOf(const QString& path)
{
    struct stat info
    {};
    // A file that can't be examined gives 0, which differs from the 0600 and 0700 the tests
    // expect, so a missing file fails their checks.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type bits that st_mode also holds.
    return info.st_mode & 07777;
}

} // namespace vorlen::test
