#pragma once

#include <QWidget>

class QLabel;
class QLocale;

namespace vorlen {

class ProviderContainer;
class ToggleSwitch;

// The settings dialog's echo group: whether the meeting audio is taken out of the microphone's
// track before it is uploaded.
class EchoSettingsSection : public QWidget
{
    Q_OBJECT

public:
    explicit EchoSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    ToggleSwitch* removeEchoSwitch() const { return m_removeEcho; }
    // Texts in the dialog's language, which may run ahead of the application's.
    void relabel(const QLocale& locale);

private:
    void showChoice();

    ProviderContainer& m_container;
    QLabel* m_heading;
    QLabel* m_icon;
    QLabel* m_removeEchoLabel;
    ToggleSwitch* m_removeEcho;
    QLabel* m_hint;
};

} // namespace vorlen
