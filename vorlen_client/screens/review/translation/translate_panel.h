#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace vorlen {

class BusySpinner;
class FlowLayout;
class ToggleSwitch;

// The translation controls: source language, the target drop-down with its "Translated"
// badges, chips of the languages already translated, the translate button and two switches.
// It holds no state of its own: setData shows the values it is given.
class TranslatePanel : public QWidget
{
public:
    struct Data
    {
        std::optional<QString> sourceLanguage;
        QString activeLocale;
        QStringList translatedLocales;
        bool fullTranslation = false;
        bool showTranslations = true;
        bool busy = false;
    };
    struct Callbacks
    {
        std::function<void(QString)> onLocaleChanged;
        std::function<void(bool)> onFullTranslationChanged;
        std::function<void(bool)> onShowTranslationsChanged;
        std::function<void(QString)> onTranslate;
    };

    explicit TranslatePanel(Callbacks callbacks, QWidget* parent = nullptr);

    void setData(const Data& data);
    const Data& data() const { return m_data; }

    QComboBox* localePicker() const { return m_picker; }
    QPushButton* translateButton() const { return m_translate; }
    ToggleSwitch* fullTranslationSwitch() const { return m_full; }
    ToggleSwitch* showTranslationsSwitch() const { return m_show; }
    QLabel* hint() const { return m_hint; }
    QList<QPushButton*> chips() const;

private:
    void refresh();

    Callbacks m_callbacks;
    Data m_data;
    bool m_updating = false;
    QLabel* m_source;
    QLabel* m_translateTo;
    QComboBox* m_picker;
    QWidget* m_chipRow;
    FlowLayout* m_chips;
    QPushButton* m_translate;
    BusySpinner* m_spinner;
    ToggleSwitch* m_full;
    ToggleSwitch* m_show;
    QLabel* m_hint;
};

} // namespace vorlen
