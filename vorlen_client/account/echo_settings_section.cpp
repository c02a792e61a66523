/*
 * Shows the echo removal setting as a labelled switch with a hint below it. Toggling the switch
 * writes to the setting, and the setting's signals lead back to showChoice(), which reads the
 * value again. The section does not follow the language by itself: its owner must call relabel()
 * once after construction and again at each change of locale.
 */
#include "vorlen_client/account/echo_settings_section.h"

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/echo_removal_provider.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"
#include "vorlen_client/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vorlen {

namespace {

void setMuted(QLabel* label)
{
    // Works on a copy of the label's own palette, so that just the text colour differs and the
    // other colours stay. The colour is the one in force at the time of the call.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, currentVorlenColors().textMuted());
    label->setPalette(palette);
}

} // namespace

EchoSettingsSection::EchoSettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_heading(new QLabel), m_icon(new QLabel),
      m_removeEchoLabel(new QLabel), m_removeEcho(new ToggleSwitch), m_hint(new QLabel)
{
    setObjectName(QStringLiteral("echoSettingsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    m_heading->setObjectName(QStringLiteral("echoSettingsHeading"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    column->addWidget(m_heading);

    auto* row = new QHBoxLayout;
    m_icon->setFont(materialIconFont(20));
    m_icon->setText(QStringLiteral("speaker_phone"));
    setMuted(m_icon);
    row->addWidget(m_icon);
    row->addWidget(m_removeEchoLabel, 1);
    m_removeEcho->setObjectName(QStringLiteral("removeEchoSwitch"));
    m_removeEcho->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_removeEcho);
    column->addLayout(row);

    m_hint->setObjectName(QStringLiteral("removeEchoHint"));
    m_hint->setWordWrap(true);
    setMuted(m_hint);
    column->addWidget(m_hint);

    // The toggled handler keeps a reference to this setting, so the setting must outlive the
    // section.
    EchoRemovalSetting& setting = container.read(echoRemovalProvider);
    connect(m_removeEcho, &QAbstractButton::toggled, this, [&setting](bool on) { setting.setEnabled(on); });
    connect(&setting, &EchoRemovalSetting::enabledChanged, this, [this] { showChoice(); });
    // Loading is reported separately from a change; when the stored value arrives after
    // construction, the switch is set from it here.
    connect(&setting, &StoredChoice::loaded, this, [this] { showChoice(); });
    // Shows the value the setting holds now, without waiting for a signal.
    showChoice();
}

void EchoSettingsSection::relabel(const QLocale& locale)
{
    const VorlenL10n texts = VorlenL10n::of(locale);
    m_heading->setText(texts.echoSettings());
    m_removeEchoLabel->setText(texts.removeEchoFromMicrophone());
    // The row's label shows the name; the switch only carries it for assistive technology.
    m_removeEcho->setAccessibleName(texts.removeEchoFromMicrophone());
    m_hint->setText(texts.removeEchoHint());
}

void EchoSettingsSection::showChoice()
{
    // setChecked() emits toggled when the state differs. If the setting is on and the switch still
    // off, the switch would turn on and call setEnabled(true) a second time; with signals blocked
    // it just moves.
    const QSignalBlocker blocker(m_removeEcho);
    m_removeEcho->setChecked(m_container.read(echoRemovalProvider).isEnabled());
}

} // namespace vorlen
