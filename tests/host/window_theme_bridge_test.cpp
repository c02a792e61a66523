/*
 * Checks the window theme channel from both ends. In the bridge tests a call goes from a channel
 * through an in-process messenger to the bridge, which recolours the window last given to
 * setWindow; the tests then read that window's palette. The window is set on the class and not on
 * a bridge object, so it is shared state that the fixture sets before a test and clears after it.
 * The later suites put a fake service in the bridge's place, to record what WindowTheme::apply
 * sends or to fail in a chosen way.
 */
#include "host/window_theme_bridge.h"
#include "run_task.h"
#include "vorlen_channels/in_process_messenger.h"
#include "vorlen_channels/method_call.h"
#include "vorlen_channels/method_channel.h"
#include "vorlen_channels/method_result.h"
#include "vorlen_channels/not_implemented_error.h"
#include "vorlen_client/services/window_theme/window_theme.h"

#include <QCoro/QCoroTask>
#include <QMainWindow>
#include <QPalette>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace vorlen {
namespace {

// Compared exactly with the bridge's result, so these must come from the same fractions. QColor
// keeps 16 bits per channel: 0.98f becomes 64224, while its nearest 8-bit value, 250, would be
// stored as 64250 and compare unequal.
const QColor lightLook = QColor::fromRgbF(0.98f, 0.984f, 0.988f);
const QColor darkLook = QColor::fromRgbF(0.086f, 0.094f, 0.114f);
// Equal to neither look, so a window that still has this colour was not styled at all.
const QColor untouched(0x12, 0x34, 0x56);

QColor background(const QWidget& window)
{
    return window.palette().color(QPalette::Window);
}

// Changes one role in a copy of the palette, so the window's other colours stay as they were.
// setColor without a group covers the active, inactive and disabled groups alike.
void paint(QWidget& window, const QColor& colour)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colour);
    window.setPalette(palette);
}

class WindowThemeBridgeTest : public ::testing::Test
{
protected:
    WindowThemeBridgeTest()
    {
        paint(*window, untouched);
        WindowThemeBridge::setWindow(window.get());
    }
    // The body runs before the members are destroyed, so the shared pointer is cleared while the
    // window still exists and cannot leak into the next test.
    ~WindowThemeBridgeTest() override { WindowThemeBridge::setWindow(nullptr); }

    // Runs the event loop until the reply is in. A null reply comes back as an invalid QVariant,
    // and a failed call throws out of runTask.
    QVariant applyTheme(const QVariant& arguments)
    {
        return test::runTask(caller.invokeMethod(QStringLiteral("applyTheme"), arguments));
    }

    // Declared before the bridge and the channel, which are built on it; members are destroyed in
    // reverse order, so it outlives both.
    InProcessMessenger messenger;
    WindowThemeBridge bridge{messenger};
    MethodChannel caller{QStringLiteral("vorlen/window_theme"), messenger};
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
};

struct BrightnessCase
{
    const char* brightness;
    // True when the light look is expected, false when the dark one is.
    bool light;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter in
// failure messages, in place of a dump of its bytes.
void PrintTo(const BrightnessCase& value, std::ostream* out)
{
    *out << '"' << value.brightness << '"';
}

class WindowThemeBridgeBrightnessTest : public WindowThemeBridgeTest,
                                        public ::testing::WithParamInterface<BrightnessCase>
{};

TEST_P(WindowThemeBridgeBrightnessTest, AppliesTheLookThenRepliesWithNoValue)
{
    const QColor expected = GetParam().light ? lightLook : darkLook;
    // Start from the other look, so that the change itself is seen.
    paint(*window, GetParam().light ? darkLook : lightLook);

    const QVariant reply = applyTheme(QVariantMap{{"brightness", QString::fromUtf8(GetParam().brightness)}});

    // An invalid QVariant is the reply without a value; an error reply would have thrown already.
    EXPECT_FALSE(reply.isValid());
    EXPECT_EQ(background(*window), expected);
    // The paint helper does not touch this flag, so it has to be the bridge that turned it on.
    // With it, Qt fills the widget's background from the palette.
    EXPECT_TRUE(window->autoFillBackground());
}

// Just the exact string "light" gives the light look. Any other string here gives the dark one,
// including "Light" with a capital and the empty string.
INSTANTIATE_TEST_SUITE_P(Brightness, WindowThemeBridgeBrightnessTest,
                         ::testing::Values(BrightnessCase{"light", true}, BrightnessCase{"dark", false},
                                           BrightnessCase{"system", false}, BrightnessCase{"Light", false},
                                           BrightnessCase{"", false}),
                         [](const auto& info) {
                             // Test names may not be empty, so the case with the empty string
                             // needs a name of its own.
                             const std::string name = info.param.brightness;
                             return name.empty() ? std::string("empty") : name;
                         });

TEST_F(WindowThemeBridgeTest, SwitchesBackAndForth)
{
    applyTheme(QVariantMap{{"brightness", "light"}});
    EXPECT_EQ(background(*window), lightLook);
    applyTheme(QVariantMap{{"brightness", "dark"}});
    EXPECT_EQ(background(*window), darkLook);
    applyTheme(QVariantMap{{"brightness", "light"}});
    EXPECT_EQ(background(*window), lightLook);
}

struct IgnoredArguments
{
    // Serves both as the printed value and as the test name's suffix, so it may hold no spaces or
    // punctuation.
    const char* name;
    QVariant arguments;
};

void PrintTo(const IgnoredArguments& value, std::ostream* out)
{
    *out << value.name;
}

class WindowThemeBridgeIgnoredArgumentsTest : public WindowThemeBridgeTest,
                                              public ::testing::WithParamInterface<IgnoredArguments>
{};

TEST_P(WindowThemeBridgeIgnoredArgumentsTest, RepliesWithNoValueAndChangesNothing)
{
    const QVariant reply = applyTheme(GetParam().arguments);
    EXPECT_FALSE(reply.isValid());
    // A styling queued by mistake would have run by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(background(*window), untouched);
}

// A missing or non-string brightness must not be treated like an unknown string, which would turn
// the window dark. The integer and bool cases matter here because QVariant converts them readily:
// 1 would become "1" and true would become "true", and both would then count as "not light".
INSTANTIATE_TEST_SUITE_P(
    NotAMapOrNoStringBrightness, WindowThemeBridgeIgnoredArgumentsTest,
    ::testing::Values(IgnoredArguments{"NoArguments", QVariant()},
                      IgnoredArguments{"String", QStringLiteral("light")},
                      IgnoredArguments{"List", QVariantList{"light"}},
                      IgnoredArguments{"EmptyMap", QVariantMap{}},
                      IgnoredArguments{"IntegerBrightness", QVariantMap{{"brightness", 1}}},
                      IgnoredArguments{"BoolBrightness", QVariantMap{{"brightness", true}}},
                      IgnoredArguments{"ListBrightness", QVariantMap{{"brightness", QVariantList{"light"}}}},
                      IgnoredArguments{"OtherKey", QVariantMap{{"theme", "light"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixture's pointer is never replaced here, so window() returning null shows that the bridge
// notices the destruction by itself.
TEST_F(WindowThemeBridgeTest, AWindowThatIsGoneIsLeftAloneAndTheCallSucceeds)
{
    window.reset();
    EXPECT_EQ(WindowThemeBridge::window(), nullptr);
    EXPECT_FALSE(applyTheme(QVariantMap{{"brightness", "light"}}).isValid());
}

TEST_F(WindowThemeBridgeTest, AWindowDestroyedWhileTheCallIsUnderWaySucceedsWithoutStyling)
{
    // The call is sent at once but handled on a later turn of the event loop.
    auto call = caller.invokeMethod(QStringLiteral("applyTheme"), QVariantMap{{"brightness", "light"}});
    // Destroyed between sending and handling: the window that existed when the call was made is no
    // longer there when the bridge acts on it.
    window.reset();
    EXPECT_FALSE(test::runTask(std::move(call)).isValid());
}

TEST_F(WindowThemeBridgeTest, NoWindowSetYetSucceedsWithoutStyling)
{
    // Undoes the fixture's setWindow. The window itself stays alive, so its colour can still be
    // checked below.
    WindowThemeBridge::setWindow(nullptr);
    EXPECT_FALSE(applyTheme(QVariantMap{{"brightness", "light"}}).isValid());
    QCoreApplication::processEvents();
    EXPECT_EQ(background(*window), untouched);
}

TEST_F(WindowThemeBridgeTest, OtherMethodsAreNotImplemented)
{
    // The arguments are valid for applyTheme, so the method name alone causes the refusal.
    EXPECT_THROW(
        test::runTask(caller.invokeMethod(QStringLiteral("setTheme"), QVariantMap{{"brightness", "light"}})),
        NotImplementedError);
    EXPECT_EQ(background(*window), untouched);
}

TEST_F(WindowThemeBridgeTest, ADestroyedBridgeNoLongerAnswers)
{
    // A separate messenger, because the fixture's own one already has a live bridge that would
    // answer.
    auto second = std::make_unique<InProcessMessenger>();
    {
        // Registers on the channel and is destroyed at the end of this block, before the call is
        // made. If its handler stayed registered, the call would reach a dead object instead of
        // throwing.
        WindowThemeBridge gone(*second);
    }
    MethodChannel nobody(QStringLiteral("vorlen/window_theme"), *second);
    EXPECT_THROW(test::runTask(
                     nobody.invokeMethod(QStringLiteral("applyTheme"), QVariantMap{{"brightness", "light"}})),
                 NotImplementedError);
}

// The app's side of the channel, against the host's service.
TEST_F(WindowThemeBridgeTest, AppSideCallSendsTheThemeModeAsBrightness)
{
    test::runTask(WindowTheme::apply(messenger, ThemeMode::light));
    EXPECT_EQ(background(*window), lightLook);
    test::runTask(WindowTheme::apply(messenger, ThemeMode::dark));
    EXPECT_EQ(background(*window), darkLook);
}

TEST(WindowThemeCallTest, SendsApplyThemeWithOnlyTheBrightness)
{
    InProcessMessenger messenger;
    MethodChannel service(QStringLiteral("vorlen/window_theme"), messenger);
    QList<MethodCall> calls;
    // Stands in for the bridge: it keeps a copy of the call and replies without a value. The list
    // is captured by reference, so it has to live until both calls are done.
    service.setMethodCallHandler([&calls](const MethodCall& call, const MethodResult& result) {
        calls.append(call);
        result.success();
    });
    test::runTask(WindowTheme::apply(messenger, ThemeMode::dark));
    test::runTask(WindowTheme::apply(messenger, ThemeMode::light));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].method, "applyTheme");
    // Compares the whole map, so an additional key would fail the test as well as a wrong value.
    EXPECT_EQ(calls[0].arguments, QVariant(QVariantMap{{"brightness", "dark"}}));
    EXPECT_EQ(calls[1].arguments, QVariant(QVariantMap{{"brightness", "light"}}));
}

enum class HostFault { errorReply, notImplemented, noService, throwingHandler, noReply };

const char* faultName(HostFault fault)
{
    switch (fault) {
    case HostFault::errorReply:
        return "ErrorReply";
    case HostFault::notImplemented:
        return "NotImplemented";
    case HostFault::noService:
        return "NoService";
    case HostFault::throwingHandler:
        return "ThrowingHandler";
    case HostFault::noReply:
        return "NoReply";
    }
    // The switch has no default, which lets compilers warn about an enumerator without a case;
    // this line serves values outside the enumeration.
    return "Unknown";
}

void PrintTo(HostFault fault, std::ostream* out)
{
    *out << faultName(fault);
}

class WindowThemeCallFailureTest : public ::testing::TestWithParam<HostFault>
{};

// Theming is a best effort on the app's side: whatever the host does, the task returned by apply
// has to finish and must not throw.
TEST_P(WindowThemeCallFailureTest, AFailingOrMissingServiceIsIgnored)
{
    InProcessMessenger messenger;
    MethodChannel service(QStringLiteral("vorlen/window_theme"), messenger);
    switch (GetParam()) {
    case HostFault::errorReply:
        service.setMethodCallHandler([](const MethodCall&, const MethodResult& result) {
            result.error(QStringLiteral("window_error"), QStringLiteral("no window"));
        });
        break;
    case HostFault::notImplemented:
        service.setMethodCallHandler(
            [](const MethodCall&, const MethodResult& result) { result.notImplemented(); });
        break;
    // The channel object exists but has no handler, so nothing answers under its name.
    case HostFault::noService:
        break;
    case HostFault::throwingHandler:
        service.setMethodCallHandler(
            [](const MethodCall&, const MethodResult&) { throw std::runtime_error("broken"); });
        break;
    case HostFault::noReply:
        // The answer slot is dropped unanswered.
        service.setMethodCallHandler([](const MethodCall&, const MethodResult&) {});
        break;
    }
    EXPECT_NO_THROW(test::runTask(WindowTheme::apply(messenger, ThemeMode::light)));
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowThemeCallFailureTest,
                         ::testing::Values(HostFault::errorReply, HostFault::notImplemented,
                                           HostFault::noService, HostFault::throwingHandler,
                                           HostFault::noReply),
                         [](const auto& info) { return std::string(faultName(info.param)); });

} // namespace
} // namespace vorlen
