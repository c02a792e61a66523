#pragma once

#include "vorlen_client/framework/provider_node.h"
#include "vorlen_models/meeting_cue.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QSettings;

namespace vorlen {

class ProviderContainer;

// One meeting's cues, ordered by position. Loads itself once (moving cues that an older version
// kept in the settings store to the server), and changes only after the server confirmed an add
// or a remove.
class MeetingCuesController : public ProviderNode
{
    Q_OBJECT
public:
    using SettingsFactory = std::function<std::unique_ptr<QSettings>()>;

    // Starts load() without waiting. Settings come from the factory, the application's store
    // when it is empty.
    MeetingCuesController(ProviderContainer& container, QString meetingId, SettingsFactory settings = {});
    ~MeetingCuesController() override;

    static QString legacyKey(const QString& meetingId) { return QStringLiteral("meeting_cues_") + meetingId; }

    const QString& meetingId() const { return m_meetingId; }
    const QList<MeetingCue>& cues() const { return m_cues; }
    bool isLoaded() const { return m_loaded; }

    QCoro::Task<MeetingCue> addMark(qint64 positionMs);
    QCoro::Task<MeetingCue> addNote(qint64 positionMs, QString text);
    QCoro::Task<void> remove(QString cueId);

private:
    QCoro::Task<void> load();
    QCoro::Task<QList<MeetingCue>> fetchAndMigrate();
    QCoro::Task<void> migrateLegacyIfNeeded(QList<MeetingCue> serverList);
    QCoro::Task<MeetingCue> add(MeetingCueKind kind, qint64 positionMs, std::optional<QString> text);
    void clearLegacy();
    void setCues(QList<MeetingCue> cues);

    ProviderContainer& m_container;
    QString m_meetingId;
    std::unique_ptr<QSettings> m_settings;
    QList<MeetingCue> m_cues;
    bool m_loaded = false;
};

} // namespace vorlen
