/*
 * Checks that a recorded WAV is turned into a smaller MP3 for upload, and that the WAV itself is
 * uploaded whenever that cannot be done. The fixture gives each test its own temporary directory,
 * writes synthetic takes into the private recordings folder and passes them to the upload
 * preparation, whose task is run to its end. The results are judged by the returned path, name and
 * content type, by the MP3 files left in the folder and by a digest of the master. A failing
 * encoder and a tiny file system produce the failures.
 */
#include "decoded_audio_probe.h"
#include "run_task.h"
#include "vorlen_client/services/recording/recording_upload_preparation.h"
#include "vorlen_client/services/recording/upload_compression.h"
#include "vorlen_media/mp3_audio_encoder.h"
#include "vorlen_media/private_recording_files.h"
#include "vorlen_media/wav_file_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/mount.h>
#include <vector>

namespace vorlen {
namespace {

// Speech-like: syllables of a few harmonics whose pitch wanders, with pauses.
QByteArray speechLikePcm(int rate, int channels, double seconds)
{
    const int frames = static_cast<int>(rate * seconds);
    // Two bytes for each sample of each channel. The buffer may start uninitialized because the
    // loop below writes every sample.
    QByteArray pcm(frames * channels * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::int16_t*>(pcm.data());
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch swings between 100 and 180 Hz. Adding up the phase step by step keeps the wave
        // continuous while the pitch changes; computing it from the time alone would cause jumps.
        const double pitch = 140 + 40 * std::sin(2 * M_PI * 0.7 * t);
        phase += 2 * M_PI * pitch / rate;
        // Clipping the negative half of a 2.5 Hz sine gives 0.2 seconds of sound followed by 0.2
        // seconds of silence.
        const double envelope = std::max(0.0, std::sin(2 * M_PI * 2.5 * t));
        // The three harmonics add up to at most 0.87, so after scaling by 12000 the samples stay
        // below 10440 and cannot overflow 16 bits. Each channel gets the same value.
        const double v =
            envelope * (0.5 * std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase));
        for (int c = 0; c < channels; ++c)
            *out++ = static_cast<std::int16_t>(v * 12000);
    }
    return pcm;
}

// Hashes the whole file, so a test can show that the master kept its exact bytes, header included.
QByteArray digest(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList copiesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files);
}

// An encoder that fails at a chosen step, standing in for a broken backend.
class FailingEncoder : public AudioEncoder
{
public:
    enum class Step { encode, finish };
    // goodCalls is the number of encode calls that succeed before one throws; it has no effect
    // when the failing step is finish.
    FailingEncoder(Step step, int goodCalls) : m_step(step), m_goodCalls(goodCalls) {}
    int inputRate() const override { return 24000; }
    QString fileExtension() const override { return QStringLiteral(".mp3"); }
    void encode(const float*, std::size_t count, std::vector<unsigned char>& out) override
    {
        // The counter is compared before it is lowered: 0 throws on the first call, 1 lets one
        // call through and throws on the second. The step is tested first, so the counter is left
        // alone in finish mode.
        if (m_step == Step::encode && m_goodCalls-- <= 0)
            throw std::runtime_error("encoder broke");
        // Some output is produced for each good call, so a later failure happens after encoded
        // bytes have been handed over.
        out.insert(out.end(), count / 10, 0x55);
    }
    void finish(std::vector<unsigned char>&) override
    {
        if (m_step == Step::finish)
            throw std::runtime_error("encoder broke at the end");
    }
    std::vector<unsigned char> leadingBytes() override { return {}; }

private:
    Step m_step;
    int m_goodCalls;
};

class UploadCompressionTest : public ::testing::Test
{
protected:
    // The old value is saved before the body replaces it. m_tmp is built earlier still, so its own
    // folder is made under the original temporary directory.
    UploadCompressionTest() : m_oldTmp(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_tmp.path().toLocal8Bit()); }
    ~UploadCompressionTest() override
    {
        // An empty saved value is treated as a variable that was not set, so it is removed and not
        // left behind as an empty string.
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }

    // A take as the recorders write it, in the private recordings folder.
    QString recordWav(const QString& name, int rate, int channels, double seconds)
    {
        const QString path = QDir(privateRecordingsFolder()).filePath(name);
        WavFileWriter writer(static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(channels));
        writer.open(path);
        const QByteArray pcm = speechLikePcm(rate, channels, seconds);
        writer.write(pcm.constData(), pcm.size());
        // The writer is finished before the path is returned, so callers read a file with its
        // final lengths.
        writer.finish();
        return path;
    }

    // Without an argument the factory stays empty, which selects the built-in encoder. That
    // differs from a factory that is set but returns null, which counts as a failure.
    static UploadCompression on(AudioEncoderFactory encoder = {})
    {
        UploadCompression compression;
        compression.enabled = true;
        compression.encoder = std::move(encoder);
        return compression;
    }

    QTemporaryDir m_tmp;
    QByteArray m_oldTmp;
};

constexpr const char* kId = "0f0e0d0c-0b0a-4090-8070-605040302010";

// Describes one recorded track and the name its upload must carry. PrintTo makes a failed test
// show the case name in place of raw bytes.
struct TrackCase
{
    const char* name;
    bool microphone;
    int rate;
    int channels;
    const char* uploadName;
    friend void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }
};

class CompressedTrack : public UploadCompressionTest, public ::testing::WithParamInterface<TrackCase>
{};

TEST_P(CompressedTrack, BecomesAnMp3OfTheSameLengthBesideAnUntouchedMaster)
{
    const TrackCase& c = GetParam();
    const QString wav = recordWav(QStringLiteral("%1-%2.wav").arg(QLatin1String(kId), QLatin1String(c.name)),
                                  c.rate, c.channels, 7.3);
    const QByteArray before = digest(wav);
    std::vector<double> progress;
    UploadCompression compression = on();
    // The callback refers to a local vector, which is fine because runTask hands back the result
    // before the vector goes out of scope.
    compression.progress = [&](double done) { progress.push_back(done); };
    const PreparedUpload upload = test::runTask(c.microphone ? prepareMicrophoneUpload(wav, compression)
                                                             : prepareSystemUpload(wav, compression));
    EXPECT_EQ(upload.fileName, QLatin1String(c.uploadName));
    EXPECT_EQ(upload.contentType, QLatin1String("audio/mpeg"));
    EXPECT_NE(upload.filePath, wav);
    EXPECT_EQ(QFileInfo(upload.filePath).absolutePath(), privateRecordingsFolder());
    // Neither group nor others may read the copy, which holds the same speech as the master.
    EXPECT_EQ(QFileInfo(upload.filePath).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // The tolerance of 100 ms leaves room for the padding that MP3 frames add at the ends.
    EXPECT_NEAR(static_cast<double>(test::decodedMp3DurationMs(upload.filePath)),
                static_cast<double>(test::wavDurationMs(wav)), 100);
    // Speech grade: an hour of it stays near 22 MB.
    EXPECT_LT(QFileInfo(upload.filePath).size(), 7.3 * 50000 / 8);
    EXPECT_EQ(digest(wav), before) << "the master is only read";
    // Progress may repeat a value but must not fall. The loop starts at the second entry, so an
    // empty list passes.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]);

    // The wav path is passed along so that the copy can be told from the master: here the paths
    // differ and the file is deleted, while further down the upload points at the master and
    // nothing may be deleted.
    discardPreparedCopy(upload, wav);
    EXPECT_FALSE(QFileInfo::exists(upload.filePath));
    EXPECT_TRUE(QFileInfo::exists(wav));
    discardPreparedCopy(prepareAudioUpload(wav, QStringLiteral("microphone.mp3")), wav);
    EXPECT_TRUE(QFileInfo::exists(wav)) << "an upload of the master itself leaves it";
}

INSTANTIATE_TEST_SUITE_P(Tracks, CompressedTrack,
                         ::testing::Values(TrackCase{"mic", true, 44100, 1, "microphone.mp3"},
                                           TrackCase{"system", false, 48000, 2, "system.mp3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadCompressionTest, TurnedOffTheWavGoesAsItLies)
{
    const QString wav = recordWav(QStringLiteral("%1-mic.wav").arg(QLatin1String(kId)), 44100, 1, 1.0);
    const PreparedUpload upload = test::runTask(prepareMicrophoneUpload(wav, UploadCompression{}));
    // A default UploadCompression must give the same upload as leaving the argument out, so
    // compression happens only when it is asked for.
    EXPECT_EQ(upload, test::runTask(prepareMicrophoneUpload(wav)));
    EXPECT_EQ(upload.filePath, wav);
    EXPECT_EQ(upload.contentType, QLatin1String("audio/wav"));
    EXPECT_TRUE(copiesIn(privateRecordingsFolder()).isEmpty());
}

// Holds a factory and not an encoder, so that failing to make an encoder can be tested like an
// encoder that fails later.
struct FailureCase
{
    const char* name;
    AudioEncoderFactory encoder;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FailedCompression : public UploadCompressionTest, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(FailedCompression, UploadsTheWavAndLeavesNoPartialCopy)
{
    // Four seconds must take more than one encode call, or the Midway case would never reach the
    // call that throws.
    const QString wav = recordWav(QStringLiteral("%1-mic.wav").arg(QLatin1String(kId)), 44100, 1, 4.0);
    const QByteArray before = digest(wav);
    // The task must return a usable upload and not pass the encoder's exception on, since the WAV
    // can still be sent.
    const PreparedUpload upload = test::runTask(prepareMicrophoneUpload(wav, on(GetParam().encoder)));
    EXPECT_EQ(upload.filePath, wav);
    EXPECT_EQ(upload.fileName, QFileInfo(wav).fileName());
    EXPECT_EQ(upload.contentType, QLatin1String("audio/wav"));
    EXPECT_TRUE(copiesIn(privateRecordingsFolder()).isEmpty());
    EXPECT_EQ(digest(wav), before);
}

// The cases follow the order of the work: no encoder by exception or by null, failure on the first
// block, after one good block, and at the end when all blocks are done.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedCompression,
    ::testing::Values(
        FailureCase{"FactoryThrows",
                    []() -> std::unique_ptr<AudioEncoder> { throw std::runtime_error("no encoder"); }},
        FailureCase{"NoEncoder", [] { return std::unique_ptr<AudioEncoder>(); }},
        FailureCase{"FirstBlock",
                    [] { return std::make_unique<FailingEncoder>(FailingEncoder::Step::encode, 0); }},
        FailureCase{"Midway",
                    [] { return std::make_unique<FailingEncoder>(FailingEncoder::Step::encode, 1); }},
        FailureCase{"AtTheEnd",
                    [] { return std::make_unique<FailingEncoder>(FailingEncoder::Step::finish, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadCompressionTest, ACopyNobodyWaitsForIsDroppedOnceMade)
{
    const QString wav = recordWav(QStringLiteral("%1-mic.wav").arg(QLatin1String(kId)), 44100, 1, 2.0);
    UploadCompression compression = on();
    int asked = 0;
    // Saying no means the caller has gone away. The question is put exactly once, and the answer
    // leads to the WAV being returned with no copy left in the folder.
    compression.wanted = [&asked] {
        ++asked;
        return false;
    };
    const PreparedUpload upload = test::runTask(prepareMicrophoneUpload(wav, compression));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(upload.filePath, wav);
    EXPECT_TRUE(copiesIn(privateRecordingsFolder()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(wav));
}

TEST_F(UploadCompressionTest, AWavThatIsNotPcmOrNotThereIsUploadedAsItIs)
{
    const QString odd =
        QDir(privateRecordingsFolder()).filePath(QStringLiteral("%1-mic.wav").arg(QLatin1String(kId)));
    QFile file(odd);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF\x10\0\0\0WAVEnot really", 24);
    // Closing flushes the bytes, so the preparation reads the broken header from disk and not an
    // empty file.
    file.close();
    EXPECT_EQ(test::runTask(prepareMicrophoneUpload(odd, on())).filePath, odd);
    // A path with no file comes back unchanged, so the missing file is left for the upload itself
    // to report.
    const QString missing = QDir(m_tmp.path()).filePath(QStringLiteral("gone-mic.wav"));
    EXPECT_EQ(test::runTask(prepareMicrophoneUpload(missing, on())).filePath, missing);
    EXPECT_TRUE(copiesIn(privateRecordingsFolder()).isEmpty());
}

TEST_F(UploadCompressionTest, AFullDiskUploadsTheWav)
{
    // The master lies elsewhere; the copy's folder is a tiny file system that fills up at once.
    QTemporaryDir masters;
    const QString wav = QDir(masters.path()).filePath(QStringLiteral("%1-mic.wav").arg(QLatin1String(kId)));
    {
        WavFileWriter writer(44100, 1);
        writer.open(wav);
        // Twenty seconds at the size seen above, about 6 kB a second, come to some 120 kB, far
        // more than the 48 kB the small file system holds.
        const QByteArray pcm = speechLikePcm(44100, 1, 20.0);
        writer.write(pcm.constData(), pcm.size());
        writer.finish();
    }
    QTemporaryDir small;
    if (::mount("tmpfs", QFile::encodeName(small.path()).constData(), "tmpfs", 0, "size=48k,mode=0700") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    // Set only after the mount, so the private recordings folder is created inside the small file
    // system. The fixture's destructor puts the original value back.
    qputenv("TMPDIR", small.path().toLocal8Bit());
    const PreparedUpload upload = test::runTask(prepareMicrophoneUpload(wav, on()));
    // The folder must be listed before the unmount, because its files cannot be seen afterwards.
    // The checks follow the unmount, so a failed one does not leave the file system mounted.
    const QStringList left = copiesIn(privateRecordingsFolder());
    ::umount2(QFile::encodeName(small.path()).constData(), MNT_DETACH);
    EXPECT_EQ(upload.filePath, wav);
    EXPECT_EQ(upload.contentType, QLatin1String("audio/wav"));
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(test::wavDurationMs(wav), 19000);
}

TEST_F(UploadCompressionTest, AnUnfinishedHeaderIsReadToTheEndOfTheFile)
{
    // What a recorder killed before its first header refresh leaves: lengths of zero.
    const QString wav = recordWav(QStringLiteral("%1-mic.wav").arg(QLatin1String(kId)), 44100, 1, 3.0);
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Clears only the data length at offset 40; the samples behind the header remain, and the copy
    // must still cover all 3 seconds of them.
    file.seek(40);
    file.write(QByteArray(4, '\0'));
    file.close();
    const PreparedUpload upload = test::runTask(prepareMicrophoneUpload(wav, on()));
    EXPECT_EQ(upload.contentType, QLatin1String("audio/mpeg"));
    EXPECT_NEAR(static_cast<double>(test::decodedMp3DurationMs(upload.filePath)), 3000, 100);
}

} // namespace
} // namespace vorlen
