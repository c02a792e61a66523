/*
 * Checks where recordings live on disk and who may reach them: the per-user folder under TMPDIR,
 * new files and takes in it, uploads from it, and the kept folder under XDG_DATA_HOME. The fixture
 * points TMPDIR at a fresh directory for each test. Cases about another user need the right to
 * change a file's owner and are skipped where lchown fails. Environment variables and the umask
 * belong to the whole process, so they are changed only while a test needs them.
 */
#include "run_task.h"
#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/prepared_upload.h"
#include "vorlen_client/services/recording/recording_upload_preparation.h"
#include "vorlen_media/private_recording_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vorlen {
namespace {

// lstat reads the entry itself, so a link is not followed. The mask keeps setuid, setgid and
// sticky too, so a stray one would fail a comparison with 0700.
mode_t modeOf(const QString& path)
{
    struct stat info
    {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Hands the path to another user; false where this process may not (then the case is skipped).
bool giveAway(const QString& path)
{
    // The new owner must differ from the caller, or nothing would change: a process running as
    // 65534 gives to 65533.
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    return ::lchown(QFile::encodeName(path).constData(), other, other) == 0;
}

// ASSERT_TRUE returns from the function it stands in, which must be void; a failed open ends this
// helper, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The temporary directory is pointed at a fresh folder for each case.
class PrivateFolderTest : public ::testing::Test
{
protected:
    // Members are built before this body, so tmp already has its path. A QTemporaryDir made later
    // in a test body lands inside tmp.
    PrivateFolderTest() { qputenv("TMPDIR", tmp.path().toLocal8Bit()); }
    ~PrivateFolderTest() override { qunsetenv("TMPDIR"); }

    QString expectedFolder() const { return tmp.filePath(QString("vorlen-%1").arg(::geteuid())); }

    QTemporaryDir tmp;
};

TEST_F(PrivateFolderTest, IsCreatedPerUserWithOwnerOnlyAccessAndTightenedWhenOurs)
{
    // With an empty umask the system removes no permission bits, so 0700 must come from the code
    // under test and not from the user's settings.
    const mode_t previousMask = ::umask(0);
    const QString folder = privateRecordingsFolder();
    ::umask(previousMask);
    EXPECT_EQ(folder, expectedFolder());
    EXPECT_EQ(modeOf(folder), 0700u);

    // Opens the folder to others; the next call must accept it as its own and set 0700 again.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(privateRecordingsFolder(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST_F(PrivateFolderTest, ALinkOrAFolderOfAnotherUserIsRefusedAndNothingIsWritten)
{
    QTemporaryDir elsewhere;
    // The link carries the very name the code wants and leads to a folder this user owns, so only
    // being a link can cause the refusal.
    ASSERT_TRUE(QFile::link(elsewhere.path(), expectedFolder()));
    try {
        privateRecordingsFolder();
        FAIL() << "a link was used";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("is a link"), std::string::npos) << error.what();
    }
    EXPECT_THROW(test::runTask(recordingBackupDirectory()), std::system_error);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    ASSERT_TRUE(QFile::remove(expectedFolder()));

    ASSERT_TRUE(QDir().mkdir(expectedFolder()));
    // This time the entry is a real folder with the right name; only its owner is wrong.
    if (!giveAway(expectedFolder()))
        GTEST_SKIP() << "this user cannot hand a folder to another user";
    try {
        privateRecordingsFolder();
        FAIL() << "another user's folder was used";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("belongs to another user"), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(test::runTask(recordingBackupDirectory()), std::system_error);
    EXPECT_TRUE(QDir(expectedFolder()).isEmpty());
}

TEST_F(PrivateFolderTest, FilesAreCreatedNewWithOwnerOnlyAccessAndTakesGetTheNextName)
{
    const QString folder = privateRecordingsFolder();
    const QString path = QDir(folder).filePath("0123abcd-0123-4567-89ab-0123456789ab-mic.wav");
    const mode_t previousMask = ::umask(0);
    const int fd = createPrivateFile(path);
    ::umask(previousMask);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_THROW(createPrivateFile(path), std::system_error);

    // The plain name is taken, so takes count from 2; that file stays on disk, so the next call
    // moves on to 3.
    for (const char* expected : {"-mic-2.wav", "-mic-3.wav"}) {
        const CreatedFile take = createPrivateTakeFile(path);
        ::close(take.fd);
        EXPECT_EQ(take.path,
                  QDir(folder).filePath(QString("0123abcd-0123-4567-89ab-0123456789ab") + expected));
        // Retention still knows the per-take names as ours.
        EXPECT_TRUE(isLocalRecordingName(QFileInfo(take.path).fileName()));
    }
}

TEST_F(PrivateFolderTest, UploadsAndKeepingRefuseLinksAndFilesOfAnotherUser)
{
    const QString folder = privateRecordingsFolder();
    const QString own = QDir(folder).filePath("own-mic.wav");
    writeFile(own, "RIFF");
    const QString link = QDir(folder).filePath("link-mic.wav");
    ASSERT_TRUE(QFile::link(own, link));

    // The plain file passes, which shows that the refusals below come from the link and not from
    // the content or folder.
    EXPECT_EQ(test::runTask(prepareMicrophoneUpload(own)).filePath, own);
    EXPECT_THROW(test::runTask(prepareMicrophoneUpload(link)), std::system_error);
    EXPECT_THROW(test::runTask(prepareSystemUpload(link)), std::system_error);
    EXPECT_THROW(keepRecording(link), std::system_error);

    const QString foreign = QDir(folder).filePath("foreign-system.wav");
    writeFile(foreign, "RIFF");
    if (!giveAway(foreign))
        GTEST_SKIP() << "this user cannot hand a file to another user";
    EXPECT_THROW(test::runTask(prepareSystemUpload(foreign)), std::system_error);
    EXPECT_THROW(keepRecording(foreign), std::system_error);
}

TEST_F(PrivateFolderTest, AKeptRecordingMovesOutOfRetentionAndKeepsEarlierKeptOnes)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString name = "0123abcd-0123-4567-89ab-0123456789ab-mic.wav";
    const QString first = QDir(privateRecordingsFolder()).filePath(name);
    writeFile(first, "first take");
    const QString keptFirst = keepRecording(first);
    // The first take has moved away, so its path is free for a second recording of the same name.
    writeFile(first, "second take");
    const QString keptSecond = keepRecording(first);
    qunsetenv("XDG_DATA_HOME");

    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(keptFirst.startsWith(data.path() + "/")) << keptFirst.toStdString();
    EXPECT_EQ(QFileInfo(keptFirst).dir().dirName(), "kept");
    EXPECT_EQ(modeOf(QFileInfo(keptFirst).absolutePath()), 0700u);
    EXPECT_EQ(QFileInfo(keptFirst).fileName(), name);
    EXPECT_EQ(QFileInfo(keptSecond).fileName(), "0123abcd-0123-4567-89ab-0123456789ab-mic-2.wav");
    QFile a(keptFirst), b(keptSecond);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "first take");
    EXPECT_EQ(b.readAll(), "second take");

    // An expired run of retention leaves the kept folder alone.
    const QDateTime future = QDateTime::currentDateTime().addDays(10);
    EXPECT_TRUE(cleanupDirectory(privateRecordingsFolder(), future).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(keptFirst));
}

TEST_F(PrivateFolderTest, KeepingAcrossFileSystemsCopiesPrivatelyThenRemoves)
{
    struct stat shm
    {
    }, data{};
    QTemporaryDir dataDir;
    // A rename works only within one file system, so the test needs a writable /dev/shm on another
    // device than the data directory; equal st_dev values mean a skip.
    if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0 ||
        ::stat(QFile::encodeName(dataDir.path()).constData(), &data) != 0 || shm.st_dev == data.st_dev)
        GTEST_SKIP() << "no second file system to move across";
    QTemporaryDir source("/dev/shm/vorlen-keep-XXXXXX");
    const QString recording = source.filePath("0123abcd-0123-4567-89ab-0123456789ab-system.wav");
    // 3 << 20 is 3145728 bytes, enough for the size check below to catch a copy that stops after a
    // first small block.
    writeFile(recording, QByteArray(3 << 20, 's'));
    qputenv("XDG_DATA_HOME", dataDir.path().toLocal8Bit());
    const QString kept = keepRecording(recording);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(QFileInfo::exists(recording));
    EXPECT_EQ(QFileInfo(kept).size(), 3 << 20);
    EXPECT_EQ(modeOf(kept), 0600u);
}

} // namespace
} // namespace vorlen
