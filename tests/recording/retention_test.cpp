/*
 * Checks which files the clean-up of old local recordings deletes and which it leaves, using real
 * files in temporary folders. touch() gives each file a chosen modification time, a clean-up runs,
 * and the tests then look at what is still on disk. For a file to go, its name must fit the
 * recording pattern, and it must lie directly in the folder, belong to this user and be older than
 * the cutoff. Deletions that fail come back as a list, so an empty list stands for a run without
 * failures.
 */
#include "run_task.h"
#include "vorlen_client/services/recording/local_recording_retention.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vorlen {
namespace {

const QString kId = "0123abcd-0123-4567-89ab-0123456789ab";

// A failed ASSERT leaves only this helper: the calling test is marked as failed but goes on with
// its next line.
void touch(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    file.flush(); // a later flush would move the time again
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

struct NameCase
{
    const char* name;
    QString baseName;
    bool candidate;
};

class RecordingName : public ::testing::TestWithParam<NameCase>
{};

TEST_P(RecordingName, MatchesThePattern)
{
    EXPECT_EQ(isLocalRecordingName(GetParam().baseName), GetParam().candidate);
}

// The id must be complete: "short_id" has 4 digits in its last group instead of 12 and is refused.
// Upper and lower case are equal, and a take number after the kind must be digits, so "-mic-2"
// fits and "-mic-x" does not.
INSTANTIATE_TEST_SUITE_P(
    Names, RecordingName,
    ::testing::Values(NameCase{"mic", kId + "-mic.wav", true}, NameCase{"system", kId + "-system.wav", true},
                      NameCase{"cam", kId + "-cam.mp4", true}, NameCase{"upper_case", kId + "-MIC.WAV", true},
                      NameCase{"webcam", kId + "-webcam.webm", true},
                      NameCase{"short_id", "0123abcd-0123-4567-89ab-0123-mic.wav", false},
                      NameCase{"other_suffix", kId + "-notes.txt", false},
                      NameCase{"microphone_kind", kId + "-microphone.wav", true},
                      NameCase{"second_take", kId + "-mic-2.wav", true},
                      NameCase{"later_take", kId + "-system-117.wav", true},
                      NameCase{"take_not_a_number", kId + "-mic-x.wav", false},
                      NameCase{"other_programs_microphone", "take-microphone.bin", false},
                      NameCase{"other_programs_microphone_wav", "pulse-microphone.wav", false},
                      NameCase{"unrelated", "report.wav", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Retention, DeletesOnlyExpiredRecordingFilesDirectlyInTheFolder)
{
    QTemporaryDir dir;
    // A fixed, whole second: file systems with coarse times keep it exactly, and no clock is read.
    const QDateTime cutoff = QDateTime::fromSecsSinceEpoch(1'772'550'420);
    const QString atCutoff = dir.filePath(kId + "-mic.wav");
    const QString secondEarlier = dir.filePath(kId + "-system.wav");
    const QString recent = dir.filePath(kId + "-cam.mp4");
    const QString oldOther = dir.filePath("notes.txt");
    touch(atCutoff, cutoff);
    // The comparison is strict: a file changed exactly at the cutoff stays, and one a single
    // second older goes.
    touch(secondEarlier, cutoff.addSecs(-1));
    touch(recent, cutoff.addSecs(3600));
    touch(oldOther, cutoff.addDays(-10));
    ASSERT_TRUE(QDir(dir.path()).mkdir("nested"));
    const QString nested = dir.filePath("nested/" + kId + "-mic.wav");
    touch(nested, cutoff.addDays(-10));
    const QString oldTarget = dir.filePath("target.bin");
    touch(oldTarget, cutoff.addDays(-10));
    // The link's name fits the pattern and its target is ten days past the cutoff, so neither name
    // nor age protects it. It has to stay because it is a link.
    ASSERT_TRUE(QFile::link(oldTarget, dir.filePath(kId + "-microphone.wav")));

    cleanupDirectory(dir.path(), cutoff);

    EXPECT_TRUE(QFileInfo::exists(atCutoff));
    EXPECT_FALSE(QFileInfo::exists(secondEarlier));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(oldOther));
    EXPECT_TRUE(QFileInfo::exists(nested));
    // exists() would follow the link, so the link itself is asked for here and its target in the
    // next check.
    EXPECT_TRUE(QFileInfo(dir.filePath(kId + "-microphone.wav")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(oldTarget));
}

TEST(Retention, CleansTheTemporaryAndBackupFoldersAndCreatesTheBackupFolder)
{
    QTemporaryDir tmp;
    // The variable holds for the whole process, so it is unset at the end. It keeps the clean-up
    // inside the test's own folder, away from real recordings.
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    touch(tmp.filePath(kId + "-mic.wav"), old);
    touch(tmp.filePath(kId + "-system.wav"), QDateTime::currentDateTime());

    EXPECT_TRUE(test::runTask(cleanupExpiredLocalRecordings()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(kId + "-mic.wav")));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(kId + "-system.wav")));

    const QString backup = test::runTask(recordingBackupDirectory());
    const QString privateFolder = tmp.filePath(QString("vorlen-%1").arg(geteuid()));
    EXPECT_EQ(backup, privateFolder + "/backup");
    EXPECT_TRUE(QFileInfo(backup).isDir());
    // In Qt's permission bits 0x0070 stands for the group and 0x0007 for others, so zero means
    // that neither has any access.
    EXPECT_EQ(QFile::permissions(backup) & 0x0077, 0);
    touch(backup + "/" + kId + "-mic.wav", old);
    // The clean-up does not descend into subfolders, so the private folder and its backup folder
    // each have to be visited by name. One old file in each shows that both are.
    touch(privateFolder + "/" + kId + "-system-2.wav", old);
    touch(privateFolder + "/" + kId + "-mic.wav", QDateTime::currentDateTime());
    EXPECT_TRUE(test::runTask(cleanupExpiredLocalRecordings()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(backup + "/" + kId + "-mic.wav"));
    EXPECT_FALSE(QFileInfo::exists(privateFolder + "/" + kId + "-system-2.wav"));
    EXPECT_TRUE(QFileInfo::exists(privateFolder + "/" + kId + "-mic.wav"));
    qunsetenv("TMPDIR");
}

TEST(Retention, FilesOfOtherUsersAreSkippedAndTheRunGoesOn)
{
    QTemporaryDir dir;
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    // Listing order is undefined, so ours are on both sides of the foreign file whatever it is.
    const QString foreign = dir.filePath(kId + "-mic.wav");
    touch(foreign, old);
    // Any id but our own will do: 65534 normally, 65533 if the test itself runs as 65534. Handing
    // a file over needs privileges, hence the skip when lchown() fails.
    const uid_t other = geteuid() == 65534 ? 65533 : 65534;
    if (lchown(QFile::encodeName(foreign).constData(), other, other) != 0)
        GTEST_SKIP() << "this user cannot hand a file to another user";
    const QString oursA = dir.filePath(kId + "-system.wav");
    const QString oursB = dir.filePath(kId + "-cam.mp4");
    touch(oursA, old);
    touch(oursB, old);
    // A file of another user is passed over, not counted as a failure, so the list stays empty.
    EXPECT_TRUE(cleanupDirectory(dir.path(), QDateTime::currentDateTime()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_FALSE(QFileInfo::exists(oursA));
    EXPECT_FALSE(QFileInfo::exists(oursB));
}

TEST(Retention, ADeletionFailureIsReturnedAndDoesNotEndTheRun)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may delete from read-only folders";
    QTemporaryDir dir;
    touch(dir.filePath(kId + "-mic.wav"), QDateTime::currentDateTime().addDays(-3));
    touch(dir.filePath(kId + "-system.wav"), QDateTime::currentDateTime().addDays(-3));
    // Deleting needs write permission on the folder, not on the file, so both deletions fail
    // although both files are ours.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QStringList failures = cleanupDirectory(dir.path(), QDateTime::currentDateTime());
    EXPECT_EQ(failures.size(), 2);
    // Without write permission the temporary folder could not remove its own contents when the
    // test ends.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace vorlen
