#include "vorlen_client/services/call_detection/call_applications.h"

#include "vorlen_client/services/call_detection/capture_stream.h"

#include <array>
#include <initializer_list>

namespace vorlen {

namespace {

struct CallApplication
{
    const char* name;
    // Lower case. Names match whole, or as the first word(s) of a longer name.
    std::initializer_list<const char*> applicationNames;
    std::initializer_list<const char*> binaries;
};

// clang-format off
const std::array<CallApplication, 15> kCallApplications{{
    {"Zoom", {"zoom", "zoom voiceengine", "zoom workplace"}, {"zoom", "zoom.real", "zoomwebviewhost"}},
    {"Microsoft Teams", {"microsoft teams", "teams", "teams-for-linux", "teams for linux"},
     {"teams", "teams-for-linux", "teams-insiders"}},
    {"Slack", {"slack"}, {"slack"}},
    {"Discord", {"discord", "webcord", "vesktop"}, {"discord", "discordcanary", "discordptb", "webcord", "vesktop"}},
    {"Skype", {"skype", "skypeforlinux"}, {"skypeforlinux", "skype"}},
    {"Webex", {"webex", "cisco webex", "webex meetings"}, {"webex", "ciscocollabhost", "ciscowebexstart"}},
    {"Jitsi Meet", {"jitsi meet", "jitsi"}, {"jitsi-meet", "jitsi"}},
    {"Element", {"element", "element desktop"}, {"element-desktop", "element"}},
    {"Signal", {"signal", "signal desktop"}, {"signal-desktop", "signal-desktop-beta"}},
    {"Telegram", {"telegram", "telegram desktop", "telegramdesktop"}, {"telegram-desktop", "telegram", "telegramdesktop"}},
    {"Firefox", {"firefox", "firefox developer edition", "firefox nightly", "librewolf"},
     {"firefox", "firefox-esr", "firefox-bin", "librewolf"}},
    {"Chromium", {"chromium", "chromium-browser", "chromium input"}, {"chromium", "chromium-browser"}},
    {"Google Chrome", {"google chrome", "chrome", "google-chrome"}, {"chrome", "google-chrome", "google-chrome-stable"}},
    {"Brave", {"brave", "brave browser", "brave-browser"}, {"brave", "brave-browser"}},
    {"Microsoft Edge", {"microsoft edge", "msedge", "microsoft-edge"}, {"msedge", "microsoft-edge"}},
}};
// clang-format on

QString baseName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return (slash < 0 ? path : path.mid(slash + 1)).trimmed().toLower();
}

bool nameMatches(const QString& name, const char* known)
{
    const QString candidate = QString::fromUtf8(known);
    return name == candidate || (name.startsWith(candidate) && name.size() > candidate.size() &&
                                 name.at(candidate.size()).isSpace());
}

} // namespace

std::optional<QString> callApplicationName(const QString& applicationName, const QString& processBinary)
{
    const QString binary = baseName(processBinary);
    if (!binary.isEmpty()) {
        for (const CallApplication& application : kCallApplications) {
            for (const char* known : application.binaries) {
                if (binary == QString::fromUtf8(known))
                    return QString::fromUtf8(application.name);
            }
        }
    }
    const QString name = applicationName.simplified().toLower();
    if (name.isEmpty())
        return std::nullopt;
    for (const CallApplication& application : kCallApplications) {
        for (const char* known : application.applicationNames) {
            if (nameMatches(name, known))
                return QString::fromUtf8(application.name);
        }
    }
    return std::nullopt;
}

bool isLevelMeter(const CaptureStream& stream)
{
    // No call codec runs below 8 kHz; meters ask for a few dozen values a second.
    constexpr quint32 kLowestVoiceRate = 8000;
    return stream.resampleMethod.compare(QLatin1String("peaks"), Qt::CaseInsensitive) == 0 ||
           stream.peaksProperty || stream.monitorProperty ||
           (stream.sampleRate > 0 && stream.sampleRate < kLowestVoiceRate) ||
           stream.mediaName.compare(QLatin1String("Peak detect"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> callApplicationOf(const CaptureStream& stream, qint64 ownProcessId)
{
    if (stream.processId != 0 && stream.processId == ownProcessId)
        return std::nullopt;
    if (stream.corked || stream.sourceIsMonitor || isLevelMeter(stream))
        return std::nullopt;
    if (stream.mediaRole.compare(QLatin1String("production"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return callApplicationName(stream.applicationName, stream.processBinary);
}

} // namespace vorlen
