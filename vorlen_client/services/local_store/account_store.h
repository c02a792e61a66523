#pragma once

#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/provider_node.h"
#include "vorlen_client/framework/state_provider.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace vorlen {

class LocalBundleStore;
class TranscriptIndex;
struct MeetingBundle;

// What this computer keeps of the signed-in account: its transcript index and its kept bundles,
// opened when someone signs in and deleted, folder and all, when they sign out. It also knows
// which meetings are shown from their kept copy because the server could not be reached.
// `changed` tells that another account's data (or none) is open.
class AccountStore : public ProviderNode
{
    Q_OBJECT
public:
    AccountStore(ProviderContainer& container, QString root);
    ~AccountStore() override;

    // None while nobody is signed in, or when the account's files cannot be opened.
    TranscriptIndex* index() const { return m_index.get(); }
    LocalBundleStore* bundles() const { return m_bundles.get(); }
    // The open account's folder; empty while none is open.
    const QString& folder() const { return m_folder; }

    // A bundle the server just gave: kept, and no longer shown from its copy.
    void keepBundle(const MeetingBundle& bundle);
    // The kept copy of a meeting the server could not give; marks it as shown offline.
    std::optional<MeetingBundle> offlineCopy(const QString& meetingId);
    bool isOffline(const QString& meetingId) const { return m_offline.contains(meetingId); }

signals:
    // A fresh bundle of the meeting was kept (the index may take it up).
    void bundleKept(const MeetingBundle& bundle);
    // A meeting started or stopped being shown from its kept copy.
    void offlineChanged(const QString& meetingId);

private:
    void followUser();
    void close();

    ProviderContainer& m_container;
    QString m_root;
    std::optional<QString> m_userId;
    QString m_folder;
    std::unique_ptr<TranscriptIndex> m_index;
    std::unique_ptr<LocalBundleStore> m_bundles;
    QSet<QString> m_offline;
};

// The folder under which accounts keep their data; the application's data folder unless a test
// names another before the store is first read.
inline const ProviderDefinition<StateProvider<QString>> localDataRootProvider{
    [](ProviderContainer&) { return std::make_unique<StateProvider<QString>>(); }};

std::unique_ptr<AccountStore> createAccountStore(ProviderContainer& container);

inline const ProviderDefinition<AccountStore> accountStoreProvider{&createAccountStore};

} // namespace vorlen
