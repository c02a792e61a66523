#pragma once

#include <QLocale>
#include <QObject>

class QSettings;

namespace vorlen {

// The display language chosen by the user, kept in the settings store between runs.
// Starts with English and loads the stored choice on the next turn of the event loop.
class LocaleController : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* settingsKey = "vorlen_locale";

    // Uses the application's default settings store.
    explicit LocaleController(QObject* parent = nullptr);
    // Uses the given store, which must outlive the controller.
    explicit LocaleController(QSettings* settings, QObject* parent = nullptr);

    // Language only: English or whichever language was last set.
    QLocale locale() const { return m_locale; }
    bool isLoaded() const { return m_loaded; }

    // Sets the state, then stores the language code ("en", "sv").
    void setLocale(const QLocale& locale);

signals:
    void localeChanged(const QLocale& locale);
    // The stored choice has been read (or there was none to read).
    void loaded();

private:
    void load();
    void apply(const QLocale& locale);

    QSettings* m_settings;
    QLocale m_locale;
    bool m_loaded = false;
    bool m_userChose = false;
};

} // namespace vorlen
