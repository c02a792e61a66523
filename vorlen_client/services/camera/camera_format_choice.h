#pragma once

#include <QString>
#include <optional>

typedef struct _GstCaps GstCaps;

namespace vorlen {

// The one format the camera is opened with.
struct CameraFormat
{
    bool jpeg = false; // image/jpeg (decoded before the tee), otherwise video/x-raw
    int width = 0;
    int height = 0;
    // 0/1 when the device states no frame rate.
    int framerateNumerator = 0;
    int framerateDenominator = 1;
    // Raw pixel format, empty when the device leaves it open or none of ours is offered.
    QString pixelFormat;

    double framerate() const;
    friend bool operator==(const CameraFormat&, const CameraFormat&) = default;
};

// Of the formats a device offers (its source pad's caps: lists, ranges, several structures), the
// one nearest to the medium preset 1280x720 at 30 fps: size first, then frame rate, then raw over
// JPEG. Only system memory; none when nothing offered can be recorded.
std::optional<CameraFormat> chooseCameraFormat(const GstCaps* offered);

// Fixed caps for a capsfilter after the source; the caller owns them.
GstCaps* cameraFormatCaps(const CameraFormat& format);

} // namespace vorlen
