#pragma once

#include <QString>

namespace vorlen::test {

// What a player makes of a video file: the container's view (GstDiscoverer) and the frames that
// actually decode.
struct VideoFileFacts
{
    QString discoverError; // empty when the discoverer read the file
    QString codec;         // caps name of the first video stream, e.g. "video/x-h264"
    int width = 0;
    int height = 0;
    double durationSeconds = 0; // as the container states it
    int decodedFrames = 0;
    double decodedSeconds = 0; // from the first decoded frame's start to the last one's end
    QString decodeError;
};

VideoFileFacts probeVideoFile(const QString& path);

// Top-level MP4 boxes of that type that lie wholly in the file (a file still being written).
int countCompleteBoxes(const QString& path, const char type[4]);

} // namespace vorlen::test
