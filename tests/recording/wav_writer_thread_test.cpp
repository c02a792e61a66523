#include "vorlen_media/wav_file_writer.h"
#include "vorlen_media/wav_writer_thread.h"
#include "wav_test_support.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>

namespace vorlen {
namespace {

// Collects what the writer thread reports, for the test thread to wait on.
struct Reports
{
    void fail(const QString& message)
    {
        std::lock_guard lock(mutex);
        failures << message;
        changed.notify_all();
    }
    void finish()
    {
        std::lock_guard lock(mutex);
        ++finished;
        changed.notify_all();
    }
    QStringList waitForFailure()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !failures.isEmpty(); });
        return failures;
    }
    void waitForFinish()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return finished > 0; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    QStringList failures;
    int finished = 0;
};

class WavWriterThreadTest : public ::testing::Test
{
protected:
    // A 48 kHz stereo file on a writer that brings the header up to date and flushes after every
    // batch, so that each state it reaches is observable.
    std::unique_ptr<WavWriterThread> open(std::int64_t capacity)
    {
        auto file = std::make_unique<WavFileWriter>(48000, 2, std::chrono::hours(1));
        file->open(path);
        return std::make_unique<WavWriterThread>(
            std::move(file), capacity, [this](const QString& message) { reports.fail(message); },
            std::chrono::milliseconds(0));
    }

    static bool waitUntilWritten(WavWriterThread& writer, std::int64_t bytes)
    {
        // The writer has no signal for progress; a yield loop on the count is enough here.
        while (writer.bytesWritten() < bytes && !writer.hasFailed())
            std::this_thread::yield();
        return writer.bytesWritten() >= bytes;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("take.wav");
    Reports reports;
};

TEST_F(WavWriterThreadTest, BlocksLandInOrderAndTheFileIsValidAtEachFlush)
{
    auto writer = open(20000); // room for all of it, however slow the disk
    QByteArray expected;
    for (int i = 0; i < 50; ++i) {
        const QByteArray block(400, char('a' + i % 26));
        ASSERT_TRUE(writer->append(block.constData(), block.size()));
        expected += block;
        if (i == 9) {
            ASSERT_TRUE(waitUntilWritten(*writer, 4000));
            // Flushed with its header: a crash here leaves a file that plays what was written.
            EXPECT_EQ(test::readWavHeader(path).dataLength, 4000u);
        }
    }
    writer->close([this] { reports.finish(); });
    reports.waitForFinish();
    EXPECT_TRUE(writer->wait(std::chrono::milliseconds(-1)));
    EXPECT_FALSE(writer->append("x", 1));
    EXPECT_EQ(writer->bytesWritten(), 20000);
    EXPECT_TRUE(writer->finishError().isEmpty());
    EXPECT_TRUE(reports.failures.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().mid(44), expected);
    EXPECT_EQ(test::readWavHeader(path).dataLength, 20000u);

    // Closing a finished writer reports at once.
    bool again = false;
    writer->close([&again] { again = true; });
    EXPECT_TRUE(again);
}

TEST_F(WavWriterThreadTest, ABlockThatDoesNotFitEndsTheFileAndIsReportedOnce)
{
    auto writer = open(4000);
    const QByteArray block(1000, '\x07');
    ASSERT_TRUE(writer->append(block.constData(), block.size()));
    const QByteArray tooLarge(4001, '\x08');
    EXPECT_FALSE(writer->append(tooLarge.constData(), tooLarge.size()));
    EXPECT_FALSE(writer->append(block.constData(), block.size()));
    const QStringList failures = reports.waitForFailure();
    EXPECT_TRUE(writer->wait(std::chrono::milliseconds(-1)));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.at(0).contains("could not keep up")) << failures.at(0).toStdString();
    EXPECT_TRUE(writer->hasFailed());
    EXPECT_EQ(writer->bytesWritten(), 1000);
    EXPECT_EQ(test::readWavHeader(path).dataLength, 1000u);
    EXPECT_EQ(QFile(path).size(), 44 + 1000);
}

TEST_F(WavWriterThreadTest, AFullDiskIsReportedOnceAndTheFileKeepsWholeFrames)
{
    std::signal(SIGXFSZ, SIG_IGN);
    auto writer = open(100000);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 44 + 5001; // one byte into a frame
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QByteArray block(2000, '\x09');
    for (int i = 0; i < 5; ++i)
        writer->append(block.constData(), block.size());
    const QStringList failures = reports.waitForFailure();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    EXPECT_FALSE(writer->append(block.constData(), block.size()));
    EXPECT_TRUE(writer->wait(std::chrono::milliseconds(-1)));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.at(0).contains("File too large")) << failures.at(0).toStdString();
    EXPECT_EQ(writer->bytesWritten(), 5000);
    EXPECT_TRUE(writer->finishError().isEmpty()) << "the failure was reported already";
    EXPECT_EQ(test::readWavHeader(path).dataLength, 5000u);
    EXPECT_EQ(QFile(path).size(), 44 + 5000);
    EXPECT_NEAR(test::soxDurationSeconds(path), 1250 / 48000.0, 1e-6);
}

TEST_F(WavWriterThreadTest, NoHandlerRunsOnceWaitHasReturned)
{
    auto writer = open(4000);
    EXPECT_TRUE(writer->wait(std::chrono::milliseconds(-1)));
    // Refused after the wait, and nobody is told: the owner is done with the writer.
    const QByteArray tooLarge(8000, '\x01');
    EXPECT_FALSE(writer->append(tooLarge.constData(), tooLarge.size()));
    writer.reset();
    EXPECT_TRUE(reports.failures.isEmpty());
    EXPECT_EQ(test::readWavHeader(path).dataLength, 0u);
}

} // namespace
} // namespace vorlen
