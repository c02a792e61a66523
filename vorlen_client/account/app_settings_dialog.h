#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vorlen {

class ProviderContainer;
class ToggleSwitch;
class UploadSettingsSection;
class EchoSettingsSection;

// Language, light or dark theme, and how recordings are uploaded; every change applies, and
// shows here, at once.
class AppSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AppSettingsDialog(ProviderContainer& container, QWidget* parent = nullptr);

    QComboBox* languageBox() const { return m_language; }
    ToggleSwitch* darkThemeSwitch() const { return m_dark; }
    QPushButton* closeButton() const { return m_close; }
    UploadSettingsSection* uploadSection() const { return m_uploads; }
    EchoSettingsSection* echoSection() const { return m_echo; }

private:
    void relabel();
    void showChoices();

    ProviderContainer& m_container;
    QLabel* m_heading;
    QLabel* m_languageLabel;
    QComboBox* m_language;
    QLabel* m_themeIcon;
    QLabel* m_darkLabel;
    ToggleSwitch* m_dark;
    UploadSettingsSection* m_uploads;
    EchoSettingsSection* m_echo;
    QPushButton* m_close;
};

// Opens the dialog, window-modal over parent; it deletes itself when closed.
AppSettingsDialog* showAppSettingsSheet(ProviderContainer& container, QWidget* parent);

} // namespace vorlen
