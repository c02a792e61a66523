#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace vorlen {

class ProviderContainer;

// The settings dialog's choice of what happens when a call starts: Off, Suggest or Record
// automatically. A change applies at once and is kept between runs.
class CallDetectionSettingsSection : public QWidget
{
    Q_OBJECT

public:
    explicit CallDetectionSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    QComboBox* modeBox() const { return m_mode; }

private:
    void relabel();
    void showChoice();

    ProviderContainer& m_container;
    QLabel* m_label;
    QComboBox* m_mode;
};

} // namespace vorlen
