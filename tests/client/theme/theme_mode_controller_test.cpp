/*
 * Checks that the controller starts in light mode, takes over a valid stored mode once the event
 * loop runs, and writes later changes to the settings. Each test uses an INI file of its own and
 * opens it through separate QSettings objects. The order matters: the load is queued on
 * construction, so runPendingEvents marks the point before which a stored mode is not yet in
 * force.
 */
#include "../temp_settings.h"
#include "vorlen_client/theme/theme_mode_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

const QString kKey = QString::fromLatin1(ThemeModeController::settingsKey);

struct StoredCase
{
    const char* name;
    QVariant stored; // invalid: nothing stored
    ThemeMode expected;
};

class ThemeModeControllerLoad : public ::testing::TestWithParam<StoredCase>
{
protected:
    test::TempSettings m_settings;
};

TEST_P(ThemeModeControllerLoad, StartsLightThenTakesAValidStoredMode)
{
    // An invalid QVariant leaves the file without the key. The "Empty" row differs: a QVariant
    // holding an empty QString is valid, so it is stored.
    if (GetParam().stored.isValid()) {
        m_settings.store(kKey, GetParam().stored);
    }
    auto settings = m_settings.open();
    ThemeModeController controller(settings.get());
    // The spies are connected before the events run, otherwise the signals of the load would be
    // missed.
    QSignalSpy changed(&controller, &ThemeModeController::themeModeChanged);
    QSignalSpy loaded(&controller, &ThemeModeController::loaded);
    EXPECT_EQ(controller.themeMode(), ThemeMode::light);

    test::runPendingEvents();

    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(controller.themeMode(), GetParam().expected);
    // Light is already the starting mode, so only a stored dark counts as a change.
    EXPECT_EQ(changed.count(), GetParam().expected == ThemeMode::dark ? 1 : 0);
    EXPECT_EQ(m_settings.stored(kKey), GetParam().stored) << "loading never rewrites the stored value";
}

// Only the exact lower-case words are accepted: "Dark" and "system" fall back to light, just like
// a missing value.
INSTANTIATE_TEST_SUITE_P(StoredValues, ThemeModeControllerLoad,
                         ::testing::Values(StoredCase{"Nothing", QVariant(), ThemeMode::light},
                                           StoredCase{"Dark", QStringLiteral("dark"), ThemeMode::dark},
                                           StoredCase{"Light", QStringLiteral("light"), ThemeMode::light},
                                           StoredCase{"WrongCase", QStringLiteral("Dark"), ThemeMode::light},
                                           StoredCase{"System", QStringLiteral("system"), ThemeMode::light},
                                           StoredCase{"Empty", QString(), ThemeMode::light}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThemeModeController, StoresTheModeAndALaterRunLoadsIt)
{
    test::TempSettings store;
    {
        auto settings = store.open();
        ThemeModeController controller(settings.get());
        test::runPendingEvents();
        // Created after the load, so it counts only the change made by setThemeMode.
        QSignalSpy changed(&controller, &ThemeModeController::themeModeChanged);

        controller.setThemeMode(ThemeMode::dark);

        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<ThemeMode>(), ThemeMode::dark);
        // Read through a second QSettings object. Objects on the same file within one process
        // share their data, so the value shows up at once.
        EXPECT_EQ(store.stored(kKey).toString(), QStringLiteral("dark"));
    }
    // The first controller and its settings are gone by now, so the mode can only come from the
    // store.
    auto settings = store.open();
    ThemeModeController nextRun(settings.get());
    test::runPendingEvents();
    EXPECT_EQ(nextRun.themeMode(), ThemeMode::dark);
}

TEST(ThemeModeController, TogglingTwiceReturnsToTheStartAndStoresIt)
{
    test::TempSettings store;
    auto settings = store.open();
    ThemeModeController controller(settings.get());
    test::runPendingEvents();

    controller.toggleDarkLight();
    EXPECT_EQ(controller.themeMode(), ThemeMode::dark);
    EXPECT_EQ(store.stored(kKey).toString(), QStringLiteral("dark"));

    controller.toggleDarkLight();
    EXPECT_EQ(controller.themeMode(), ThemeMode::light);
    EXPECT_EQ(store.stored(kKey).toString(), QStringLiteral("light"));
}

TEST(ThemeModeController, AChoiceMadeBeforeTheStoredOneLoadsIsKept)
{
    test::TempSettings store;
    store.store(kKey, QStringLiteral("dark"));
    auto settings = store.open();
    ThemeModeController controller(settings.get());

    // Light is also the starting mode, so this call changes nothing visible. It must still count
    // as a choice: it replaces the stored dark, and the load that runs afterwards must not bring
    // dark back.
    controller.setThemeMode(ThemeMode::light);
    test::runPendingEvents();

    EXPECT_EQ(controller.themeMode(), ThemeMode::light);
    EXPECT_EQ(store.stored(kKey).toString(), QStringLiteral("light"));
}

} // namespace
} // namespace vorlen
