/*
 * Keeps the upload compression switch as the stored word "on" or "off". setEnabled() applies the
 * value and hands the word to StoredChoice; restore() brings a stored word back through the same
 * apply(), which signals only real changes.
 */
#include "vorlen_client/services/recording/upload_compression_setting.h"

namespace vorlen {

UploadCompressionSetting::UploadCompressionSetting(QSettings* settings, AudioEncoderFactory encoder,
                                                   QObject* parent)
    : StoredChoice(QString::fromLatin1(settingsKey), settings, parent), m_encoder(std::move(encoder))
{}

void UploadCompressionSetting::setEnabled(bool enabled)
{
    apply(enabled);
    choose(enabled ? QStringLiteral("on") : QStringLiteral("off"));
}

void UploadCompressionSetting::restore(const QString& stored)
{
    // Other text leaves the value as it is, which is on at first.
    if (stored == QLatin1String("on") || stored == QLatin1String("off"))
        apply(stored == QLatin1String("on"));
}

void UploadCompressionSetting::apply(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(m_enabled);
}

} // namespace vorlen
