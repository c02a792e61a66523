#pragma once

#include "app_test_fixture.h"
#include "vorlen_client/screens/record_settings.h"
#include "vorlen_media/audio_encoder.h"

#include <QString>
#include <QTemporaryDir>
#include <any>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace vorlen {
class RecordScreen;
class Router;
} // namespace vorlen

namespace vorlen::test {

class SinkPlayer;

// The real app (router, recording screen) against a fresh reference server and the private
// PulseAudio daemon: a tone plays into the virtual microphone and into the speaker whose monitor
// the system-audio service records, and the synthetic camera stands in for a camera. Local
// recordings and kept files go to this test's own folders.
class RecordScreenTest : public AppTest
{
protected:
    RecordScreenTest();
    ~RecordScreenTest() override;

    Router& router();
    // Navigates (push from home) to `location` with `extra` and returns the recording screen.
    RecordScreen& openRecord(const QString& location, std::any extra);
    RecordScreen& openNewRecording(bool includeSystemAudio, bool includeCamera = false);
    RecordScreen* currentRecordScreen();

    // Starts recording and waits until the clock shows at least `elapsedMs` and the microphone
    // file holds sound.
    void recordFor(RecordScreen& screen, qint64 elapsedMs);
    bool waitForIdle(RecordScreen& screen);

    nlohmann::json serverLog() const;
    int countRequests(const std::string& method, const std::string& pathPattern) const;
    void addFault(const nlohmann::json& fault) const;
    nlohmann::json meeting(const QString& id) const;
    QString createServerMeeting(const std::string& name) const;

    // Whether finished takes are compressed before their upload, with this encoder backend (the
    // MP3 encoder when empty). Off unless a test turns it on: most tests follow the WAVs as they
    // lie on disk. Takes effect for the first finish of the test.
    void useUploadCompression(bool on, AudioEncoderFactory encoder = {});
    // Ends the tone played into the speaker.
    void stopSpeakerTone();

    QString keptFolder() const;
    QString privateFolder() const;

    std::string m_token;
    std::unique_ptr<ProviderContainer> m_container;

private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_data;
    QByteArray m_oldTmp, m_oldData;
    std::unique_ptr<SinkPlayer> m_micPlayer;
    std::unique_ptr<SinkPlayer> m_speakerPlayer;
};

// Closes an open "Meeting not finished" dialog of the screen; its text, empty when none opened.
QString takeFailureDialogText(RecordScreen& screen);

} // namespace vorlen::test
