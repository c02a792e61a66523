#include "run_task.h"
#include "vorlen_client/services/recording/local_recording_retention.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

const QString kId = "0123abcd-0123-4567-89ab-0123456789ab";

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

INSTANTIATE_TEST_SUITE_P(
    Names, RecordingName,
    ::testing::Values(NameCase{"mic", kId + "-mic.wav", true}, NameCase{"system", kId + "-system.wav", true},
                      NameCase{"cam", kId + "-cam.mp4", true}, NameCase{"upper_case", kId + "-MIC.WAV", true},
                      NameCase{"webcam", kId + "-webcam.webm", true},
                      NameCase{"short_id", "0123abcd-0123-4567-89ab-0123-mic.wav", false},
                      NameCase{"other_suffix", kId + "-notes.txt", false},
                      NameCase{"microphone_anywhere", "take-microphone.bin", true},
                      NameCase{"microphone_case_sensitive", "take-MICROPHONE.bin", false},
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
    touch(secondEarlier, cutoff.addSecs(-1));
    touch(recent, cutoff.addSecs(3600));
    touch(oldOther, cutoff.addDays(-10));
    ASSERT_TRUE(QDir(dir.path()).mkdir("nested"));
    const QString nested = dir.filePath("nested/" + kId + "-mic.wav");
    touch(nested, cutoff.addDays(-10));
    const QString oldTarget = dir.filePath("target.bin");
    touch(oldTarget, cutoff.addDays(-10));
    ASSERT_TRUE(QFile::link(oldTarget, dir.filePath(kId + "-microphone.wav")));

    cleanupDirectory(dir.path(), cutoff);

    EXPECT_TRUE(QFileInfo::exists(atCutoff));
    EXPECT_FALSE(QFileInfo::exists(secondEarlier));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(oldOther));
    EXPECT_TRUE(QFileInfo::exists(nested));
    EXPECT_TRUE(QFileInfo(dir.filePath(kId + "-microphone.wav")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(oldTarget));
}

TEST(Retention, CleansTheTemporaryAndBackupFoldersAndCreatesTheBackupFolder)
{
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    touch(tmp.filePath(kId + "-mic.wav"), old);
    touch(tmp.filePath(kId + "-system.wav"), QDateTime::currentDateTime());

    test::runTask(cleanupExpiredLocalRecordings());
    const QString backup = tmp.filePath("vorlen-backup");
    EXPECT_TRUE(QFileInfo(backup).isDir());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(kId + "-mic.wav")));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(kId + "-system.wav")));

    touch(backup + "/" + kId + "-mic.wav", old);
    test::runTask(cleanupExpiredLocalRecordings());
    EXPECT_FALSE(QFileInfo::exists(backup + "/" + kId + "-mic.wav"));
    EXPECT_EQ(test::runTask(recordingBackupDirectory()), backup);
    qunsetenv("TMPDIR");
}

TEST(Retention, ADeletionFailureEndsTheRunWithAnError)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may delete from read-only folders";
    QTemporaryDir dir;
    touch(dir.filePath(kId + "-mic.wav"), QDateTime::currentDateTime().addDays(-3));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_THROW(cleanupDirectory(dir.path(), QDateTime::currentDateTime()), std::runtime_error);
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace vorlen
