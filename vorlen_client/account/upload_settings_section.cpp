/*
 * Builds the switch that decides whether audio is compressed before uploading and keeps it in step
 * with the shared setting. Control runs in a loop: a user's toggle writes to the setting, and the
 * setting's signals lead back to showChoice, which reads the value again and moves the switch. The
 * constructor leaves the heading, switch label and hint without text, so relabel has to be called
 * before they say anything.
 */
#include "vorlen_client/account/upload_settings_section.h"

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/recording/upload_compression_provider.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/material_icon.h"
#include "vorlen_client/widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vorlen {

UploadSettingsSection::UploadSettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_heading(new QLabel), m_icon(new QLabel),
      m_compress(new ToggleSwitch), m_hint(new QLabel)
{
    setObjectName(QStringLiteral("uploadSettingsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    m_heading->setObjectName(QStringLiteral("uploadSettingsHeading"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    column->addWidget(m_heading);

    auto* row = new QHBoxLayout;
    m_icon->setFont(materialIconFont(20));
    m_icon->setText(QStringLiteral("cloud_upload"));
    QPalette palette = m_icon->palette();
    palette.setColor(QPalette::WindowText, currentVorlenColors().textMuted());
    m_icon->setPalette(palette);
    row->addWidget(m_icon);
    // The switch draws its own label on the left and the switch at the row's right end.
    m_compress->setObjectName(QStringLiteral("compressAudioSwitch"));
    m_compress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_compress, 1);
    column->addLayout(row);

    m_hint->setObjectName(QStringLiteral("compressAudioHint"));
    m_hint->setWordWrap(true);
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, currentVorlenColors().textMuted());
    m_hint->setPalette(hintPalette);
    column->addWidget(m_hint);

    // The toggle handler keeps this reference, so the setting has to live at least as long as the
    // section.
    UploadCompressionSetting& setting = container.read(uploadCompressionProvider);
    connect(m_compress, &QAbstractButton::toggled, this, [&setting](bool on) { setting.setEnabled(on); });
    connect(&setting, &UploadCompressionSetting::enabledChanged, this, [this] { showChoice(); });
    // A load that finishes after construction refreshes the switch just as a later change does.
    connect(&setting, &StoredChoice::loaded, this, [this] { showChoice(); });
    showChoice();
}

void UploadSettingsSection::relabel(const QLocale& locale)
{
    const VorlenL10n texts = VorlenL10n::of(locale);
    m_heading->setText(texts.uploadsSettings());
    m_compress->setLabel(texts.compressAudioBeforeUploading());
    m_hint->setText(texts.compressAudioHint());
}

void UploadSettingsSection::showChoice()
{
    // Without the blocker, setChecked would emit toggled when the state differs, and the value
    // just read would be written back to the setting.
    const QSignalBlocker blocker(m_compress);
    m_compress->setChecked(m_container.read(uploadCompressionProvider).isEnabled());
}

} // namespace vorlen
