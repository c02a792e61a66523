/*
 * Checks how the chosen language is loaded from settings and stored there. A controller starts in
 * English and takes up the stored language only when pending events run, so the tests look at it
 * before and after that step. Each test uses temporary settings, which can be reopened to act as a
 * later run of the program.
 */
#include "../temp_settings.h"
#include "vorlen_client/l10n/locale_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

const QString kKey = QString::fromLatin1(LocaleController::settingsKey);

// One stored value and the language the controller should end up with.
struct StoredCase
{
    const char* name;
    QVariant stored; // invalid: nothing stored
    QLocale::Language expected;
};

class LocaleControllerLoad : public ::testing::TestWithParam<StoredCase>
{
protected:
    test::TempSettings m_settings;
};

TEST_P(LocaleControllerLoad, StartsEnglishThenTakesAValidStoredLanguage)
{
    if (GetParam().stored.isValid()) {
        m_settings.store(kKey, GetParam().stored);
    }
    auto settings = m_settings.open();
    LocaleController controller(settings.get());
    // Attached before the load, so it sees the change that the load may cause.
    QSignalSpy changed(&controller, &LocaleController::localeChanged);
    EXPECT_EQ(controller.locale().language(), QLocale::English);
    EXPECT_FALSE(controller.isLoaded());

    test::runPendingEvents();

    EXPECT_TRUE(controller.isLoaded());
    EXPECT_EQ(controller.locale().language(), GetParam().expected);
    // Only Swedish differs from the English start. A rejected value leaves the language alone and
    // announces nothing.
    EXPECT_EQ(changed.count(), GetParam().expected == QLocale::English ? 0 : 1);
    EXPECT_EQ(m_settings.stored(kKey), GetParam().stored) << "loading never rewrites the stored value";
}

// The match is exact: "de" is not offered and "sv_SE" is no bare language code, so both leave
// English. The names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(StoredValues, LocaleControllerLoad,
                         ::testing::Values(StoredCase{"Nothing", QVariant(), QLocale::English},
                                           StoredCase{"Swedish", QStringLiteral("sv"), QLocale::Swedish},
                                           StoredCase{"English", QStringLiteral("en"), QLocale::English},
                                           StoredCase{"German", QStringLiteral("de"), QLocale::English},
                                           StoredCase{"CountryCode", QStringLiteral("sv_SE"),
                                                      QLocale::English},
                                           StoredCase{"Empty", QString(), QLocale::English}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleController, StoresTheLanguageCodeAndALaterRunLoadsIt)
{
    test::TempSettings store;
    {
        auto settings = store.open();
        LocaleController controller(settings.get());
        test::runPendingEvents();
        QSignalSpy changed(&controller, &LocaleController::localeChanged);

        // The country is given to show that it is not stored: Swedish in Finland is saved as "sv".
        controller.setLocale(QLocale(QLocale::Swedish, QLocale::Finland));

        EXPECT_EQ(controller.locale().language(), QLocale::Swedish);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<QLocale>().language(), QLocale::Swedish);
        EXPECT_EQ(store.stored(kKey).toString(), QStringLiteral("sv"));
    }
    // The first controller and its settings object are gone, so the language can come only from
    // the store.
    auto settings = store.open();
    LocaleController nextRun(settings.get());
    test::runPendingEvents();
    EXPECT_EQ(nextRun.locale().language(), QLocale::Swedish);

    // English is written out even though it is the default; otherwise "sv" would stay stored and
    // return at the next start.
    nextRun.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(store.stored(kKey).toString(), QStringLiteral("en"));
}

TEST(LocaleController, AChoiceMadeBeforeTheStoredOneLoadsIsKept)
{
    test::TempSettings store;
    store.store(kKey, QStringLiteral("sv"));
    auto settings = store.open();
    LocaleController controller(settings.get());

    // Set before the events run, so the load finds a choice already made. It must neither bring
    // back "sv" nor leave it in the store.
    controller.setLocale(QLocale(QLocale::English));
    test::runPendingEvents();

    EXPECT_TRUE(controller.isLoaded());
    EXPECT_EQ(controller.locale().language(), QLocale::English);
    EXPECT_EQ(store.stored(kKey).toString(), QStringLiteral("en"));
}

} // namespace
} // namespace vorlen
