/*
 * Builds the settings dialog and keeps its controls in step with the locale and theme controllers.
 * A change by the user goes from the control to its controller, whose change signal comes back to
 * relabel() or showChoices(), which read the controller again and redraw. The dialog keeps no copy
 * of either choice, so a change made elsewhere shows here too. The upload and echo sections get
 * their texts from relabel(), while the call detection section listens for the locale itself.
 */
#include "vorlen_client/account/app_settings_dialog.h"

#include "vorlen_client/account/call_detection_settings_section.h"
#include "vorlen_client/account/echo_settings_section.h"
#include "vorlen_client/account/upload_settings_section.h"
#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/l10n/locale_controller.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/theme_mode_controller.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"
#include "vorlen_client/widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kContentWidth = 360;
constexpr int kIconSize = 20;

// The icon font draws the name put in as text as a glyph, so a name must be one the font knows.
// The colour is read at the moment of the call; showChoices() therefore calls this again for the
// theme icon.
void setIcon(QLabel* label, const QString& name)
{
    label->setFont(materialIconFont(kIconSize));
    label->setText(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, currentVorlenColors().textMuted());
    label->setPalette(palette);
}

} // namespace

// The widgets are created without a parent; adding them to the layouts hands them to the dialog,
// which then owns them.
AppSettingsDialog::AppSettingsDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container), m_heading(new QLabel), m_languageLabel(new QLabel),
      m_language(new QComboBox), m_themeIcon(new QLabel), m_darkLabel(new QLabel), m_dark(new ToggleSwitch),
      m_uploads(new UploadSettingsSection(container)), m_echo(new EchoSettingsSection(container)),
      m_close(new QPushButton)
{
    setObjectName(QStringLiteral("appSettingsDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    setThemeRole(m_heading, "dialogTitle");
    column->addWidget(m_heading);

    auto* languageRow = new QHBoxLayout;
    auto* globe = new QLabel;
    setIcon(globe, QStringLiteral("language"));
    languageRow->addWidget(globe);
    languageRow->addWidget(m_languageLabel, 1);
    m_language->setObjectName(QStringLiteral("languageBox"));
    // The order is fixed: index 0 is English and 1 is Swedish, as relabel() and showChoices()
    // assume. The items are added before currentIndexChanged is connected, because the first one
    // added becomes current and would otherwise set the locale to English.
    m_language->addItem(QString(), QStringLiteral("en"));
    m_language->addItem(QString(), QStringLiteral("sv"));
    m_languageLabel->setBuddy(m_language);
    languageRow->addWidget(m_language);
    column->addLayout(languageRow);

    auto* themeRow = new QHBoxLayout;
    m_themeIcon->setObjectName(QStringLiteral("themeIcon"));
    themeRow->addWidget(m_themeIcon);
    themeRow->addWidget(m_darkLabel, 1);
    m_dark->setObjectName(QStringLiteral("darkThemeSwitch"));
    m_dark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    themeRow->addWidget(m_dark);
    column->addLayout(themeRow);
    column->addWidget(m_uploads);
    column->addWidget(m_echo);

    column->addWidget(new CallDetectionSettingsSection(container));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close->setObjectName(QStringLiteral("appSettingsClose"));
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    // The 48 is the left and right margins of 24 each, so the dialog is at least 360 + 48 = 408
    // wide.
    setMinimumWidth(kContentWidth + 48);

    // The lambdas below hold these controllers by reference, so both must live as long as the
    // dialog.
    LocaleController& locale = container.read(localeProvider);
    ThemeModeController& theme = container.read(themeModeProvider);
    // The controls act on their shown value changing, however it changed; showChoices() sets them
    // with signals blocked.
    connect(m_language, &QComboBox::currentIndexChanged, this, [this, &locale](int index) {
        locale.setLocale(QLocale(m_language->itemData(index).toString()));
    });
    connect(m_dark, &QAbstractButton::toggled, this,
            [&theme](bool dark) { theme.setThemeMode(dark ? ThemeMode::dark : ThemeMode::light); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(&locale, &LocaleController::localeChanged, this, [this] { relabel(); });
    connect(&theme, &ThemeModeController::themeModeChanged, this, [this] { showChoices(); });
    relabelOnLanguageChange(this, [this] { relabel(); });
    relabel();
}

void AppSettingsDialog::relabel()
{
    // From the chosen locale itself: the dialog follows the choice in the same turn.
    const VorlenL10n texts = VorlenL10n::of(m_container.read(localeProvider).locale());
    setWindowTitle(texts.appSettings());
    m_heading->setText(texts.appSettings());
    m_languageLabel->setText(texts.language());
    m_language->setItemText(0, texts.english());
    m_language->setItemText(1, texts.swedish());
    m_language->setAccessibleName(texts.language());
    m_darkLabel->setText(texts.darkTheme());
    // The row's label shows the name; the switch only carries it for assistive technology.
    m_dark->setAccessibleName(texts.darkTheme());
    m_close->setText(texts.close());
    m_uploads->relabel(m_container.read(localeProvider).locale());
    m_echo->relabel(m_container.read(localeProvider).locale());
    // The selected entries are set again after the texts, so one call to relabel() brings the
    // whole dialog up to date.
    showChoices();
}

void AppSettingsDialog::showChoices()
{
    const QLocale locale = m_container.read(localeProvider).locale();
    {
        const QSignalBlocker blocker(m_language);
        // A locale in a language other than Swedish shows as English: Swedish for Finland gives
        // index 1, German gives 0.
        m_language->setCurrentIndex(locale.language() == QLocale::Swedish ? 1 : 0);
    }
    const bool dark = m_container.read(themeModeProvider).themeMode() == ThemeMode::dark;
    {
        // Without the blocker, setChecked() would emit toggled and the shown state would be
        // written back to the theme controller as if the user had chosen it.
        const QSignalBlocker blocker(m_dark);
        m_dark->setChecked(dark);
    }
    setIcon(m_themeIcon, dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"));
}

AppSettingsDialog* showAppSettingsSheet(ProviderContainer& container, QWidget* parent)
{
    auto* dialog = new AppSettingsDialog(container, parent);
    // open() returns at once and nobody deletes the dialog by hand, so this attribute frees it. A
    // caller that keeps the returned pointer must expect it to dangle after closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace vorlen
