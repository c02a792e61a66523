/*
 * Translates call detection modes to the words kept in the settings store and back, and holds the
 * current mode. Both a restored word and a call to setMode go through apply, which signals real
 * changes only.
 */
#include "vorlen_client/services/call_detection/call_detection_mode.h"

namespace vorlen {

QString callDetectionModeName(CallDetectionMode mode)
{
    switch (mode) {
    case CallDetectionMode::off:
        return QStringLiteral("off");
    case CallDetectionMode::suggest:
        return QStringLiteral("suggest");
    case CallDetectionMode::automatic:
        return QStringLiteral("automatic");
    }
    return QStringLiteral("suggest");
}

std::optional<CallDetectionMode> callDetectionModeFromName(const QString& name)
{
    // Compares with the names callDetectionModeName gives, so each spelling lives in one place.
    // Case counts: "off" is found, "Off" is not.
    for (const CallDetectionMode mode :
         {CallDetectionMode::off, CallDetectionMode::suggest, CallDetectionMode::automatic}) {
        if (name == callDetectionModeName(mode))
            return mode;
    }
    return std::nullopt;
}

CallDetectionModeController::CallDetectionModeController(QSettings* settings, QObject* parent)
    : StoredChoice(QString::fromLatin1(settingsKey), settings, parent)
{}

void CallDetectionModeController::setMode(CallDetectionMode mode)
{
    apply(mode);
    choose(callDetectionModeName(mode));
}

void CallDetectionModeController::restore(const QString& stored)
{
    // An unknown word changes nothing and signals nothing, so the mode stays at suggest if nothing
    // else set it.
    if (const auto mode = callDetectionModeFromName(stored))
        apply(*mode);
}

void CallDetectionModeController::apply(CallDetectionMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(m_mode);
}

} // namespace vorlen
