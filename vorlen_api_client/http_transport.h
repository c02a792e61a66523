#pragma once

#include "vorlen_api_client/transfer_timeouts.h"

#include <QByteArray>
#include <QCoroFwd>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace vorlen {

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QByteArray contentType; // as received; repeated headers arrive joined by ", "
    bool hasContentType = false;
};

using QueryItems = QList<std::pair<QString, QString>>;

// One request at a time as the API client needs it: base address, default headers, the
// bearer token read when each request is sent, and failures raised as VorlenApiException
// with the HTTP layer's own wording.
class HttpTransport
{
public:
    explicit HttpTransport(const QString& baseUrl);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    const QString& baseUrl() const { return m_baseUrl; }
    const std::optional<QString>& token() const { return m_token; }
    void setToken(std::optional<QString> token) { m_token = std::move(token); }
    const TransferTimeouts& timeouts() const { return m_timeouts; }
    // Applies to requests sent from now on.
    void setTimeouts(const TransferTimeouts& timeouts) { m_timeouts = timeouts; }

    // path is already encoded (see encodePathSegment); body is sent as JSON when given.
    QCoro::Task<HttpResponse> send(QByteArray verb, QString path, QueryItems query = {},
                                   std::optional<QByteArray> jsonBody = std::nullopt);
    // A GET whose body may be large: it fails once nothing arrives for the stall time-out,
    // however long the whole takes.
    QCoro::Task<HttpResponse> download(QString path);
    // Takes ownership of the multipart body; fails like download() once the upload stalls.
    QCoro::Task<HttpResponse> postMultipart(QString path, QHttpMultiPart* multipart);

    // A GET whose body the caller reads as it arrives; the caller owns the reply (deleteLater).
    // It is aborted once nothing arrives for the stall time-out.
    QNetworkReply* startGet(const QString& path);
    // Raises the failure of a finished reply as send() does; `body` is what was kept of it and
    // `received` how many body bytes arrived in all.
    static void throwIfFailed(QNetworkReply& reply, int status, const QByteArray& body, qint64 received);

    static QString encodePathSegment(const QString& segment);
    static QString encodeQuery(const QueryItems& query);

private:
    QNetworkRequest makeRequest(const QString& path, const QueryItems& query) const;
    static QCoro::Task<HttpResponse> finish(QNetworkReply* reply);

    QString m_baseUrl;
    std::optional<QString> m_token;
    TransferTimeouts m_timeouts;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace vorlen
