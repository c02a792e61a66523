#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>

class QNetworkReply;

namespace vorlen {

// A media body on its way to disk: written to a new private file in the target folder as it
// arrives, and put under its final name only once complete. Until then nothing exists under the
// final name; a download that ends any other way (failure, cancellation, its reply torn down)
// removes its temporary file.
class MediaFileDownload : public QObject
{
public:
    // Bytes free in a folder, for the caller who stores there.
    using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
    // What must stay free besides the file itself: a download never fills the disk to the brim.
    static constexpr qint64 kReserveBytes = 32ll << 20;

    // The file system's own count (QStorageInfo), -1 when unknown.
    static qint64 freeSpaceOf(const QString& folder);

    // Creates the temporary file "<baseName>-<n>.part" in folder. Throws VorlenApiException
    // (invalidRequest) when it cannot. freeSpace is asked once the body's length is announced.
    MediaFileDownload(const QString& folder, const QString& baseName, std::function<bool()> stillWanted,
                      FreeSpaceProbe freeSpace);
    ~MediaFileDownload() override;

    // Follows `reply`, which must not have delivered data yet, and becomes its child. Success
    // bodies go to the file; error bodies are kept (bounded) for the error mapping.
    void attach(QNetworkReply* reply);
    // Reads what the reply still holds; call once it has finished.
    void drain();

    // The reply was aborted because stillWanted said no, or its content type was repeated.
    bool abandoned() const { return m_abandoned; }
    bool repeatedContentType() const { return m_repeatedContentType; }
    // The announced body does not fit in the folder, or the disk filled while writing (the reply
    // was aborted).
    bool noSpace() const { return m_noSpace; }
    // A local write failed (the reply was aborted); the text names the file and the reason.
    const QString& writeFailure() const { return m_writeFailure; }
    const QByteArray& errorBody() const { return m_errorBody; }
    const QByteArray& firstBytes() const { return m_firstBytes; }
    qint64 size() const { return m_size; }

    // Closes the file and renames it to `finalPath` (replacing a file there). Throws
    // VorlenApiException (invalidRequest) when it cannot; the temporary file is then gone.
    void commit(const QString& finalPath);
    // Closes and removes the temporary file; later calls do nothing.
    void discard();

private:
    void onReadyRead();
    bool writeAll(const char* data, qint64 length);
    void stop();
    bool announcedBodyFits() const;

    QNetworkReply* m_reply = nullptr;
    std::function<bool()> m_stillWanted;
    FreeSpaceProbe m_freeSpace;
    QString m_folder;
    QString m_tempPath;
    int m_fd = -1;
    qint64 m_size = 0;
    QByteArray m_firstBytes;
    QByteArray m_errorBody;
    QString m_writeFailure;
    bool m_abandoned = false;
    bool m_noSpace = false;
    bool m_repeatedContentType = false;
    bool m_checkedHeaders = false;
};

} // namespace vorlen
