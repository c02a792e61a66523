#pragma once

#include "vorlen_client/services/recording/audio_input_device.h"

#include <QFrame>
#include <QList>
#include <optional>

class QLabel;
class QMenu;

namespace vorlen {

class AudioInputMeter;
class InputDeviceSelectorShell;

// The input device picker with the live level of the microphone and, while it is recorded, of
// the meeting audio.
class RecordInputControls : public QFrame
{
    Q_OBJECT
public:
    static constexpr int menuItemHeight = 48;

    explicit RecordInputControls(QWidget* parent = nullptr);

    void setDevices(const QList<AudioInputDevice>& devices, const std::optional<QString>& selectedId);
    void setLoading(bool loading);
    void setLevel(double level);
    // None while no meeting audio is recorded: its meter row is hidden.
    void setMeetingAudioLevel(std::optional<double> level);

    InputDeviceSelectorShell* selector() const { return m_selector; }
    QMenu* deviceMenu() const { return m_menu; }
    AudioInputMeter* meter() const { return m_meter; }
    AudioInputMeter* meetingAudioMeter() const { return m_meetingAudioMeter; }

signals:
    void deviceChosen(const AudioInputDevice& device);

private:
    void refreshFace();
    void rebuildMenu();
    void openMenu();

    QList<AudioInputDevice> m_devices;
    std::optional<QString> m_selectedId;
    bool m_loading = false;

    InputDeviceSelectorShell* m_selector;
    QMenu* m_menu;
    AudioInputMeter* m_meter;
    QWidget* m_meetingAudioRow;
    AudioInputMeter* m_meetingAudioMeter;
};

} // namespace vorlen
