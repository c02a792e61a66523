/*
 * Keeps one account's local databases open in step with the signed-in user. Each change of user
 * goes through followUser, which closes the old files, deletes them on sign-out and opens the new
 * ones. Bundles from the server go in through keepBundle and come back through offlineCopy, and
 * the two maintain the set of meetings shown offline.
 */
#include "vorlen_client/services/local_store/account_store.h"

#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/services/local_store/account_folder.h"
#include "vorlen_client/services/local_store/local_bundle_store.h"
#include "vorlen_client/services/local_store/transcript_index.h"
#include "vorlen_models/meeting_bundle.h"
#include "vorlen_models/user.h"

#include <QDir>
#include <QStandardPaths>

namespace vorlen {

AccountStore::AccountStore(ProviderContainer& container, QString root)
    : m_container(container), m_root(std::move(root))
{
    connect(&container.read(authUserProvider), &ProviderNode::changed, this, &AccountStore::followUser);
    // The connection reports only later changes, so a user already signed in is picked up here.
    followUser();
}

AccountStore::~AccountStore() = default;

void AccountStore::followUser()
{
    const std::optional<User>& user = m_container.read(authUserProvider).value();
    const std::optional<QString> userId =
        user && !user->id.isEmpty() ? std::optional(user->id) : std::nullopt;
    // A change that leaves the id alone must not reopen the files or clear the offline marks.
    if (userId == m_userId)
        return;
    // Copied because close clears m_folder.
    const QString leftFolder = m_folder;
    // Going straight from one account to another is no sign-out, and the first one's folder stays.
    const bool signedOut = m_userId && !userId;
    // The databases are closed before their folder is removed.
    close();
    // Signing out leaves nothing of the account on this computer.
    if (signedOut && !leftFolder.isEmpty())
        QDir(leftFolder).removeRecursively();
    m_userId = userId;
    if (m_userId) {
        const QString folder = accountFolderPath(m_root, *m_userId);
        if (makeAccountFolder(folder)) {
            try {
                m_index = std::make_unique<TranscriptIndex>(
                    QDir(folder).filePath(QStringLiteral("transcripts.db")));
                m_bundles =
                    std::make_unique<LocalBundleStore>(QDir(folder).filePath(QStringLiteral("bundles.db")));
                // Set only when both stores have opened; if the second throws, close drops the
                // first too.
                m_folder = folder;
            } catch (const std::exception&) {
                // Search and offline reading are then unavailable; nothing else depends on them.
                close();
            }
        }
    }
    emit changed();
}

void AccountStore::close()
{
    m_index.reset();
    m_bundles.reset();
    m_folder.clear();
    m_offline.clear();
}

void AccountStore::keepBundle(const MeetingBundle& bundle)
{
    if (m_bundles) {
        try {
            m_bundles->keep(bundle);
        } catch (const std::exception&) {
            // A full disk costs the offline copy, never the bundle shown.
        }
    }
    // True only when the meeting was marked, so the signal marks a real change.
    if (m_offline.remove(bundle.meeting.id))
        emit offlineChanged(bundle.meeting.id);
    emit bundleKept(bundle);
}

std::optional<MeetingBundle> AccountStore::offlineCopy(const QString& meetingId)
{
    if (!m_bundles)
        return std::nullopt;
    std::optional<MeetingBundle> copy;
    try {
        copy = m_bundles->load(meetingId);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Loading the same copy again sends no second signal.
    if (copy && !m_offline.contains(meetingId)) {
        m_offline.insert(meetingId);
        emit offlineChanged(meetingId);
    }
    return copy;
}

std::unique_ptr<AccountStore> createAccountStore(ProviderContainer& container)
{
    QString root = container.read(localDataRootProvider).value();
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::make_unique<AccountStore>(container, root);
}

} // namespace vorlen
