#pragma once

#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <memory>

namespace vorlen::test {

// org.freedesktop.portal.GlobalShortcuts as xdg-desktop-portal offers it: CreateSession and
// BindShortcuts answer at once with a request handle, and the outcome follows as that request's
// Response signal; the keys a person pressed arrive as Activated.
class FakeGlobalShortcutsPortal : public QDBusVirtualObject
{
public:
    struct Binding
    {
        QString session;
        QString id;
        QString description;
    };

    FakeGlobalShortcutsPortal();

    QStringList sessions() const;
    QList<Binding> bindings() const;
    QStringList closedSessions() const;
    // The Response codes: 0 granted, 1 declined by the person, 2 otherwise ended.
    void setSessionAnswer(uint code);
    void setBindAnswer(uint code);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    static QString senderPart(const QString& sender);
    void respond(const QDBusConnection& connection, const QDBusMessage& call, const QString& token, uint code,
                 const QVariantMap& results);

    mutable QMutex m_mutex;
    QStringList m_sessions;
    QList<Binding> m_bindings;
    QStringList m_closed;
    uint m_sessionAnswer = 0;
    uint m_bindAnswer = 0;
};

// The portal on a thread of its own with its own connection to a bus, owning
// org.freedesktop.portal.Desktop there.
class GlobalShortcutsPortalHost
{
public:
    explicit GlobalShortcutsPortalHost(const QString& busAddress);
    ~GlobalShortcutsPortalHost();

    // Null when the name could not be taken.
    FakeGlobalShortcutsPortal* portal() const { return m_published ? m_portal.get() : nullptr; }
    // The desktop saw the keys of shortcut `id` of `session` pressed.
    void activate(const QString& session, const QString& id);

private:
    QString m_connectionName;
    QThread m_thread;
    std::unique_ptr<FakeGlobalShortcutsPortal> m_portal;
    bool m_published = false;
};

} // namespace vorlen::test
