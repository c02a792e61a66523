/*
 * Checks the echo removal setting in a settings section built on its own, and then in the settings
 * dialog. The first test turns the switch off, reads the choice through a second container on the
 * same ini file, and changes the setting directly to see the switch follow. The second changes the
 * dialog's language and compares the texts. Both build the container before the widgets that use
 * it, so the widgets are destroyed first.
 */
#include "app_test_fixture.h"
#include "vorlen_client/account/app_settings_dialog.h"
#include "vorlen_client/account/echo_settings_section.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/echo_removal_provider.h"
#include "vorlen_client/widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

class EchoSettingTest : public AppTest
{};

// A missing label gives an empty string, so a comparison with the expected text fails instead of
// dereferencing null.
QString labelText(const QWidget& parent, const char* name)
{
    const auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

TEST_F(EchoSettingTest, OnByDefaultAndTheChoiceIsKeptForTheNextRun)
{
    auto container = makeContainer();
    EchoRemovalSetting& setting = container->read(echoRemovalProvider);
    ASSERT_TRUE(waitUntil([&] { return setting.isLoaded(); }));
    EchoSettingsSection section(*container);
    EXPECT_TRUE(setting.isEnabled());
    EXPECT_TRUE(section.removeEchoSwitch()->isChecked());

    toggleAsAssistiveTechnology(section.removeEchoSwitch());
    EXPECT_FALSE(setting.isEnabled());
    EXPECT_FALSE(section.removeEchoSwitch()->isChecked());

    // The first container stays alive, because its setting and the section built on it are used
    // again below.
    auto nextRun = makeContainer();
    EchoRemovalSetting& stored = nextRun->read(echoRemovalProvider);
    ASSERT_TRUE(waitUntil([&] { return stored.isLoaded(); }));
    EXPECT_FALSE(stored.isEnabled());

    // Changed elsewhere, the switch shows it.
    setting.setEnabled(true);
    EXPECT_TRUE(section.removeEchoSwitch()->isChecked());
}

TEST_F(EchoSettingTest, TheSettingsDialogHasTheGroupInTheDialogsLanguage)
{
    auto container = makeContainer();
    AppSettingsDialog dialog(*container);
    EchoSettingsSection* section = dialog.echoSection();
    ASSERT_NE(section, nullptr);
    // The dialog is never shown, so isVisible() would be false; this asks whether the section
    // would appear along with it.
    EXPECT_TRUE(section->isVisibleTo(&dialog));
    EXPECT_EQ(labelText(*section, "echoSettingsHeading"), u"Echo");
    EXPECT_EQ(section->removeEchoSwitch()->accessibleName(), u"Remove echo from the microphone");

    const VorlenL10n swedish = VorlenL10n::of(QLocale(QStringLiteral("sv")));
    dialog.languageBox()->setCurrentIndex(1);
    ASSERT_TRUE(
        waitUntil([&] { return labelText(*section, "echoSettingsHeading") == swedish.echoSettings(); }));
    EXPECT_EQ(section->removeEchoSwitch()->accessibleName(), swedish.removeEchoFromMicrophone());
    EXPECT_EQ(labelText(*section, "removeEchoHint"), swedish.removeEchoHint());
    // Guards the checks above: if the Swedish catalogue held the English text, the comparison of
    // names would pass without a change of language.
    EXPECT_NE(swedish.removeEchoFromMicrophone(), u"Remove echo from the microphone");
}

} // namespace
} // namespace vorlen::test
