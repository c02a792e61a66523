/*
 * Checks how the input meter turns a level into lit segments and how those segments change over
 * time. A shown meter fades its segments towards the new level, so the tests poll for the final
 * light, while a hidden one must have it as soon as setLevel returns. Repainting has to reuse the
 * same child objects.
 */
#include "vorlen_client/screens/record/views/audio_input_meter.h"

#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace vorlen {
namespace {

struct LitCase
{
    double level;
    int lit;
};

class LitSegmentsTest : public ::testing::TestWithParam<LitCase>
{};

TEST_P(LitSegmentsTest, RoundsTheClampedLevelToSegments)
{
    EXPECT_EQ(AudioInputMeter::litSegments(GetParam().level), GetParam().lit);
}

// With 24 segments, 0.02 * 24 = 0.48 rounds to 0 and 0.021 * 24 = 0.504 rounds to 1. Levels
// outside 0 to 1 are clamped first, and NaN, which has no order for a clamp to use, has to give 0.
INSTANTIATE_TEST_SUITE_P(Levels, LitSegmentsTest,
                         ::testing::Values(LitCase{0.5, 12}, LitCase{0.02, 0}, LitCase{1.3, 24},
                                           LitCase{0, 0}, LitCase{1, 24}, LitCase{-0.4, 0}, LitCase{0.021, 1},
                                           LitCase{std::numeric_limits<double>::quiet_NaN(), 0}));

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the widget still paints while it is being counted.
        return false;
    }
};

TEST(AudioInputMeterTest, ANewLevelRepaintsTheSameMeterAndFadesItsSegments)
{
    AudioInputMeter meter;
    meter.resize(meter.sizeHint());
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    const QObjectList before = meter.children();
    PaintCounter paints(&meter);

    meter.setLevel(0.5);
    EXPECT_EQ(meter.litCount(), 12);
    QTRY_VERIFY(paints.count > 0);
    EXPECT_EQ(meter.children(), before);
    QTRY_COMPARE(meter.segmentLight(11), 1.0);
    QTRY_COMPARE(meter.segmentLight(0), 1.0);
    EXPECT_EQ(meter.segmentLight(12), 0.0);

    meter.setLevel(0.25);
    EXPECT_EQ(meter.litCount(), 6);
    // From 12 lit segments to 6, indices 6 to 11 fade out, and the two ends of that range are
    // polled; index 5 stays lit.
    QTRY_COMPARE(meter.segmentLight(6), 0.0);
    QTRY_COMPARE(meter.segmentLight(11), 0.0);
    EXPECT_EQ(meter.segmentLight(5), 1.0);
    EXPECT_EQ(meter.children(), before);
}

TEST(AudioInputMeterTest, AHiddenMeterTakesItsLevelAtOnce)
{
    AudioInputMeter meter;
    meter.setLevel(1.0);
    EXPECT_EQ(meter.segmentLight(0), 1.0);
    EXPECT_EQ(meter.segmentLight(AudioInputMeter::segmentCount - 1), 1.0);
    EXPECT_EQ(meter.height(), AudioInputMeter::segmentHeight);
}

} // namespace
} // namespace vorlen
