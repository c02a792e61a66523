/*
 * Lays out the choices made before a recording: meeting name, folder, camera and system audio,
 * each with its label or hint. User changes leave through the panel's signals, while the setters
 * put values into the widgets with signals blocked, so a value set from outside is not reported
 * back. The folder box always keeps a "no folder" row at index 0, and m_selectedFolder, not the
 * box, holds the chosen id. Texts are filled in by one relabelling function.
 */
#include "vorlen_client/record/record_setup_panel.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/record/folder_choices.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/toggle_switch.h"
#include "vorlen_models/folder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// Created without a parent; adding the label to the panel's layout makes the panel its owner.
QLabel* fieldLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    setThemeRole(label, "fieldLabel");
    return label;
}

QLabel* hintLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setFont(vorlenTextScaleStyle(VorlenTextScaleRole::bodySmall, currentVorlenColors()).font());
    label->setWordWrap(true);
    setThemeRole(label, "muted");
    return label;
}

} // namespace

RecordSetupPanel::RecordSetupPanel(QWidget* parent)
    : QFrame(parent), m_name(new QLineEdit), m_folder(new QComboBox), m_camera(new ToggleSwitch),
      m_systemAudio(new ToggleSwitch)
{
    setObjectName(QStringLiteral("recordSetupPanel"));
    setThemeRole(this, "card");

    auto* nameLabel = fieldLabel(QStringLiteral("meetingNameLabel"));
    m_name->setObjectName(QStringLiteral("meetingNameEdit"));
    nameLabel->setBuddy(m_name);

    auto* folderLabel = fieldLabel(QStringLiteral("folderLabel"));
    m_folder->setObjectName(QStringLiteral("folderPicker"));
    // Width follows the 12-character minimum below rather than the longest folder name, so a long
    // name does not widen the panel.
    m_folder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_folder->setMinimumContentsLength(12);
    // The "no folder" row, without data and with its text set on relabelling. Adding it to the
    // empty box makes it current, which goes unreported because the handler is connected later.
    m_folder->addItem(QString());
    folderLabel->setBuddy(m_folder);
    // Any change of the shown choice (mouse, keys, assistive technology) is the user's: values set
    // from here block the box's signals.
    connect(m_folder, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Row 0 has no data, so its QVariant is invalid and becomes no folder; a row with id "a1"
        // gives "a1".
        const QVariant id = m_folder->itemData(index);
        m_selectedFolder = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
        emit folderChanged(m_selectedFolder);
    });

    m_camera->setObjectName(QStringLiteral("includeCameraSwitch"));
    auto* cameraHint = hintLabel(QStringLiteral("includeCameraHint"));
    // toggled also fires for setChecked(), which is why setIncludeCamera() blocks the switch's
    // signals.
    connect(m_camera, &QAbstractButton::toggled, this, &RecordSetupPanel::includeCameraChanged);
    m_systemAudio->setObjectName(QStringLiteral("includeSystemAudioSwitch"));
    auto* systemAudioHint = hintLabel(QStringLiteral("includeMeetingAudioHint"));
    connect(m_systemAudio, &QAbstractButton::toggled, this, &RecordSetupPanel::includeSystemAudioChanged);

    auto* tip = hintLabel(QStringLiteral("recordNameTip"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    column->addWidget(nameLabel);
    column->addWidget(m_name);
    column->addSpacing(8);
    column->addWidget(folderLabel);
    column->addWidget(m_folder);
    column->addSpacing(8);
    column->addWidget(m_camera);
    column->addWidget(cameraHint);
    column->addSpacing(4);
    column->addWidget(m_systemAudio);
    column->addWidget(systemAudioHint);
    column->addSpacing(8);
    column->addWidget(tip);
    // Takes up spare height below the tip, keeping the fields together at the top.
    column->addStretch(1);

    // The pointers are captured by value since the constructor's locals are gone when the language
    // changes later. Row 0 is renamed in place, which leaves the selection alone.
    relabelOnLanguageChange(this, [=, this] {
        const VorlenL10n texts = l10n();
        nameLabel->setText(texts.meetingNameOptional());
        m_name->setAccessibleName(texts.meetingNameOptional());
        m_name->setPlaceholderText(texts.untitledMeeting());
        folderLabel->setText(texts.folder());
        m_folder->setAccessibleName(texts.folder());
        m_folder->setItemText(0, texts.noFolder());
        m_camera->setLabel(texts.includeCamera());
        m_camera->setAccessibleDescription(texts.includeCameraHint());
        cameraHint->setText(texts.includeCameraHint());
        m_systemAudio->setLabel(texts.includeMeetingAudio());
        m_systemAudio->setAccessibleDescription(texts.includeMeetingAudioHintDesktop());
        systemAudioHint->setText(texts.includeMeetingAudioHintDesktop());
        tip->setText(texts.recordNameTip());
    });
}

void RecordSetupPanel::setFolders(const QList<Folder>& folders)
{
    const QList<FolderChoice> choices = folderChoices(folders);
    // Without this, removing the chosen row would run the index handler and overwrite
    // m_selectedFolder. With rows none, A, B and B chosen, removing B would make A current and
    // report it as the user's choice.
    const QSignalBlocker blocker(m_folder);
    // "No folder" stays; the rest follows the list.
    while (m_folder->count() > 1)
        m_folder->removeItem(m_folder->count() - 1);
    for (const FolderChoice& choice : choices)
        m_folder->addItem(choice.text, choice.id);
    // Finds the remembered id again in the new rows, whose indexes may have moved.
    showSelectedFolder();
}

void RecordSetupPanel::setSelectedFolder(const std::optional<QString>& folderId)
{
    // Stored even if the box has no such row yet; a later setFolders() that brings the id selects
    // it.
    m_selectedFolder = folderId;
    showSelectedFolder();
}

void RecordSetupPanel::showSelectedFolder()
{
    // When called from setFolders() the signals are already blocked; QSignalBlocker restores the
    // earlier state, so they stay blocked there until that method ends.
    const QSignalBlocker blocker(m_folder);
    const int index = m_selectedFolder ? m_folder->findData(*m_selectedFolder) : 0;
    // findData() gives -1 for an id not in the list: the box then shows "no folder" while
    // m_selectedFolder keeps the id.
    m_folder->setCurrentIndex(index < 0 ? 0 : index);
}

void RecordSetupPanel::setIncludeCamera(bool include)
{
    const QSignalBlocker blocker(m_camera);
    m_camera->setChecked(include);
}

void RecordSetupPanel::setIncludeSystemAudio(bool include)
{
    // Keeps includeSystemAudioChanged for switches made by the user.
    const QSignalBlocker blocker(m_systemAudio);
    m_systemAudio->setChecked(include);
}

} // namespace vorlen
