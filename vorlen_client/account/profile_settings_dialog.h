#pragma once

#include <QCoroFwd>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorlen {

class BusySpinner;
class ProviderContainer;

// Edits the signed-in user's name; the e-mail is shown but cannot change.
class ProfileSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProfileSettingsDialog(ProviderContainer& container, QWidget* parent = nullptr);

    bool isSaving() const { return m_saving; }
    // Saves the trimmed name; a blank name, or a save already running, does nothing.
    void save();

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void setSaving(bool saving);
    QCoro::Task<void> saveFlow(QString name);

    ProviderContainer& m_container;
    bool m_saving = false;
    QLineEdit* m_name;
    QPushButton* m_cancel;
    QPushButton* m_save;
    BusySpinner* m_spinner;
};

// Opens the dialog, window-modal over parent; it deletes itself when closed.
ProfileSettingsDialog* showProfileSettingsSheet(ProviderContainer& container, QWidget* parent);

} // namespace vorlen
