// The records kept beside a take's files: what they hold, how retention reads them, and how the
// takes an app left mid-recording are found again with readable files.

#include "vorlen_client/services/recording/local_recording_retention.h"
#include "vorlen_client/services/recording/take_records.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_media/wav_file_writer.h"
#include "vorlen_media/wav_header_repair.h"
#include "wav_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorlen {
namespace {

// Both the file names and the id inside the record are built from this one value, so a take, its
// WAV files and its record agree with each other in the tests below.
const QString kId = "0123abcd-0123-4567-89ab-0123456789ab";

// Fills the fields a plain take has and leaves the meeting, camera file, rejection and user
// untouched, so tests can add those one at a time or check that they stay unset.
LocalTake sampleTake(LocalTakeState state = LocalTakeState::recording)
{
    LocalTake take;
    take.id = kId;
    take.name = "Weekly sync";
    take.folderId = "folder-1";
    take.startedAtMs = 1'772'550'420'123;
    take.includeSystemAudio = true;
    take.micFile = kId + "-mic.wav";
    take.systemAudioFile = kId + "-system.wav";
    take.state = state;
    return take;
}

// A WAV as a killed writer leaves it: the header describes `described` bytes, the file holds
// `written` (a partial frame too when `written` is odd for a 16-bit mono file).
void writeKilledWav(const QString& path, quint32 described, qint64 written)
{
    {
        // The inner scope destroys the writer before the file is opened again, so nothing it does
        // on closing can overwrite the lengths patched in below.
        WavFileWriter writer(44100, 1);
        writer.open(path);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    char sizes[4];
    // The RIFF size at offset 4 counts everything after its own first 8 bytes: the remaining 36
    // header bytes plus the data. The plain data length sits at offset 40, and the samples start
    // at 44.
    qToLittleEndian(described + 36, sizes);
    file.seek(4);
    file.write(sizes, 4);
    qToLittleEndian(described, sizes);
    file.seek(40);
    file.write(sizes, 4);
    file.seek(44);
    // Each byte holds its index modulo 251, so a test can tell from one byte whether the data was
    // shifted or overwritten.
    QByteArray data(written, '\0');
    for (qint64 i = 0; i < written; ++i)
        data[i] = char(i % 251);
    file.write(data);
}

// Sets a file's modification time, the age that retention judges by. Any later write would make
// the file new again, so this comes after the content is complete. The file is opened first
// because setFileTime works on an open file only.
void backdate(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Sets the optional fields in every state listed, so a field that is dropped or renamed on one
// side of the conversion breaks the equality.
TEST(LocalTake, RecordRoundTripsThroughJson)
{
    for (LocalTakeState state : {LocalTakeState::recording, LocalTakeState::finished, LocalTakeState::waiting,
                                 LocalTakeState::interrupted, LocalTakeState::rejected}) {
        LocalTake take = sampleTake(state);
        take.meetingId = "meeting-7";
        take.cameraFile = kId + "-cam.mp4";
        take.rejection = "Folder not found";
        take.userId = "user-3";
        EXPECT_EQ(LocalTake::fromJson(take.toJson()), take);
    }
    // Fields that were never set must come back unset, not as empty strings, because callers test
    // them for presence.
    const LocalTake bare = sampleTake();
    const std::optional<LocalTake> read = LocalTake::fromJson(bare.toJson());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->meetingId);
    EXPECT_FALSE(read->cameraFile);
    EXPECT_FALSE(read->userId);
}

// One edit to an otherwise valid record: the key to change and its new value. An undefined value
// means the key is removed.
struct BadRecord
{
    const char* name;
    const char* key;
    QJsonValue value;
};

class LocalTakeRefuses : public ::testing::TestWithParam<BadRecord>
{};

// A record edited by hand must never make the app upload or delete a file outside its folder.
TEST_P(LocalTakeRefuses, ARecordThatLeavesItsFolderOrLacksAField)
{
    // Starting from a record that would be accepted means the single edit is the only possible
    // reason for the refusal.
    QJsonObject json = sampleTake().toJson();
    if (GetParam().value.isUndefined())
        json.remove(QLatin1String(GetParam().key));
    else
        json.insert(QLatin1String(GetParam().key), GetParam().value);
    // A refusal is an empty optional for the whole record; a bad field is not skipped while the
    // rest is kept.
    EXPECT_FALSE(LocalTake::fromJson(json));
}

// The file name cases cover a parent path, an absolute path, a subfolder and a bare "..", which
// has no slash to look for. The last case shows that an optional field of the wrong type is
// refused too, not read as absent. The names become test name suffixes, so they keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, LocalTakeRefuses,
    ::testing::Values(BadRecord{"mic_in_parent", "micFile", "../secret.wav"},
                      BadRecord{"mic_absolute", "micFile", "/etc/passwd"},
                      BadRecord{"system_in_other_folder", "systemAudioFile", "other/x.wav"},
                      BadRecord{"camera_dotdot", "cameraFile", ".."}, BadRecord{"id_with_slash", "id", "a/b"},
                      BadRecord{"unknown_state", "state", "uploaded"},
                      BadRecord{"no_mic", "micFile", QJsonValue(QJsonValue::Undefined)},
                      BadRecord{"start_not_a_number", "startedAtMs", "yesterday"},
                      BadRecord{"meeting_not_a_string", "meetingId", 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TakeRecord, IsWrittenPrivatelyAndReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = takeRecordPathFor(dir.filePath(kId + "-mic.wav"));
    // The record takes the microphone file's name with ".wav" replaced by ".take.json", so either
    // path can be matched to the other within one folder.
    EXPECT_EQ(QFileInfo(path).fileName(), kId + "-mic.take.json");
    writeTakeRecord(path, sampleTake());
    // The second write goes to a path that already exists, so it must replace the first record and
    // neither fail nor append to it.
    writeTakeRecord(path, sampleTake(LocalTakeState::finished));
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readTakeRecord(path), sampleTake(LocalTakeState::finished));
    EXPECT_FALSE(QFileInfo::exists(path + ".new"));
    // Nothing but records in the folder: no half-written copy left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(WavRepair, HeaderCountsEveryWholeFrameOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("killed.wav");
    // At 2 bytes a frame, 88201 bytes hold 44100 whole frames and one stray byte. The repair must
    // raise the length from 1000 to 88200, which is one second at 44100 Hz.
    writeKilledWav(path, 1000, 88201);
    ASSERT_TRUE(repairWavLengths(path));
    const test::WavHeader h = test::readWavHeader(path);
    EXPECT_EQ(h.dataLength, 88200u);
    EXPECT_EQ(h.riffSize, 88200u + 36);
    // The stray byte is cut from the file as well, so the size on disk and the header agree
    // exactly.
    EXPECT_EQ(QFileInfo(path).size(), 44 + 88200);
    EXPECT_NEAR(test::soxDurationSeconds(path), 1.0, 1e-3);
    // The data stays as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte 500 of the data was written as 500 % 251 = 249; finding it at offset 544 shows that the
    // samples did not move.
    file.seek(44 + 500);
    EXPECT_EQ(file.read(1).at(0), char(500 % 251));
}

TEST(WavRepair, LeavesWhatIsNotSuchAWavAlone)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.wav");
    {
        // The scope closes the file, which flushes its 100 bytes to disk before the repair looks
        // at it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
    }
    EXPECT_FALSE(repairWavLengths(text));
    EXPECT_EQ(QFileInfo(text).size(), 100);
    EXPECT_FALSE(repairWavLengths(dir.filePath("missing.wav")));
    // A whole file needs no change and is reported readable.
    const QString whole = dir.filePath("whole.wav");
    // Described and written lengths are equal here, so the header is already right. The unchanged
    // modification time then shows that the repair did not rewrite it, which would also have made
    // an old take look new to retention.
    writeKilledWav(whole, 88200, 88200);
    const QDateTime before = QFileInfo(whole).lastModified();
    EXPECT_TRUE(repairWavLengths(whole));
    EXPECT_EQ(QFileInfo(whole).lastModified(), before);
}

TEST(Retention, LeavesTheFilesOfATakeWhoseRecordIsNotFinished)
{
    QTemporaryDir dir;
    // A fixed cutoff keeps the test independent of the clock. The WAV files and both records are
    // dated an hour before it, so by age alone all of them could go.
    const QDateTime cutoff = QDateTime::fromSecsSinceEpoch(1'772'550'420);
    const QDateTime old = cutoff.addSecs(-3600);
    const QString other = "99999999-0123-4567-89ab-0123456789ab";
    for (const QString& name : {kId + "-mic.wav", kId + "-system.wav", other + "-mic.wav"}) {
        writeKilledWav(dir.filePath(name), 0, 10);
        backdate(dir.filePath(name), old);
    }
    const QString held = takeRecordPathFor(dir.filePath(kId + "-mic.wav"));
    // One record in the interrupted state has to protect both files it names, the microphone and
    // the system audio.
    LocalTake interrupted = sampleTake(LocalTakeState::interrupted);
    writeTakeRecord(held, interrupted);
    LocalTake finished = sampleTake(LocalTakeState::finished);
    finished.id = other;
    finished.micFile = other + "-mic.wav";
    // No system audio file was made for this id, so its record must not name one.
    finished.systemAudioFile.reset();
    const QString done = takeRecordPathFor(dir.filePath(other + "-mic.wav"));
    writeTakeRecord(done, finished);
    // Backdating the records rules out their age as the reason one stays and the other goes; only
    // their state differs in a way that matters.
    backdate(done, old);
    backdate(held, old);

    // The list is empty although this call does delete the finished take, so it is not a list of
    // what was removed.
    EXPECT_TRUE(cleanupDirectory(dir.path(), cutoff).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(kId + "-mic.wav")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(kId + "-system.wav")));
    EXPECT_TRUE(QFileInfo::exists(held));
    // A finished take is retention's as before, and so is its old record.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(other + "-mic.wav")));
    EXPECT_FALSE(QFileInfo::exists(done));
}

// Points the temporary and data directories at folders of the test's own, so the recordings folder
// and the queue start empty and no real take is listed or removed. The members exist before the
// constructor body reads their paths, and the variables are unset before the folders are deleted.
class StoredTakes : public ::testing::Test
{
protected:
    StoredTakes()
    {
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    }
    ~StoredTakes() override
    {
        qunsetenv("TMPDIR");
        qunsetenv("XDG_DATA_HOME");
    }

    QTemporaryDir m_tmp, m_data;
};

TEST_F(StoredTakes, ATakeLeftRecordingIsOfferedWithReadableFilesAndSurvivesRetention)
{
    const QDir folder(privateRecordingsFolder());
    // The header tells of 2 seconds while the file holds 5 and a stray byte. The system file below
    // has a header of zero length and 3 seconds of data, so both kinds of stale header are
    // covered.
    writeKilledWav(folder.filePath(kId + "-mic.wav"), 2 * 88200, 5 * 88200 + 1);
    writeKilledWav(folder.filePath(kId + "-system.wav"), 0, 3 * 88200);
    const QString record = takeRecordPathFor(folder.filePath(kId + "-mic.wav"));
    writeTakeRecord(record, sampleTake(LocalTakeState::recording));
    // Still recording: not offered yet (a running take of this app looks the same).
    EXPECT_TRUE(listStoredTakes().isEmpty());

    // This call moves the take from recording to interrupted and also mends the headers of both
    // its files, which is why the lengths below are the full 441000 and 264600 bytes.
    markInterruptedTakes();
    const QList<StoredTake> takes = listStoredTakes();
    // A fatal check, since the lines after it index the first entry.
    ASSERT_EQ(takes.size(), 1);
    EXPECT_EQ(takes[0].take.state, LocalTakeState::interrupted);
    EXPECT_EQ(takes[0].micPath(), folder.filePath(kId + "-mic.wav"));
    EXPECT_EQ(test::readWavHeader(takes[0].micPath()).dataLength, 5u * 88200);
    EXPECT_EQ(test::readWavHeader(*takes[0].systemAudioPath()).dataLength, 3u * 88200);

    // Two days old, and still there after retention.
    for (const QString& path : {takes[0].micPath(), *takes[0].systemAudioPath(), record})
        backdate(path, QDateTime::currentDateTime().addDays(-2));
    EXPECT_TRUE(cleanupDirectory(folder.path(), QDateTime::currentDateTime().addDays(-1)).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(takes[0].micPath()));
    EXPECT_TRUE(QFileInfo::exists(*takes[0].systemAudioPath()));

    removeStoredTake(takes[0]);
    EXPECT_TRUE(listStoredTakes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(kId + "-mic.wav")));
}

TEST_F(StoredTakes, ATakeKilledBeforeItsMicrophoneWroteIsNotOffered)
{
    const QDir folder(privateRecordingsFolder());
    const QString record = takeRecordPathFor(folder.filePath(kId + "-mic.wav"));
    writeTakeRecord(record, sampleTake(LocalTakeState::recording));

    // With no microphone file there is nothing to offer, so marking deletes the record instead of
    // turning it into an interrupted take.
    markInterruptedTakes();
    EXPECT_TRUE(listStoredTakes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST_F(StoredTakes, AQueuedTakeMovesWholeIntoTheDataFolder)
{
    const QDir folder(privateRecordingsFolder());
    writeKilledWav(folder.filePath(kId + "-mic.wav"), 88200, 88200);
    const QString record = takeRecordPathFor(folder.filePath(kId + "-mic.wav"));
    // The system source never wrote: the queued record drops its file.
    writeTakeRecord(record, sampleTake());

    // Moves the microphone file and the record into a folder below the queue directory and sets
    // the new state. The old record path is dead after this; later calls must use the returned
    // take.
    const StoredTake queued = enqueueTake(record, LocalTakeState::waiting);
    EXPECT_TRUE(queued.folder().startsWith(takeQueueDirectory()));
    EXPECT_EQ(queued.take.state, LocalTakeState::waiting);
    EXPECT_FALSE(queued.take.systemAudioFile);
    EXPECT_TRUE(QFileInfo::exists(queued.micPath()));
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(kId + "-mic.wav")));
    // The record on disk must already carry the new state and lack the system file, since a later
    // start has only that record to go by.
    EXPECT_EQ(readTakeRecord(queued.recordPath), queued.take);
    ASSERT_EQ(listStoredTakes().size(), 1);
    EXPECT_EQ(listStoredTakes()[0].recordPath, queued.recordPath);

    // Removing a queued take removes its folder too, so no empty folders pile up in the queue.
    removeStoredTake(queued);
    EXPECT_FALSE(QFileInfo::exists(queued.folder()));
}

} // namespace
} // namespace vorlen
