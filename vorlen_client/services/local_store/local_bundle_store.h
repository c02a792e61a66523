#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace vorlen {

class SqliteDatabase;
struct MeetingBundle;

// The last bundle this computer fetched of each meeting, kept so that a meeting already seen
// can be opened while the server cannot be reached. One SQLite file of the account's folder.
class LocalBundleStore
{
public:
    // Throws std::runtime_error when the file cannot be opened.
    explicit LocalBundleStore(const QString& path);
    ~LocalBundleStore();
    LocalBundleStore(const LocalBundleStore&) = delete;
    LocalBundleStore& operator=(const LocalBundleStore&) = delete;

    void keep(const MeetingBundle& bundle);
    // None when the meeting was never kept, or its copy no longer reads.
    std::optional<MeetingBundle> load(const QString& meetingId) const;
    void remove(const QString& meetingId);

private:
    std::unique_ptr<SqliteDatabase> m_db;
};

} // namespace vorlen
