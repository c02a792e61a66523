#pragma once

#include "vorlen_client/framework/stored_choice.h"

#include <QLocale>

namespace vorlen {

// The display language chosen by the user, kept in the settings store between runs.
// Starts with English and loads the stored choice on the next turn of the event loop.
class LocaleController : public StoredChoice
{
    Q_OBJECT

public:
    static constexpr const char* settingsKey = "vorlen_locale";

    // Uses the given store (which must outlive the controller), or the application's default.
    explicit LocaleController(QSettings* settings = nullptr, QObject* parent = nullptr);

    // Language only: English or whichever language was last set.
    QLocale locale() const { return m_locale; }

    // Sets the state, then stores the language code ("en", "sv").
    void setLocale(const QLocale& locale);

signals:
    void localeChanged(const QLocale& locale);

protected:
    void restore(const QString& stored) override;

private:
    void apply(const QLocale& locale);

    QLocale m_locale;
};

} // namespace vorlen
