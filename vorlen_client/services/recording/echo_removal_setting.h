#pragma once

#include "vorlen_client/framework/stored_choice.h"

namespace vorlen {

// "Remove echo from the microphone": on unless the user turned it off, kept between runs. It only
// acts on recordings that hold the meeting audio, which is what the echo is taken from.
class EchoRemovalSetting : public StoredChoice
{
    Q_OBJECT

public:
    static constexpr const char* settingsKey = "vorlen_remove_echo";

    // Uses the given store (which must outlive the setting), or the application's default.
    explicit EchoRemovalSetting(QSettings* settings = nullptr, QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void enabledChanged(bool enabled);

protected:
    void restore(const QString& stored) override;

private:
    void apply(bool enabled);

    bool m_enabled = true;
};

} // namespace vorlen
