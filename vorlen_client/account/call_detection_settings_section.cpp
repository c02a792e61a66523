/*
 * Offers the call detection modes in a combo box tied to the mode controller. Each entry carries
 * its mode's name as item data; a selection is turned back into a mode through that name and
 * passed to the controller, whose signals then lead to showChoice(). Texts follow the locale
 * controller through relabel(), which ends by showing the current mode again.
 */
#include "vorlen_client/account/call_detection_settings_section.h"

#include "vorlen_client/app_settings_providers.h"
#include "vorlen_client/l10n/locale_controller.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/call_detection/call_detection_mode.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace vorlen {

namespace {

constexpr int kIconSize = 20;
// This order sets the entries' indexes, and relabel() names them by number: 0 is off, 1 suggest, 2
// automatic. Change both together.
constexpr CallDetectionMode kModes[] = {CallDetectionMode::off, CallDetectionMode::suggest,
                                        CallDetectionMode::automatic};

} // namespace

CallDetectionSettingsSection::CallDetectionSettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_label(new QLabel), m_mode(new QComboBox)
{
    setObjectName(QStringLiteral("callDetectionSection"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setFont(materialIconFont(kIconSize));
    icon->setText(QStringLiteral("phone_in_talk"));
    QPalette palette = icon->palette();
    palette.setColor(QPalette::WindowText, currentVorlenColors().textMuted());
    icon->setPalette(palette);
    row->addWidget(icon);
    row->addWidget(m_label, 1);
    m_mode->setObjectName(QStringLiteral("callDetectionModeBox"));
    // The entries go in before currentIndexChanged is connected: the first one added becomes
    // current, which would otherwise switch the mode to off.
    for (const CallDetectionMode mode : kModes)
        m_mode->addItem(QString(), callDetectionModeName(mode));
    m_label->setBuddy(m_mode);
    row->addWidget(m_mode);

    CallDetectionModeController& controller = container.read(callDetectionModeProvider);
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this, &controller](int index) {
        // A name that stands for no mode is ignored, and the controller keeps the mode it has.
        if (const auto mode = callDetectionModeFromName(m_mode->itemData(index).toString()))
            controller.setMode(*mode);
    });
    connect(&controller, &CallDetectionModeController::modeChanged, this, [this] { showChoice(); });
    // The stored choice can arrive after the section is built, so the box is set again once it is
    // loaded.
    connect(&controller, &StoredChoice::loaded, this, [this] { showChoice(); });
    connect(&container.read(localeProvider), &LocaleController::localeChanged, this, [this] { relabel(); });
    relabelOnLanguageChange(this, [this] { relabel(); });
}

void CallDetectionSettingsSection::relabel()
{
    // From the chosen locale itself, as the rest of the dialog: it follows the choice at once.
    const VorlenL10n texts = VorlenL10n::of(m_container.read(localeProvider).locale());
    m_label->setText(texts.callDetectionLabel());
    m_mode->setAccessibleName(texts.callDetectionLabel());
    m_mode->setItemText(0, texts.callDetectionOff());
    m_mode->setItemText(1, texts.callDetectionSuggest());
    m_mode->setItemText(2, texts.callDetectionAutomatic());
    showChoice();
}

void CallDetectionSettingsSection::showChoice()
{
    const CallDetectionMode mode = m_container.read(callDetectionModeProvider).mode();
    const QSignalBlocker blocker(m_mode);
    // Looked up by name rather than by position, so this part does not depend on the order of
    // kModes. The blocker above lasts to the end of the function and keeps the new index from
    // being sent back to the controller as a user's choice.
    m_mode->setCurrentIndex(m_mode->findData(callDetectionModeName(mode)));
}

} // namespace vorlen
