/*
 * Makes media for the playback tests and measures what was drawn from it. The tone is built byte
 * by byte in memory, the video by running GStreamer as a separate process, and litFraction tells
 * pictures from black.
 */
#include "test_media.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <cmath>
#include <cstdint>

namespace vorlen::test {

std::string toneWav(int milliseconds)
{
    const std::uint32_t rate = 16000;
    const std::uint32_t samples = rate * std::uint32_t(milliseconds) / 1000;
    std::string wav = "RIFF";
    auto le32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(char((v >> (8 * i)) & 0xff));
    };
    // The RIFF size leaves out the first 8 bytes: 44 of header less 8 is 36, plus two bytes a
    // sample. One second gives 36 + 32000 = 32036.
    le32(36 + samples * 2);
    wav += "WAVEfmt ";
    le32(16);
    // The length is given because the bytes include zeros, at which a plain literal would end.
    wav += std::string("\x01\x00\x01\x00", 4);
    le32(rate);
    le32(rate * 2);
    wav += std::string("\x02\x00\x10\x00", 4);
    wav += "data";
    le32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto sample = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        wav.push_back(char(sample & 0xff));
        wav.push_back(char((sample >> 8) & 0xff));
    }
    return wav;
}

bool writeTestVideo(const QString& path, int frames, QSize size)
{
    QProcess gst;
    gst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gst.setStandardOutputFile(QProcess::nullDevice());
    gst.start(
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=%1").arg(frames),
         QStringLiteral("!"),
         QStringLiteral("video/x-raw,width=%1,height=%2,framerate=30/1").arg(size.width()).arg(size.height()),
         QStringLiteral("!"), QStringLiteral("videoconvert"), QStringLiteral("!"), QStringLiteral("x264enc"),
         QStringLiteral("speed-preset=ultrafast"), QStringLiteral("key-int-max=15"), QStringLiteral("!"),
         QStringLiteral("mp4mux"), QStringLiteral("!"), QStringLiteral("filesink"),
         QStringLiteral("location=") + path});
    // Also false when the program couldn't be started.
    if (!gst.waitForFinished(120000))
        return false;
    return gst.exitStatus() == QProcess::NormalExit && gst.exitCode() == 0 && QFileInfo(path).size() > 0;
}

double litFraction(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 lit = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            // The three channels are summed, so a dark grey of 20 each (60) still counts as black.
            if (qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 60)
                ++lit;
        }
    }
    const qint64 all = qint64(rgb.width()) * rgb.height();
    // An empty image gives 0 instead of a division by zero.
    return all > 0 ? double(lit) / double(all) : 0.0;
}

} // namespace vorlen::test
