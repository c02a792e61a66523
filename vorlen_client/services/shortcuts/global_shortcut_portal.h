#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QDBusMessage;

namespace vorlen {

// Registers Vorlen's "start or stop recording" shortcut with the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts), where the desktop offers one: the desktop then lets
// the person choose the keys and tells Vorlen when they are pressed, also while another
// application has the focus and on Wayland, where an application cannot grab keys itself.
// Where no portal offers it, nothing happens and `unavailable()` says so; the command line
// (`vorlen --toggle-recording`) bound in the desktop's keyboard settings still works.
class GlobalShortcutPortal : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kToggleRecordingId = "toggle-recording";

    enum class Phase { Idle, Asking, Bound, Unavailable };

    // `description` is what the desktop shows for the shortcut in its settings.
    GlobalShortcutPortal(const QDBusConnection& bus, const QString& description, QObject* parent = nullptr);
    ~GlobalShortcutPortal() override;

    // Asks the portal for a session and binds the shortcut in it; answers come as signals.
    void registerShortcut();

    Phase phase() const { return m_phase; }
    // The keys the desktop bound, as it describes them; empty until bound or when none yet.
    QString triggerDescription() const { return m_trigger; }

signals:
    void bound();
    // No portal, no GlobalShortcuts in it, or the person or the desktop declined.
    void unavailable();
    void toggleRequested();

private slots:
    void onSessionResponse(uint response, const QVariantMap& results);
    void onBindResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusMessage& message);

private:
    // A request's object path, known before the call so that its answer cannot be missed.
    QString requestPath(const QString& token) const;
    void listenForResponse(const QString& path, const char* slot);
    void stopListening();
    void bindShortcut();
    void fail();
    static QString nextToken(const char* prefix);

    QDBusConnection m_bus;
    QString m_description;
    Phase m_phase = Phase::Idle;
    QString m_session;
    QString m_pendingRequest;
    QString m_trigger;
};

} // namespace vorlen
