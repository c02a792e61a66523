#pragma once

#include <QWidget>

class QLabel;

namespace vorlen {

class ProviderContainer;
class ToggleSwitch;

// The settings dialog's uploads group: whether recordings are compressed before they are sent.
class UploadSettingsSection : public QWidget
{
    Q_OBJECT

public:
    explicit UploadSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    ToggleSwitch* compressSwitch() const { return m_compress; }
    // Texts in the dialog's language, which may run ahead of the application's.
    void relabel(const QLocale& locale);

private:
    void showChoice();

    ProviderContainer& m_container;
    QLabel* m_heading;
    QLabel* m_icon;
    ToggleSwitch* m_compress;
    QLabel* m_hint;
};

} // namespace vorlen
