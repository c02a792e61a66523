#include "vorlen_api_client/http_transport.h"

#include "vorlen_api_client/vorlen_api_exception.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace vorlen {

namespace {

using Kind = VorlenApiException::Kind;

Kind kindOf(QNetworkReply::NetworkError error, bool responded)
{
    // Any status line outweighs Qt's error code: a 404, which Qt also reports as an error, is
    // httpStatus, and so is a connection lost after the headers.
    if (responded)
        return Kind::httpStatus;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return Kind::connectionFailed;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::timedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::tls;
    case QNetworkReply::OperationCanceledError:
        return Kind::cancelled;
    default:
        return Kind::other;
    }
}

struct ReplyDeleter
{
    // Deletion waits for the event loop, because the awaiting coroutine may be resumed from inside
    // one of the reply's own signals.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Set on a reply that its deadline aborted, so that its failure reads as a time-out, not as a
// cancellation.
constexpr const char* kTimedOutProperty = "vorlenTimedOut";

enum class Deadline {
    whole, // the whole answer within the time
    stall, // some byte moving, in either direction, within the time
};

// The HTTP layer itself waits as long as the platform lets a socket wait, which for a peer that
// accepted and went quiet is for ever.
void armDeadline(QNetworkReply* reply, std::chrono::milliseconds limit, Deadline deadline)
{
    if (limit.count() <= 0)
        return;
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(limit);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (!reply->isRunning())
            return;
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    if (deadline == Deadline::stall) {
        const auto restart = [timer] { timer->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
        QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    }
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

} // namespace

// Paths start with a slash, so one closing slash of the base is dropped to avoid a double one;
// further slashes stay.
HttpTransport::HttpTransport(const QString& baseUrl)
    : m_baseUrl(baseUrl.endsWith(QLatin1Char('/')) ? baseUrl.chopped(1) : baseUrl),
      m_manager(std::make_unique<QNetworkAccessManager>())
{}

// Defined here because unique_ptr needs the complete QNetworkAccessManager, which the header only
// declares.
HttpTransport::~HttpTransport() = default;

QString HttpTransport::encodePathSegment(const QString& segment)
{
    // Encodes the slash too: "a/b" becomes "a%2Fb" and stays one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

// Keeps the order of the items and encodes both sides, so a value "a&b" is sent as "a%26b" and
// cannot start a new item.
QString HttpTransport::encodeQuery(const QueryItems& query)
{
    QString encoded;
    for (const auto& [key, value] : query) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                   QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return encoded;
}

QNetworkRequest HttpTransport::makeRequest(const QString& path, const QueryItems& query) const
{
    QString address = m_baseUrl + path;
    if (!query.isEmpty())
        address += QLatin1Char('?') + encodeQuery(query);
    // The parts are already encoded, so strict parsing takes them as they are instead of repairing
    // them.
    QNetworkRequest request(QUrl(address, QUrl::StrictMode));
    request.setRawHeader("Accept", "application/json");
    // Read at this moment: a later setToken() does not touch requests already built.
    if (m_token && !m_token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    return request;
}

QCoro::Task<HttpResponse> HttpTransport::send(QByteArray verb, QString path, QueryItems query,
                                              std::optional<QByteArray> jsonBody)
{
    QNetworkRequest request = makeRequest(path, query);
    QNetworkReply* reply = nullptr;
    if (jsonBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_manager->sendCustomRequest(request, verb, *jsonBody);
    } else if (verb == "GET") {
        reply = m_manager->sendCustomRequest(request, verb);
    } else {
        // An explicit empty body sends "Content-Length: 0"; without it a server may wait
        // for a body that never comes.
        reply = m_manager->sendCustomRequest(request, verb, QByteArray());
    }
    armDeadline(reply, m_timeouts.request, Deadline::whole);
    return finish(reply);
}

QCoro::Task<HttpResponse> HttpTransport::download(QString path)
{
    return finish(startGet(path));
}

QNetworkReply* HttpTransport::startGet(const QString& path)
{
    QNetworkReply* reply = m_manager->get(makeRequest(path, {}));
    armDeadline(reply, m_timeouts.stall, Deadline::stall);
    return reply;
}

QCoro::Task<HttpResponse> HttpTransport::postMultipart(QString path, QHttpMultiPart* multipart)
{
    QNetworkReply* reply = m_manager->post(makeRequest(path, {}), multipart);
    multipart->setParent(reply);
    armDeadline(reply, m_timeouts.stall, Deadline::stall);
    return finish(reply);
}

namespace {

// Qt's wording names the whole address, whose query may hold a poll state or a token: the
// text keeps the address without its query.
QString withoutAddressSecrets(QString text, const QUrl& url)
{
    const QString bare =
        url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    // The error text may spell the address encoded or decoded, so each spelling is replaced.
    for (const QUrl::ComponentFormattingOptions format :
         {QUrl::ComponentFormattingOptions(QUrl::FullyEncoded),
          QUrl::ComponentFormattingOptions(QUrl::PrettyDecoded),
          QUrl::ComponentFormattingOptions(QUrl::FullyDecoded)})
        text.replace(url.toString(format), bare);
    return text;
}

} // namespace

QCoro::Task<HttpResponse> HttpTransport::finish(QNetworkReply* rawReply)
{
    // Frees the reply on the throwing path as well.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(rawReply);
    co_await reply.get();

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an answer the status is 0, which throwIfFailed() counts as a failure.
    response.status = status.isValid() ? status.toInt() : 0;
    response.hasContentType = reply->hasRawHeader("Content-Type");
    response.contentType = reply->rawHeader("Content-Type");
    // Read before the check, since a failure carries the body along.
    response.body = reply->readAll();
    throwIfFailed(*reply, response.status, response.body, response.body.size());
    co_return response;
}

void HttpTransport::throwIfFailed(QNetworkReply& reply, int status, const QByteArray& body, qint64 received)
{
    const bool responded = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply.property(kTimedOutProperty).toBool()) {
        // What arrived of a response cut short is no answer.
        throw VorlenApiException::fromTransport(
            Kind::timedOut, QStringLiteral("The server did not answer in time"), std::nullopt, {}, {});
    }
    if (reply.error() != QNetworkReply::NoError || status < 200 || status > 299) {
        throw VorlenApiException::fromTransport(
            kindOf(reply.error(), responded), withoutAddressSecrets(reply.errorString(), reply.url()),
            responded ? std::optional<int>(status) : std::nullopt, body, reply.rawHeader("Content-Type"));
    }
    // Qt at times reports a body cut short by a closed connection as complete: a success must
    // have all the bytes it announced. (A decompressed body's length is not the announced one.)
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    bool announced = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&announced);
    if (announced && received < length && (encoding.isEmpty() || encoding == "identity")) {
        throw VorlenApiException::fromTransport(kindOf(QNetworkReply::RemoteHostClosedError, responded),
                                                QStringLiteral("Connection closed"), status, body,
                                                reply.rawHeader("Content-Type"));
    }
}

} // namespace vorlen
