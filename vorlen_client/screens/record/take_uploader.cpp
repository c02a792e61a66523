/*
 * Uploads stored takes in the background, one at a time, and keeps a list of them for display.
 * Changes of sign-in, network, hold and retry timer all lead to pump, which does nothing while
 * m_uploadingId is set and otherwise starts the first waiting take. uploadFlow runs that take and
 * clears the id; a success reloads the list from disk and pumps again, while a failure marks the
 * take rejected or leaves it waiting for the timer. What must outlast a restart is written to the
 * take's record, and m_entries is the working copy.
 */
#include "vorlen_client/screens/record/take_uploader.h"

#include "vorlen_api_client/vorlen_api_client.h"
#include "vorlen_api_client/vorlen_api_exception.h"
#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/task_outcome.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/providers/api_client_provider.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/screens/record/recording_finisher.h"
#include "vorlen_models/meeting.h"
#include "vorlen_models/user.h"

#include <QFileInfo>
#include <QNetworkInformation>
#include <QTimer>
#include <algorithm>
#include <system_error>

namespace vorlen {

namespace {

// A refusal that no retry mends; an expired session or a busy server is not one.
bool isRefusal(std::exception_ptr error)
{
    // The error must not be null. As examples, 404 and 422 are refusals, while 401, 408, 429, 500
    // and a failure without an HTTP status leave the take waiting.
    try {
        std::rethrow_exception(error);
    } catch (const VorlenApiException& failure) {
        const std::optional<int> status = failure.statusCode();
        return failure.kind() == VorlenApiException::Kind::httpStatus && status && *status >= 400 &&
               *status < 500 && *status != 401 && *status != 408 && *status != 429;
    } catch (...) {
        return false;
    }
}

// Gives an empty text for an exception that does not derive from std::exception.
QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return {};
    }
}

bool signedIn(ProviderContainer& container)
{
    return container.read(authTokenProvider).value().has_value();
}

// A take recorded for one account is never shown to, nor uploaded for, another one signed in on
// this computer later. A take that names no account (its recorder did not know one) goes to
// whoever is signed in.
bool isOfSignedInUser(ProviderContainer& container, const LocalTake& take)
{
    if (!take.userId)
        return true;
    const std::optional<User>& user = container.read(authUserProvider).value();
    // While the user is not known yet, a take that names an account does not match; the reload on
    // a change of user brings it in.
    return user && user->id == *take.userId;
}

} // namespace

TakeUploader::TakeUploader(ProviderContainer& container)
    : m_container(container), m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &TakeUploader::pump);
    connect(&container.read(authTokenProvider), &ProviderNode::changed, this, &TakeUploader::pump);
    connect(&container.read(authUserProvider), &ProviderNode::changed, this, &TakeUploader::reload);
    // Where the platform can tell, a network that comes back is tried at once.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &TakeUploader::onReachabilityChanged);
    }
    // Comes last because it pumps, and so may start an upload before the constructor returns.
    reload();
}

TakeUploader::~TakeUploader() = default;

std::chrono::milliseconds TakeUploader::retryDelay(int failures, std::chrono::milliseconds first,
                                                   std::chrono::milliseconds longest)
{
    std::chrono::milliseconds delay = first;
    // With a first delay of 5 s and a longest of 60 s, one failure gives 5 s, two give 10 s, four
    // give 40 s, and five reach 80 s, cut to 60 s. Stopping the doubling at the limit keeps a high
    // count from overflowing.
    for (int i = 1; i < failures && delay < longest; ++i)
        delay *= 2;
    return std::min(delay, longest);
}

void TakeUploader::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    m_firstDelay = first;
    m_longestDelay = longest;
}

// Holding stops new uploads from starting; one already under way runs on.
void TakeUploader::setHeld(bool held)
{
    m_held = held;
    if (!held)
        pump();
}

std::optional<TakeUploader::Entry> TakeUploader::entry(const QString& takeId) const
{
    for (const Entry& entry : m_entries)
        if (entry.stored.take.id == takeId)
            return entry;
    return std::nullopt;
}

void TakeUploader::reload()
{
    QList<Entry> entries;
    // The take being uploaded stays listed even if another user has signed in meanwhile, so its
    // flow still finds its entry when it ends.
    for (const StoredTake& stored : listStoredTakes())
        if (isOfSignedInUser(m_container, stored.take) || m_uploadingId == stored.take.id)
            entries.append(Entry{stored, m_uploadingId == stored.take.id});
    m_entries = entries;
    emit changed();
    pump();
}

void TakeUploader::onReachabilityChanged()
{
    if (QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Online)
        return;
    // Earlier failures say little about the restored network, so the delays start again from the
    // shortest.
    m_failures = 0;
    pump();
}

// Puts a rejected take back in the queue and clears the reason shown for it. If the record cannot
// be written, the change holds in memory only. An entry already uploading is left as it is.
void TakeUploader::uploadNow(const QString& takeId)
{
    for (Entry& entry : m_entries) {
        if (entry.stored.take.id != takeId || entry.uploading)
            continue;
        if (entry.stored.take.state != LocalTakeState::waiting) {
            entry.stored.take.state = LocalTakeState::waiting;
            entry.stored.take.rejection.reset();
            try {
                writeTakeRecord(entry.stored.recordPath, entry.stored.take);
            } catch (const std::system_error&) {
            }
        }
    }
    m_failures = 0;
    emit changed();
    pump();
}

void TakeUploader::remove(const QString& takeId)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // A take under way is not removed, since its flow is still reading the files.
        if (m_entries[i].stored.take.id != takeId || m_entries[i].uploading)
            continue;
        removeStoredTake(m_entries[i].stored);
        // Removing shifts the entries behind this one, so the loop ends here instead of going on
        // with its index.
        m_entries.removeAt(i);
        emit changed();
        return;
    }
}

void TakeUploader::pump()
{
    // Makes pump harmless to call at any time: it returns while an upload runs, while held or when
    // nobody is signed in.
    if (m_uploadingId || m_held || !signedIn(m_container))
        return;
    // This run takes the place of the scheduled one, and a new failure sets the timer again.
    m_retryTimer->stop();
    for (Entry& entry : m_entries) {
        // The user is checked again because reload can leave in the list a running take of an
        // account that has since signed out.
        if (entry.stored.take.state != LocalTakeState::waiting ||
            !isOfSignedInUser(m_container, entry.stored.take))
            continue;
        entry.uploading = true;
        // Set before the signal, so a listener that leads back to pump finds the upload taken and
        // starts no second one.
        m_uploadingId = entry.stored.take.id;
        emit changed();
        runOwned(this, uploadFlow(entry.stored));
        return;
    }
}

// Rejected takes do not keep the timer going; only uploadNow brings them back.
void TakeUploader::scheduleRetry()
{
    const bool waits = std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) {
        return entry.stored.take.state == LocalTakeState::waiting;
    });
    if (waits)
        m_retryTimer->start(retryDelay(m_failures, m_firstDelay, m_longestDelay));
}

void TakeUploader::replace(const StoredTake& stored)
{
    // Swaps the stored data only, so the entry keeps its uploading flag.
    for (Entry& entry : m_entries)
        if (entry.stored.take.id == stored.take.id)
            entry.stored = stored;
}

QCoro::Task<void> TakeUploader::uploadFlow(StoredTake stored)
{
    const TaskFailure failure = co_await failureOf(uploadSteps(stored));
    // The uploader itself is the owner, so from here on no member may be touched.
    if (isOwnerGone(failure.error))
        co_return;
    // Cleared before either outcome is handled, or the pump that follows would take the upload for
    // one still running.
    m_uploadingId.reset();
    if (failure) {
        afterFailure(stored, failure.error);
        emit changed();
        // Another take may still go; this one waits for its pause.
        scheduleRetry();
        co_return;
    }
    m_failures = 0;
    // The finished take is gone from disk, so reading the list again drops its entry, and the pump
    // inside starts the next one.
    reload();
}

// Works on its own copy of the take, so a meeting id set here reaches a later try only through the
// record and the list entry.
QCoro::Task<void> TakeUploader::uploadSteps(StoredTake stored)
{
    VorlenApiClient& api = apiClient(m_container);
    if (!stored.take.meetingId) {
        const Meeting meeting = co_await whileAlive(
            this, api.createMeeting(stored.take.name, stored.take.folderId, stored.take.includeCamera,
                                    stored.take.includeSystemAudio));
        // Known before the uploads, so that a retry never creates the meeting twice.
        stored.take.meetingId = meeting.id;
        writeTakeRecord(stored.recordPath, stored.take);
        // A retry in this run starts from the list entry, not from the disk, so the entry needs
        // the id as well.
        replace(stored);
    }
    TakeFiles files;
    files.micPath = stored.micPath();
    files.systemAudioPath = stored.systemAudioPath();
    files.cameraPath = stored.cameraPath();
    RecordingFinisher finisher(m_container, this, [](RecordingStopStage, const QString&) {});
    co_await finisher.uploadAndProcess(*stored.take.meetingId, files);
    // Reached only when the uploads and the start of processing have succeeded; until then the
    // local files are the ones a retry needs.
    removeStoredTake(stored);
    invalidateAllMeetings(m_container);
}

// Changes the list entry and not the passed copy, which was taken before the upload and may lack
// the meeting id.
void TakeUploader::afterFailure(const StoredTake& stored, std::exception_ptr error)
{
    for (Entry& entry : m_entries) {
        if (entry.stored.take.id != stored.take.id)
            continue;
        entry.uploading = false;
        if (isRefusal(error)) {
            entry.stored.take.state = LocalTakeState::rejected;
            // Kept in the record with the state, so the reason can still be shown after a restart.
            entry.stored.take.rejection = messageOf(error);
            try {
                writeTakeRecord(entry.stored.recordPath, entry.stored.take);
            } catch (const std::system_error&) {
            }
        } else {
            // Only failures worth a retry lengthen the delay; a refusal concerns one take and does
            // not hold the others back.
            ++m_failures;
        }
    }
}

} // namespace vorlen
