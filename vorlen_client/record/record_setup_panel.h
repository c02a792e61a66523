#pragma once

#include <QFrame>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace vorlen {

struct Folder;
class ToggleSwitch;

// The idle recording screen's choices: meeting name, folder, camera and meeting-audio switches.
// Values set from outside never emit; every change of a shown value by the user does, however it was
// made (click, key, or an assistive technology's Toggle), so what a control shows is what is asked.
class RecordSetupPanel : public QFrame
{
    Q_OBJECT
public:
    explicit RecordSetupPanel(QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* folderBox() const { return m_folder; }
    ToggleSwitch* cameraSwitch() const { return m_camera; }
    ToggleSwitch* systemAudioSwitch() const { return m_systemAudio; }

    void setFolders(const QList<Folder>& folders);
    // An id not (yet) among the folders shows "No folder" until a folder list holds it.
    void setSelectedFolder(const std::optional<QString>& folderId);
    std::optional<QString> selectedFolder() const { return m_selectedFolder; }
    void setIncludeCamera(bool include);
    void setIncludeSystemAudio(bool include);

signals:
    void folderChanged(std::optional<QString> folderId);
    void includeCameraChanged(bool include);
    void includeSystemAudioChanged(bool include);

private:
    void showSelectedFolder();

    QLineEdit* m_name;
    QComboBox* m_folder;
    ToggleSwitch* m_camera;
    ToggleSwitch* m_systemAudio;
    std::optional<QString> m_selectedFolder;
};

} // namespace vorlen
