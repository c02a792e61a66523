// The settings dialog's choice of what happens when a call starts.

#include "app_test_fixture.h"
#include "vorlen_client/account/app_settings_dialog.h"
#include "vorlen_client/account/call_detection_settings_section.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/call_detection/call_detection_mode.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>

namespace vorlen::test {
namespace {

// Adds the call detection mode to the settings kept in the test's ini file, which makeContainer()
// does not do. The initialiser of container runs before the constructor body, so the override is
// in place before a test builds a dialog.
class CallDetectionSettingsTest : public AppTest
{
protected:
    CallDetectionSettingsTest()
    {
        const QString path = settingsPath();
        container->overrideWith(callDetectionModeProvider, [path](ProviderContainer&) {
            auto* settings = new QSettings(path, QSettings::IniFormat);
            auto controller = std::make_unique<CallDetectionModeController>(settings);
            settings->setParent(controller.get());
            return controller;
        });
    }

    // Looks the box up in the current dialog at each call, so it stays right after a test replaces
    // the dialog. A dialog must exist; null means that it has no such section.
    QComboBox* modeBox() const
    {
        auto* section = dialog->findChild<CallDetectionSettingsSection*>();
        return section ? section->modeBox() : nullptr;
    }

    std::unique_ptr<ProviderContainer> container = makeContainer();
    // Declared after container so that it is destroyed first: it is built from a reference to that
    // container.
    std::unique_ptr<AppSettingsDialog> dialog;
};

TEST_F(CallDetectionSettingsTest, SuggestIsTheDefaultAndAChoiceIsKeptForTheNextRun)
{
    dialog = std::make_unique<AppSettingsDialog>(*container);
    QComboBox* box = modeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("callDetectionModeBox"));
    // The stored mode is loaded asynchronously, so the default is checked only once loading is
    // done.
    ASSERT_TRUE(waitUntil([&] { return container->read(callDetectionModeProvider).isLoaded(); }));
    EXPECT_EQ(box->currentText(), QStringLiteral("Suggest"));
    EXPECT_EQ(box->itemText(0), QStringLiteral("Off"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("Record automatically"));
    EXPECT_EQ(box->accessibleName(), l10n().callDetectionLabel());
    auto* label = dialog->findChild<CallDetectionSettingsSection*>()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);

    // As a screen reader picks an item: the index changes, nothing is activated.
    box->setCurrentIndex(2);
    EXPECT_EQ(container->read(callDetectionModeProvider).mode(), CallDetectionMode::automatic);
    // Reads the ini file through a separate settings object, to check the stored key and word
    // themselves apart from the controller.
    EXPECT_EQ(
        QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("vorlen_call_detection_mode")),
        QStringLiteral("automatic"));

    // The next run reads it back, and the dialog shows it.
    dialog.reset();
    // The old dialog is gone by now, and with it box; the assignment destroys the first container.
    // The constructor's override belonged to that one, so it is repeated below for the new one.
    container = makeContainer();
    const QString path = settingsPath();
    container->overrideWith(callDetectionModeProvider, [path](ProviderContainer&) {
        auto* settings = new QSettings(path, QSettings::IniFormat);
        auto controller = std::make_unique<CallDetectionModeController>(settings);
        settings->setParent(controller.get());
        return controller;
    });
    dialog = std::make_unique<AppSettingsDialog>(*container);
    ASSERT_TRUE(waitUntil([&] { return modeBox()->currentIndex() == 2; }));
    EXPECT_EQ(container->read(callDetectionModeProvider).mode(), CallDetectionMode::automatic);
}

TEST_F(CallDetectionSettingsTest, TheChoicesFollowTheDisplayLanguage)
{
    dialog = std::make_unique<AppSettingsDialog>(*container);
    dialog->languageBox()->setCurrentIndex(1);
    const VorlenL10n swedish = VorlenL10n::of(QLocale(QStringLiteral("sv")));
    ASSERT_TRUE(waitUntil([&] { return modeBox()->itemText(0) == swedish.callDetectionOff(); }));
    // A literal here checks the translation itself; the neighbouring lines would pass with
    // whatever text the catalogue gave.
    EXPECT_EQ(modeBox()->itemText(1), QStringLiteral("Föreslå"));
    EXPECT_EQ(modeBox()->itemText(2), swedish.callDetectionAutomatic());
    EXPECT_EQ(modeBox()->accessibleName(), swedish.callDetectionLabel());
}

// A mode set elsewhere (another window's dialog) shows here too.
TEST_F(CallDetectionSettingsTest, AModeSetElsewhereShows)
{
    dialog = std::make_unique<AppSettingsDialog>(*container);
    ASSERT_TRUE(waitUntil([&] { return container->read(callDetectionModeProvider).isLoaded(); }));
    container->read(callDetectionModeProvider).setMode(CallDetectionMode::off);
    // No wait in between: the box must follow during setMode().
    EXPECT_EQ(modeBox()->currentIndex(), 0);
}

} // namespace
} // namespace vorlen::test
