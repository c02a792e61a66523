// The settings dialog's uploads group and the choice it stores.

#include "app_test_fixture.h"
#include "vorlen_client/account/app_settings_dialog.h"
#include "vorlen_client/account/upload_settings_section.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/upload_compression_provider.h"
#include "vorlen_client/widgets/toggle_switch.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Checks one stored choice, whether audio is compressed before upload, from two sides: the setting
// object read from a provider container and the switch in the settings dialog. The first test
// changes the choice in one container, destroys that container, and builds a second one to see the
// value come back. The second test switches the locale while the dialog exists and compares the
// group's texts with the Swedish ones. In both tests the container is declared before the dialog
// that refers to it, so the dialog is destroyed first.
class UploadSettingsTest : public AppTest
{};

QString labelText(const QWidget& root, const char* name)
{
    // A missing label gives an empty string, so a wrong object name shows up as a failed
    // comparison instead of a null dereference.
    const auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

TEST_F(UploadSettingsTest, CompressionIsOnUntilTurnedOffAndTheChoiceIsKept)
{
    {
        std::unique_ptr<ProviderContainer> container = makeContainer();
        UploadCompressionSetting& setting = container->read(uploadCompressionProvider);
        // The spy is attached before any events run, because wait() counts only an emission that
        // arrives while it is waiting.
        QSignalSpy loaded(&setting, &StoredChoice::loaded);
        ASSERT_TRUE(loaded.wait(20000));
        EXPECT_TRUE(setting.isEnabled());

        AppSettingsDialog dialog(*container);
        ToggleSwitch* toggle = dialog.uploadSection()->compressSwitch();
        EXPECT_TRUE(toggle->isChecked());
        EXPECT_EQ(toggle->accessibleName(), u"Compress audio before uploading");
        EXPECT_EQ(labelText(dialog, "uploadSettingsHeading"), u"Uploads");

        // However the switch changes (a click, a screen reader's toggle), the setting follows.
        toggleAsAssistiveTechnology(toggle);
        EXPECT_FALSE(setting.isEnabled());
        toggle->click();
        EXPECT_TRUE(setting.isEnabled());
        toggle->click();
        EXPECT_FALSE(setting.isEnabled());
        // And the switch follows the setting.
        setting.setEnabled(true);
        EXPECT_TRUE(toggle->isChecked());
        setting.setEnabled(false);
        EXPECT_FALSE(toggle->isChecked());
    }
    // The last value written above is false, while a fresh choice reads true, so false here can
    // only be the stored value.
    std::unique_ptr<ProviderContainer> next = makeContainer();
    UploadCompressionSetting& again = next->read(uploadCompressionProvider);
    QSignalSpy loaded(&again, &StoredChoice::loaded);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(again.isEnabled()) << "the choice outlives the run";
    AppSettingsDialog dialog(*next);
    EXPECT_FALSE(dialog.uploadSection()->compressSwitch()->isChecked());
}

TEST_F(UploadSettingsTest, TheGroupSpeaksTheDialogsLanguage)
{
    std::unique_ptr<ProviderContainer> container = makeContainer();
    AppSettingsDialog dialog(*container);
    container->read(localeProvider).setLocale(QLocale(QStringLiteral("sv")));
    const VorlenL10n swedish = VorlenL10n::of(QLocale(QStringLiteral("sv")));
    ASSERT_TRUE(
        waitUntil([&] { return labelText(dialog, "uploadSettingsHeading") == swedish.uploadsSettings(); }));
    EXPECT_EQ(dialog.uploadSection()->compressSwitch()->accessibleName(),
              swedish.compressAudioBeforeUploading());
    EXPECT_EQ(labelText(dialog, "compressAudioHint"), swedish.compressAudioHint());
    // If the Swedish texts fell back to English, the comparisons above would pass without any
    // translation; this rules that out.
    EXPECT_NE(swedish.compressAudioBeforeUploading(), u"Compress audio before uploading");
}

} // namespace
} // namespace vorlen::test
