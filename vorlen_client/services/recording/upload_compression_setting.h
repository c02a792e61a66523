#pragma once

#include "vorlen_client/framework/stored_choice.h"
#include "vorlen_media/audio_encoder.h"

namespace vorlen {

// "Compress audio before uploading": on unless the user turned it off, kept between runs. Holds
// the encoder backend the uploads use with it.
class UploadCompressionSetting : public StoredChoice
{
    Q_OBJECT

public:
    static constexpr const char* settingsKey = "vorlen_compress_uploads";

    // Uses the given store (which must outlive the setting), or the application's default; an
    // empty factory means the MP3 encoder.
    explicit UploadCompressionSetting(QSettings* settings = nullptr, AudioEncoderFactory encoder = {},
                                      QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const AudioEncoderFactory& encoder() const { return m_encoder; }

signals:
    void enabledChanged(bool enabled);

protected:
    void restore(const QString& stored) override;

private:
    void apply(bool enabled);

    AudioEncoderFactory m_encoder;
    bool m_enabled = true;
};

} // namespace vorlen
