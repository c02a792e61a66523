#pragma once

#include <QSize>
#include <QString>
#include <string>

class QImage;

namespace vorlen::test {

// A WAV file of a 440 Hz tone: 16 kHz, mono, 16-bit.
std::string toneWav(int milliseconds);

// Writes an H.264 MP4 of GStreamer's colour bars (30 frames a second, no sound) to path; false
// when gst-launch-1.0 failed.
bool writeTestVideo(const QString& path, int frames, QSize size = {320, 180});

// The fraction of the image's pixels that are not (nearly) black.
double litFraction(const QImage& image);

} // namespace vorlen::test
