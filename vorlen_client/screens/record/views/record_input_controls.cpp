/*
 * Lets the user pick a microphone from a popup menu and shows live input levels beneath it. The
 * device list, the selected id and the loading flag are the shared state: setters store them, then
 * refreshFace() derives the closed selector's look and rebuildMenu() derives the entries. A choice
 * travels outwards as deviceChosen() and does not alter the selected id here; the mark and the
 * caption follow when setDevices() brings the new id. Levels bypass this state and go straight to
 * the meters.
 */
#include "vorlen_client/screens/record/views/record_input_controls.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/record/views/audio_input_meter.h"
#include "vorlen_client/screens/record/views/device_label.h"
#include "vorlen_client/screens/record/views/input_device_selector_shell.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace vorlen {

namespace {

QLabel* meterLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setFont(vorlenTextScaleStyle(VorlenTextScaleRole::bodySmall, currentVorlenColors()).font());
    setThemeRole(label, "muted");
    return label;
}

} // namespace

RecordInputControls::RecordInputControls(QWidget* parent)
    : QFrame(parent), m_selector(new InputDeviceSelectorShell), m_menu(new QMenu(this)),
      m_meter(new AudioInputMeter), m_meetingAudioRow(new QWidget), m_meetingAudioMeter(new AudioInputMeter)
{
    setObjectName(QStringLiteral("recordInputControls"));
    setThemeRole(this, "card");

    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("inputDeviceLabel"));
    setThemeRole(title, "fieldLabel");
    title->setBuddy(m_selector);

    m_menu->setObjectName(QStringLiteral("inputDeviceMenu"));
    m_menu->setStyleSheet(
        QStringLiteral("QMenu::item { height: %1px; padding: 0px 16px; }").arg(menuItemHeight));
    connect(m_selector, &QAbstractButton::clicked, this, &RecordInputControls::openMenu);

    m_meter->setObjectName(QStringLiteral("inputLevelMeter"));
    m_meetingAudioMeter->setObjectName(QStringLiteral("meetingAudioLevelMeter"));
    auto* inputLabel = meterLabel(QStringLiteral("inputLevelLabel"));
    auto* meetingAudioLabel = meterLabel(QStringLiteral("meetingAudioLevelLabel"));
    m_meetingAudioRow->setObjectName(QStringLiteral("meetingAudioLevelRow"));

    auto* inputRow = new QWidget;
    inputRow->setObjectName(QStringLiteral("inputLevelRow"));
    auto* input = new QHBoxLayout(inputRow);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(12);
    input->addWidget(inputLabel);
    input->addWidget(m_meter, 1, Qt::AlignVCenter);
    auto* meetingAudio = new QHBoxLayout(m_meetingAudioRow);
    meetingAudio->setContentsMargins(0, 0, 0, 0);
    meetingAudio->setSpacing(12);
    meetingAudio->addWidget(meetingAudioLabel);
    meetingAudio->addWidget(m_meetingAudioMeter, 1, Qt::AlignVCenter);
    // Hidden from the start, so the row stays away until setMeetingAudioLevel() first receives a
    // value.
    m_meetingAudioRow->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(m_selector);
    column->addSpacing(6);
    column->addWidget(inputRow);
    column->addWidget(m_meetingAudioRow);
    column->addStretch(1);

    // The labels without a member are captured as pointers by copy. The layouts make them
    // descendants of this widget, so they live as long as it does. The selector's caption holds
    // translated text too, which is why the menu and the face are redone here along with the
    // labels.
    relabelOnLanguageChange(this, [=, this] {
        const VorlenL10n texts = l10n();
        title->setText(texts.inputDevice());
        inputLabel->setText(texts.inputLevel());
        m_meter->setAccessibleName(texts.inputLevel());
        meetingAudioLabel->setText(texts.meetingAudioLevel());
        m_meetingAudioMeter->setAccessibleName(texts.meetingAudioLevel());
        // Both meters start where the longer label ends.
        const int labelWidth = qMax(inputLabel->sizeHint().width(), meetingAudioLabel->sizeHint().width());
        // The size hints come from the texts, not from a width fixed earlier, so this can shrink
        // as well as grow. With hints of 70 and 110 both labels become 110 wide.
        inputLabel->setFixedWidth(labelWidth);
        meetingAudioLabel->setFixedWidth(labelWidth);
        m_selector->setAccessibleName(texts.inputDevice());
        rebuildMenu();
        refreshFace();
    });
}

// Returning early on equal input keeps a repeated report of the same devices from clearing a menu
// that may be open. Both fields are stored before the two refreshes, because each of them reads
// the list together with the id.
void RecordInputControls::setDevices(const QList<AudioInputDevice>& devices,
                                     const std::optional<QString>& selectedId)
{
    if (devices == m_devices && selectedId == m_selectedId)
        return;
    m_devices = devices;
    m_selectedId = selectedId;
    rebuildMenu();
    refreshFace();
}

void RecordInputControls::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    refreshFace();
}

void RecordInputControls::setLevel(double level)
{
    m_meter->setLevel(level);
}

// Without a level just the row is hidden and the meter keeps its last value; the next real level
// shows the row and overwrites that value in the same call.
void RecordInputControls::setMeetingAudioLevel(std::optional<double> level)
{
    m_meetingAudioRow->setVisible(level.has_value());
    if (level)
        m_meetingAudioMeter->setLevel(*level);
}

// Loading wins over the list, so known devices are not offered while a check runs. Otherwise the
// default microphone text stands unless the selected id is found: with devices a and b, the id b
// gives b's label, while no id or an unknown id c leaves the default text.
void RecordInputControls::refreshFace()
{
    const VorlenL10n texts = l10n();
    QString text;
    const bool pickable = !m_loading && !m_devices.isEmpty();
    if (m_loading) {
        text = texts.checkingMicrophone();
    } else if (m_devices.isEmpty()) {
        text = texts.defaultMicrophone();
    } else {
        text = texts.defaultMicrophone();
        for (const AudioInputDevice& device : std::as_const(m_devices)) {
            if (m_selectedId && device.id == *m_selectedId) {
                text = deviceLabel(device);
                // Stopping at the first match agrees with the single entry that rebuildMenu()
                // marks when ids repeat.
                break;
            }
        }
    }
    m_selector->setText(text);
    m_selector->setAccessibleDescription(text);
    m_selector->setEnabled(pickable);
    m_selector->setToolTip(pickable ? texts.inputDevice() : QString());
    m_selector->setCursor(pickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_selector->updateGeometry();
    m_selector->update();
}

void RecordInputControls::rebuildMenu()
{
    // Clearing deletes the actions the menu owns, and their connections go with them, so
    // rebuilding does not pile up handlers.
    m_menu->clear();
    bool marked = false;
    for (const AudioInputDevice& device : std::as_const(m_devices)) {
        QAction* action = m_menu->addAction(deviceLabel(device));
        // Only the first device with the selected id counts as selected.
        const bool selected = !marked && m_selectedId && device.id == *m_selectedId;
        marked = marked || selected;
        action->setCheckable(true);
        action->setChecked(selected);
        if (selected) {
            QFont heavier = m_menu->font();
            heavier.setWeight(QFont::DemiBold);
            action->setFont(heavier);
        }
        // The device is captured by copy, so the handler does not depend on m_devices, which
        // setDevices() can replace.
        connect(action, &QAction::triggered, this, [this, device] { emit deviceChosen(device); });
    }
}

void RecordInputControls::openMenu()
{
    // The same condition that disables the selector in refreshFace(), checked again so that an
    // empty menu cannot open by another path.
    if (m_loading || m_devices.isEmpty())
        return;
    m_menu->setMinimumWidth(m_selector->width());
    // The menu opens 4 pixels below the selector, aligned with its left edge: for a selector 48
    // high the local point is (0, 52). popup() returns at once, and the choice arrives later
    // through the action's triggered signal.
    m_menu->popup(m_selector->mapToGlobal(QPoint(0, m_selector->height() + 4)));
}

} // namespace vorlen
