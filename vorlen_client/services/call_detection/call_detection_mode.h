#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/stored_choice.h"

#include <QString>
#include <optional>

namespace vorlen {

// What Vorlen does when a call starts.
enum class CallDetectionMode {
    off,
    suggest,
    automatic,
};

QString callDetectionModeName(CallDetectionMode mode);
std::optional<CallDetectionMode> callDetectionModeFromName(const QString& name);

// The choice, kept in the settings store between runs. Starts at Suggest and loads the stored
// choice on the next turn of the event loop.
class CallDetectionModeController : public StoredChoice
{
    Q_OBJECT

public:
    static constexpr const char* settingsKey = "vorlen_call_detection_mode";

    // Uses the given store (which must outlive the controller), or the application's default.
    explicit CallDetectionModeController(QSettings* settings = nullptr, QObject* parent = nullptr);

    CallDetectionMode mode() const { return m_mode; }
    // Sets the state, then stores "off", "suggest" or "automatic".
    void setMode(CallDetectionMode mode);

signals:
    void modeChanged(vorlen::CallDetectionMode mode);

protected:
    void restore(const QString& stored) override;

private:
    void apply(CallDetectionMode mode);

    CallDetectionMode m_mode = CallDetectionMode::suggest;
};

inline const ProviderDefinition<CallDetectionModeController> callDetectionModeProvider{
    [](ProviderContainer&) { return std::make_unique<CallDetectionModeController>(); }};

} // namespace vorlen
