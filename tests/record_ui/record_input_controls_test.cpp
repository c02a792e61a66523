/*
 * Checks how the microphone picker and its level meters turn plain values into what is shown.
 * Devices, the selected id and a loading flag go in through setters; the face text, the menu
 * entries and their check marks come out, and a choice in the menu leaves as a signal. Labels are
 * tidied for display, while the emitted device stays as it was given. The meeting audio row comes
 * and goes with an optional level.
 */
#include "record_ui_test_support.h"
#include "vorlen_client/screens/record/views/audio_input_meter.h"
#include "vorlen_client/screens/record/views/device_label.h"
#include "vorlen_client/screens/record/views/input_device_selector_shell.h"
#include "vorlen_client/screens/record/views/record_input_controls.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

AudioInputDevice device(const char* id, const char* label)
{
    return {QString::fromLatin1(id), QString::fromUtf8(label)};
}

// The order matters, since tests pick actions and devices by index. The three labels cover padding
// to be trimmed, a plain name and a blank one that must fall back to the default text.
const QList<AudioInputDevice> kDevices{device("usb", "  USB headset  "),
                                       device("builtin", "Built-in microphone"), device("blank", "   ")};

class RecordInputControlsTest : public ::testing::Test
{
protected:
    RecordInputControlsTest()
    {
        test::useAppFonts();
        controls.resize(420, 240);
        controls.show();
    }

    // Read afresh from the menu in display order, so it reflects the latest setDevices() call.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction* action : controls.deviceMenu()->actions())
            texts.append(action->text());
        return texts;
    }

    RecordInputControls controls;
};

TEST(DeviceLabelTest, TrimsAndFallsBackToTheDefaultMicrophone)
{
    EXPECT_EQ(deviceLabel(device("a", "  Headset \n")), QStringLiteral("Headset"));
    EXPECT_EQ(deviceLabel(device("a", " \t ")), QStringLiteral("Default microphone"));
    EXPECT_EQ(deviceLabel(device("a", "")), QStringLiteral("Default microphone"));
}

TEST_F(RecordInputControlsTest, WhileLoadingTheFaceIsDisabledAndChecksTheMicrophone)
{
    controls.setLoading(true);
    // Devices arrive while loading is still on, so the loading text must win. The selection is
    // kept all the same: once loading ends the face shows "USB headset" without a second
    // setDevices().
    controls.setDevices(kDevices, QStringLiteral("usb"));
    InputDeviceSelectorShell* face = controls.selector();
    EXPECT_FALSE(face->isEnabled());
    EXPECT_EQ(face->text(), QStringLiteral("Checking microphone…"));
    EXPECT_EQ(face->height(), InputDeviceSelectorShell::faceHeight);
    {
        // Scoped so that English is back before the face text is checked again after loading.
        test::ScopedLanguage swedish(&controls, QLocale::Swedish);
        EXPECT_EQ(face->text(), QStringLiteral("Kontrollerar mikrofonen…"));
        EXPECT_EQ(controls.findChild<QLabel*>(QStringLiteral("inputDeviceLabel"))->text(),
                  QStringLiteral("Ljudingång"));
    }
    controls.setLoading(false);
    EXPECT_TRUE(face->isEnabled());
    EXPECT_EQ(face->text(), QStringLiteral("USB headset"));
}

TEST_F(RecordInputControlsTest, WithoutDevicesTheFaceReadsDefaultMicrophone)
{
    controls.setDevices({}, std::nullopt);
    EXPECT_FALSE(controls.selector()->isEnabled());
    EXPECT_EQ(controls.selector()->text(), QStringLiteral("Default microphone"));
    // Clicking a disabled face must leave the menu closed, as there is nothing to choose.
    QTest::mouseClick(controls.selector(), Qt::LeftButton);
    EXPECT_FALSE(controls.deviceMenu()->isVisible());
}

TEST_F(RecordInputControlsTest, TheMenuListsDevicesWithTheSelectedOneMarked)
{
    controls.setDevices(kDevices, QStringLiteral("builtin"));
    InputDeviceSelectorShell* face = controls.selector();
    EXPECT_TRUE(face->isEnabled());
    EXPECT_EQ(face->text(), QStringLiteral("Built-in microphone"));
    EXPECT_EQ(face->toolTip(), QStringLiteral("Input device"));
    EXPECT_EQ(face->accessibleName(), QStringLiteral("Input device"));
    // The blank label is listed as "Default microphone" rather than dropped, so menu positions
    // still match those in kDevices.
    EXPECT_EQ(menuTexts(), (QStringList{QStringLiteral("USB headset"), QStringLiteral("Built-in microphone"),
                                        QStringLiteral("Default microphone")}));
    const QList<QAction*> actions = controls.deviceMenu()->actions();
    EXPECT_FALSE(actions.at(0)->isChecked());
    EXPECT_TRUE(actions.at(1)->isChecked());
    // The selected entry is also heavier, so the mark doesn't rest on the check state alone.
    EXPECT_GT(actions.at(1)->font().weight(), actions.at(0)->font().weight());

    QTest::mouseClick(face, Qt::LeftButton);
    QMenu* menu = controls.deviceMenu();
    // Popups may open through the event loop, so this retries; actionGeometry() is read once the
    // menu has been laid out.
    QTRY_VERIFY(menu->isVisible());
    EXPECT_EQ(menu->actionGeometry(actions.at(0)).height(), RecordInputControls::menuItemHeight);
    EXPECT_GE(menu->width(), face->width());
    menu->hide();

    // An id that no device has: the face falls back, nothing is marked.
    controls.setDevices(kDevices, QStringLiteral("gone"));
    EXPECT_EQ(face->text(), QStringLiteral("Default microphone"));
    for (QAction* action : controls.deviceMenu()->actions())
        EXPECT_FALSE(action->isChecked());
}

TEST_F(RecordInputControlsTest, ChoosingADeviceEmitsIt)
{
    controls.setDevices(kDevices, QStringLiteral("usb"));
    QSignalSpy chosen(&controls, &RecordInputControls::deviceChosen);
    controls.selector()->setFocus();
    QTest::keyClick(controls.selector(), Qt::Key_Space);
    QMenu* menu = controls.deviceMenu();
    QTRY_VERIFY(menu->isVisible());
    menu->actions().at(2)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    // The whole device comes back with its blank label untouched, which shows that the fallback
    // text is for display only.
    EXPECT_EQ(chosen.at(0).at(0).value<AudioInputDevice>(), kDevices.at(2));
}

TEST_F(RecordInputControlsTest, MetersFollowTheLevelsAndTheMeetingAudioRowOnlyWhileSet)
{
    controls.setLevel(0.5);
    // Lit segments grow in step with the level: 0.5 lights 12 here and 0.25 lights 6 below.
    EXPECT_EQ(controls.meter()->litCount(), 12);
    auto* row = controls.findChild<QWidget*>(QStringLiteral("meetingAudioLevelRow"));
    // isVisibleTo() asks whether the row would show if the controls did, so the result doesn't
    // hang on the window itself being visible.
    EXPECT_FALSE(row->isVisibleTo(&controls));
    controls.setMeetingAudioLevel(0.25);
    EXPECT_TRUE(row->isVisibleTo(&controls));
    EXPECT_EQ(controls.meetingAudioMeter()->litCount(), 6);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("meetingAudioLevelLabel"))->text(),
              QStringLiteral("Meeting audio"));
    controls.setMeetingAudioLevel(std::nullopt);
    EXPECT_FALSE(row->isVisibleTo(&controls));
}

} // namespace
} // namespace vorlen
