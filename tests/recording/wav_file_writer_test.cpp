/*
 * Records PCM into temporary files through WavFileWriter, then checks the bytes on disk, the
 * writer's own counters and what sox reads back. Typically a case opens a writer, feeds it blocks
 * and finishes it or lets it be destroyed before the final header is checked. A full disk is
 * imitated with a process-wide file-size limit, which has to be lifted before other output is
 * written. Expected sizes follow from 16-bit samples: a stereo frame is 4 bytes, so 48 kHz stereo
 * takes 192000 bytes a second.
 */
#include "vorlen_media/wav_file_writer.h"
#include "wav_test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <system_error>

namespace vorlen {
namespace {

// Puts the same 440 Hz sample into every channel of a frame, interleaved and little-endian as WAV
// data needs. The buffer starts uninitialised, so the two loops have to cover all of it: 4800
// stereo frames give 4800 * 2 * 2 = 19200 bytes. Amplitude is a share of full scale and must not
// exceed 1, or the peaks no longer fit a qint16.
QByteArray sineBlock(int frames, int channels, double amplitude)
{
    QByteArray pcm(frames * channels * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const auto sample = static_cast<qint16>(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / 48000.0));
        for (int c = 0; c < channels; ++c)
            qToLittleEndian(sample, pcm.data() + (i * channels + c) * 2);
    }
    return pcm;
}

class WavFileWriterTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    QString path = dir.filePath("take.wav");
};

TEST_F(WavFileWriterTest, OneSecondOfMicrophoneAudioHasTheCanonicalHeader)
{
    WavFileWriter writer(44100, 1);
    writer.open(path);
    // One second of mono: 44100 frames of 2 bytes each.
    const QByteArray pcm(88200, '\x01');
    writer.write(pcm.constData(), pcm.size());
    writer.finish();

    EXPECT_EQ(QFile(path).size(), 44 + 88200);
    const test::WavHeader h = test::readWavHeader(path);
    test::expectPcmHeader(h, 1, 44100);
    EXPECT_EQ(h.dataLength, 88200u);
    EXPECT_NEAR(test::soxDurationSeconds(path), 1.0, 1e-6);
}

TEST_F(WavFileWriterTest, HeaderIsValidFromTheStartAndRefreshedWhileWriting)
{
    {
        // An hour between refreshes keeps write() from updating the header by itself here, so each
        // change seen below has a known cause.
        WavFileWriter writer(48000, 2, std::chrono::hours(1));
        writer.open(path);
        const test::WavHeader empty = test::readWavHeader(path);
        EXPECT_EQ(empty.riff, "RIFF");
        EXPECT_EQ(empty.channels, 2);
        EXPECT_EQ(empty.dataLength, 0u);
        const QByteArray pcm = sineBlock(4800, 2, 0.5);
        writer.write(pcm.constData(), pcm.size());
        // Not due yet: refreshes are spaced by the interval.
        EXPECT_EQ(test::readWavHeader(path).dataLength, 0u);
        writer.refreshHeader();
        EXPECT_EQ(test::readWavHeader(path).dataLength, 19200u);
        // Destroying an unfinished writer still leaves a complete file.
        writer.write(pcm.constData(), pcm.size());
    }
    EXPECT_EQ(test::readWavHeader(path).dataLength, 38400u);
    EXPECT_EQ(QFile(path).size(), 44 + 38400);

    const QString eagerPath = dir.filePath("eager.wav");
    // With a zero interval a refresh is due at once, so the header is right without
    // refreshHeader() or finish(): 480 frames * 4 bytes = 1920.
    WavFileWriter eager(48000, 2, std::chrono::milliseconds(0));
    eager.open(eagerPath);
    const QByteArray pcm = sineBlock(480, 2, 0.5);
    eager.write(pcm.constData(), pcm.size());
    EXPECT_EQ(test::readWavHeader(eagerPath).dataLength, 1920u);
    EXPECT_NEAR(test::soxDurationSeconds(eagerPath), 0.01, 1e-6);
}

TEST_F(WavFileWriterTest, CountsOnlyTheBytesThatReachedTheFile)
{
    // A file-size limit makes the kernel refuse part of the write, like a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    WavFileWriter writer(48000, 2);
    writer.open(path);
    rlimit limited = previous;
    // Lowered only after open(), when the 44-byte header is already in place. The 4000-byte write
    // then gets 1000 bytes in before the rest is refused. Just the soft limit changes, which lets
    // the test raise it again.
    limited.rlim_cur = 44 + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QByteArray pcm(4000, '\x02');
    EXPECT_THROW(writer.write(pcm.constData(), pcm.size()), std::system_error);
    // The file is already at the limit, so this attempt adds nothing and the count must stay at
    // 1000.
    EXPECT_THROW(writer.write(pcm.constData(), pcm.size()), std::system_error);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    EXPECT_EQ(writer.dataBytes(), 1000);
    writer.finish();
    EXPECT_EQ(test::readWavHeader(path).dataLength, 1000u);
    EXPECT_EQ(QFile(path).size(), 44 + 1000);
}

TEST_F(WavFileWriterTest, AWriteCutMidFrameLeavesOnlyWholeFramesInHeaderAndFile)
{
    // By default SIGXFSZ ends the process; once it is ignored, the write fails with an error that
    // the writer can throw.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    WavFileWriter writer(48000, 2);
    writer.open(path);
    rlimit limited = previous;
    limited.rlim_cur = 44 + 1002; // two bytes into a stereo frame
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QByteArray pcm = sineBlock(1000, 2, 0.5);
    EXPECT_THROW(writer.write(pcm.constData(), pcm.size()), std::system_error);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    // The counter still includes the partial frame, and finish() is what drops it: 1002 bytes hold
    // 250 whole frames of 4, so 1000 remain.
    EXPECT_EQ(writer.dataBytes(), 1002);
    writer.finish();
    EXPECT_EQ(test::readWavHeader(path).dataLength, 1000u);
    EXPECT_EQ(QFile(path).size(), 44 + 1000);
    EXPECT_NEAR(test::soxDurationSeconds(path), 250 / 48000.0, 1e-6);
}

TEST_F(WavFileWriterTest, OpeningNeverReplacesAFileOrFollowsALinkAndATakeGetsTheNextName)
{
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier take");
    }
    const QString target = dir.filePath("target.bin");
    // The target does not exist, so the link dangles. An open that followed it would create
    // target.bin, which the exists() check below would notice.
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.wav")));

    WavFileWriter writer(48000, 2);
    try {
        writer.open(path);
        FAIL() << "replaced the file";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EEXIST);
    }
    EXPECT_THROW(writer.open(dir.filePath("link.wav")), std::system_error);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(writer.isOpen());

    EXPECT_EQ(writer.openTake(path), dir.filePath("take-2.wav"));
    writer.finish();
    EXPECT_EQ(writer.openTake(path), dir.filePath("take-3.wav"));
    writer.finish();
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier take");
    // Qt reports the owner's rights and the current user's rights separately; the test owns the
    // file, so both sets appear. Any group or other bit would break the equality.
    EXPECT_EQ(QFile::permissions(dir.filePath("take-2.wav")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
}

TEST_F(WavFileWriterTest, OpeningInAMissingFolderFailsWithTheSystemsReason)
{
    WavFileWriter writer(48000, 2);
    try {
        writer.open(dir.filePath("missing/take.wav"));
        FAIL() << "opened";
    } catch (const std::system_error& error) {
        // The system's reason is searched for inside what(), since the message may hold other
        // words too.
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(writer.isOpen());
}

TEST_F(WavFileWriterTest, DataPastTheRiffLimitSwitchesTheHeaderToRf64)
{
    // 6.2 hours of system audio as a hole, then one second of tone across the 4 GiB line.
    constexpr std::int64_t kSilence = WavFileWriter::kMaxRiffData - 96000;
    WavFileWriter writer(48000, 2);
    writer.open(path);
    writer.appendSilence(kSilence);
    EXPECT_FALSE(writer.isRf64());
    writer.refreshHeader();
    EXPECT_EQ(test::readWavHeader(path).dataLength, std::uint32_t(kSilence));
    const QByteArray tone = sineBlock(48000, 2, 0.5);
    writer.write(tone.constData(), tone.size());
    EXPECT_TRUE(writer.isRf64());
    writer.finish();

    const std::int64_t total = kSilence + tone.size();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 44 + total);
    // The RF64 header takes 80 bytes: 12 for the RIFF part, 36 for ds64, 24 for fmt and 8 for the
    // start of the data chunk. That is 36 more than before, taken from the leading silence, so the
    // audio after it keeps its place in the file.
    const QByteArray head = file.read(80);
    const char* h = head.constData();
    EXPECT_EQ(head.left(4), "RF64");
    // All ones in a 32-bit size field sends the reader to the 64-bit value in ds64.
    EXPECT_EQ(qFromLittleEndian<quint32>(h + 4), 0xFFFFFFFFu);
    EXPECT_EQ(head.mid(8, 8), "WAVEds64");
    EXPECT_EQ(qFromLittleEndian<quint32>(h + 16), 28u);
    const std::int64_t declared = qFromLittleEndian<qint64>(h + 28);
    EXPECT_EQ(declared, total - 36); // the data now starts at 80
    EXPECT_EQ(qFromLittleEndian<qint64>(h + 20), file.size() - 8);
    // The sample count in ds64 is in frames of 4 bytes, not in single channel samples.
    EXPECT_EQ(qFromLittleEndian<qint64>(h + 36), declared / 4);
    EXPECT_EQ(head.mid(48, 4), "fmt ");
    EXPECT_EQ(qFromLittleEndian<quint16>(h + 58), 2);
    EXPECT_EQ(qFromLittleEndian<quint32>(h + 60), 48000u);
    EXPECT_EQ(head.mid(72, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(h + 76), 0xFFFFFFFFu);
    // The tone written across the line is where the header says the data ends.
    ASSERT_TRUE(file.seek(80 + declared - tone.size()));
    EXPECT_EQ(file.read(tone.size()), tone);
    EXPECT_TRUE(file.atEnd());
}

TEST_F(WavFileWriterTest, Rf64LayoutIsReadInFullBySox)
{
    // The same switch on a small file (sox scans a 4 GiB file for minutes).
    WavFileWriter writer(48000, 2, WavFileWriter::kDefaultRefreshInterval, 96000);
    writer.open(path);
    const QByteArray tone = sineBlock(48000, 2, 0.5);
    writer.write(tone.constData(), tone.size());
    writer.write(tone.constData(), tone.size());
    ASSERT_TRUE(writer.isRf64());
    writer.finish();

    QString info;
    ASSERT_EQ(test::runProgram("soxi", {path}, &info), 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Channels\\s*:\\s*2"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Sample Rate\\s*:\\s*48000"))) << info.toStdString();
    // The longer header costs 36 bytes, or 9 frames, at the start: (384000 - 36) / 192000 = 1.9998
    // seconds.
    EXPECT_NEAR(test::soxDurationSeconds(path), (2 * 192000 - 36) / 192000.0, 1e-4);
    QString stats;
    ASSERT_EQ(test::runProgram("sox", {path, "-n", "stat"}, &stats), 0) << stats.toStdString();
    // The tone peaks at 16383 of 32768, just under 0.5, and the pattern accepts either side of
    // that. sox prints these figures on standard error, so the captured output has to include that
    // stream.
    EXPECT_TRUE(stats.contains(QRegularExpression("Maximum amplitude:\\s+0\\.(49|50)")))
        << stats.toStdString();
    EXPECT_TRUE(stats.contains(QRegularExpression("Length \\(seconds\\):\\s+1\\.9998")))
        << stats.toStdString();
}

} // namespace
} // namespace vorlen
