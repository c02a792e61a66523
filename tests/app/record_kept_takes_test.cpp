// Kept takes: every file of a take carries one number, and a saved upload takes one take whole.

#include "vorlen_client/screens/record/kept_recording.h"
#include "vorlen_client/services/recording/local_recording_retention.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// Works on real files in a temporary data directory to check how a meeting's takes are found,
// numbered and removed. The fixture redirects XDG_DATA_HOME before the kept folder is looked up,
// and kept() writes files there under names from takeFileName().
const QString kMeeting = QStringLiteral("0123abcd-0123-4567-89ab-0123456789ab");

class KeptTakes : public ::testing::Test
{
protected:
    KeptTakes() : m_old(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit()); }
    ~KeptTakes() override
    {
        // An empty saved value also stands for a variable that was not set, so it is removed
        // again.
        if (m_old.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_old);
    }
    // Empty `content` leaves a file of zero length, which is how a take without sound is made.
    QString kept(const char* kind, int take, const QByteArray& content = "sound")
    {
        const QString path =
            QDir(keptRecordingsDirectory()).filePath(takeFileName(kMeeting, QLatin1String(kind), take));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir m_data;
    // A second folder, for checking that a number used there is not free either.
    QTemporaryDir m_elsewhere;
    QByteArray m_old;
};

TEST_F(KeptTakes, TheNewestTakeWithAMicrophoneComesWithItsOwnFilesOnly)
{
    kept("mic", 1);
    kept("cam", 1);
    kept("system", 1);
    const QString mic2 = kept("mic", 2);
    // A take whose microphone file is empty recorded nothing worth sending.
    kept("mic", 3, "");
    kept("cam", 3);

    const std::optional<KeptRecording> found = findKeptRecording(kMeeting);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->micPath, mic2);
    // The message dereferences the path only on failure, when there is one.
    EXPECT_FALSE(found->systemAudioPath) << found->systemAudioPath->toStdString();
    EXPECT_FALSE(found->cameraPath) << found->cameraPath->toStdString();
}

TEST_F(KeptTakes, ANewTakeNumberIsFreeInEveryFolderForEveryKind)
{
    EXPECT_EQ(freeTakeNumber(kMeeting, {keptRecordingsDirectory(), m_elsewhere.path()}), 1);
    kept("cam", 1);
    QFile other(QDir(m_elsewhere.path()).filePath(takeFileName(kMeeting, QStringLiteral("system"), 2)));
    // Opening for writing creates the file, and its existence alone takes number 2.
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Number 1 is taken by a camera file and 2 by meeting audio in the other folder, so 3 is the
    // first free for every kind.
    EXPECT_EQ(freeTakeNumber(kMeeting, {keptRecordingsDirectory(), m_elsewhere.path()}), 3);
    // The first take carries no number in its name; later ones have it before the extension.
    EXPECT_EQ(takeFileName(kMeeting, QStringLiteral("mic"), 1), kMeeting + QStringLiteral("-mic.wav"));
    EXPECT_EQ(takeFileName(kMeeting, QStringLiteral("cam"), 3), kMeeting + QStringLiteral("-cam-3.mp4"));
}

TEST_F(KeptTakes, RemovingAMeetingsTakesLeavesOtherMeetingsAlone)
{
    kept("mic", 1);
    kept("cam", 2);
    const QString other = QDir(keptRecordingsDirectory())
                              .filePath(QStringLiteral("99999999-0123-4567-89ab-0123456789ab-mic.wav"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("other");
    file.close();

    removeKeptRecordings(kMeeting);
    EXPECT_FALSE(findKeptRecording(kMeeting));
    // Lists the whole folder because take 2 has only a camera file, which findKeptRecording()
    // would not report.
    EXPECT_EQ(QDir(keptRecordingsDirectory()).entryList(QDir::Files),
              QStringList{QFileInfo(other).fileName()});
}

} // namespace
} // namespace vorlen
