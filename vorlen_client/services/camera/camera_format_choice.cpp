/*
 * Picks the camera format closest to the preset and turns it into caps for the pipeline.
 * chooseCameraFormat() walks the offered structures, has score() narrow each to one concrete
 * format with its distances from the preset, and keeps the best. cameraFormatCaps() then writes
 * that format out, leaving open what the device left open.
 */
#include "vorlen_client/services/camera/camera_format_choice.h"

#include <cstdlib>
#include <gst/gst.h>

namespace vorlen {

namespace {

constexpr int kPresetWidth = 1280;
constexpr int kPresetHeight = 720;
constexpr int kPresetFramerate = 30;

// Formats the encoder and the scaler take without a costly conversion, in that order.
constexpr const char* kPreferredPixelFormats[] = {"I420", "NV12", "YUY2"};

struct Scored
{
    long sizeDistance;
    double rateDistance;
    CameraFormat format;

    bool betterThan(const Scored& other) const
    {
        // Each later criterion counts only on a tie in the one before. Two equal offers are
        // neither better, so the one listed first stays.
        if (sizeDistance != other.sizeDistance)
            return sizeDistance < other.sizeDistance;
        if (rateDistance != other.rateDistance)
            return rateDistance < other.rateDistance;
        return !format.jpeg && other.format.jpeg;
    }
};

bool inSystemMemory(const GstCapsFeatures* features)
{
    // No features at all means plain system memory. Structures bound to other memory, such as
    // DMABuf, are passed over by the caller.
    return !features || gst_caps_features_is_any(features) ||
           gst_caps_features_contains(features, GST_CAPS_FEATURE_MEMORY_SYSTEM_MEMORY);
}

QString preferredPixelFormat(const GstStructure* offer)
{
    if (!gst_structure_has_field(offer, "format"))
        return {};
    for (const char* preferred : kPreferredPixelFormats) {
        // An offer's format can be a single string or a list; intersecting with a probe structure
        // handles both.
        GstStructure* probe = gst_structure_new("video/x-raw", "format", G_TYPE_STRING, preferred, nullptr);
        const bool offered = gst_structure_can_intersect(probe, offer);
        gst_structure_free(probe);
        if (offered)
            return QString::fromLatin1(preferred);
    }
    return {};
}

// The offer fixated towards the preset; none when it has no usable size.
std::optional<Scored> score(const GstStructure* offer)
{
    const bool raw = gst_structure_has_name(offer, "video/x-raw");
    const bool jpeg = gst_structure_has_name(offer, "image/jpeg");
    if (!raw && !jpeg)
        return std::nullopt;
    // A copy, since the offer belongs to the caps and fixating changes it.
    GstStructure* s = gst_structure_copy(offer);
    // A missing size means any size is accepted. It has to be filled in, or reading it back below
    // would fail and the offer would be lost.
    if (!gst_structure_has_field(s, "width"))
        gst_structure_set(s, "width", G_TYPE_INT, kPresetWidth, nullptr);
    if (!gst_structure_has_field(s, "height"))
        gst_structure_set(s, "height", G_TYPE_INT, kPresetHeight, nullptr);
    gst_structure_fixate_field_nearest_int(s, "width", kPresetWidth);
    gst_structure_fixate_field_nearest_int(s, "height", kPresetHeight);
    CameraFormat format;
    format.jpeg = jpeg;
    const bool sized = gst_structure_get_int(s, "width", &format.width) &&
                       gst_structure_get_int(s, "height", &format.height) && format.width > 0 &&
                       format.height > 0;
    if (gst_structure_has_field(s, "framerate")) {
        gst_structure_fixate_field_nearest_fraction(s, "framerate", kPresetFramerate, 1);
        int numerator = 0, denominator = 1;
        if (gst_structure_get_fraction(s, "framerate", &numerator, &denominator) && numerator > 0 &&
            denominator > 0) {
            format.framerateNumerator = numerator;
            format.framerateDenominator = denominator;
        }
    }
    if (raw)
        format.pixelFormat = preferredPixelFormat(s);
    gst_structure_free(s);
    if (!sized)
        return std::nullopt;
    // An offer without a frame rate is scored as if it ran at 30, so it loses nothing to one that
    // states 30; its format keeps 0/1.
    const double rate = format.framerateNumerator > 0 ? format.framerate() : kPresetFramerate;
    // Size distance adds both differences: 1920x1080 gives 640 + 360 = 1000 and 640x480 gives 640
    // + 240 = 880, so the smaller one wins here.
    return Scored{std::abs(format.width - kPresetWidth) + long(std::abs(format.height - kPresetHeight)),
                  std::abs(rate - kPresetFramerate), std::move(format)};
}

} // namespace

double CameraFormat::framerate() const
{
    // 30000/1001 gives about 29.97; an unstated rate gives 0.
    return framerateNumerator > 0 && framerateDenominator > 0
               ? double(framerateNumerator) / framerateDenominator
               : 0.0;
}

std::optional<CameraFormat> chooseCameraFormat(const GstCaps* offered)
{
    if (!offered)
        return std::nullopt;
    std::optional<Scored> best;
    // Empty caps and ANY caps have no structures, so they end with no choice.
    for (guint i = 0; i < gst_caps_get_size(offered); ++i) {
        if (!inSystemMemory(gst_caps_get_features(offered, i)))
            continue;
        std::optional<Scored> candidate = score(gst_caps_get_structure(offered, i));
        if (candidate && (!best || candidate->betterThan(*best)))
            best = std::move(candidate);
    }
    if (!best)
        return std::nullopt;
    return best->format;
}

GstCaps* cameraFormatCaps(const CameraFormat& format)
{
    GstCaps* caps = gst_caps_new_simple(format.jpeg ? "image/jpeg" : "video/x-raw", "width", G_TYPE_INT,
                                        format.width, "height", G_TYPE_INT, format.height, nullptr);
    // An unknown rate or pixel format is left out instead of written as 0/1 or an empty string,
    // which the source would have to match.
    if (format.framerateNumerator > 0)
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, format.framerateNumerator,
                            format.framerateDenominator, nullptr);
    if (!format.pixelFormat.isEmpty())
        gst_caps_set_simple(caps, "format", G_TYPE_STRING, format.pixelFormat.toLatin1().constData(),
                            nullptr);
    return caps;
}

} // namespace vorlen
