#include "api/traced_http_client.h"

#include "api/api_client.h"
#include "api/api_logging.h"
#include "api/build_settings.h"
#include "core/startup_trace.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace quorval {

namespace {

constexpr const char* kSentProperty = "quorvalRequestSent";
constexpr const char* kConnectTimedOutProperty = "quorvalConnectTimedOut";
constexpr const char* kTooLargeProperty = "quorvalAnswerTooLarge";
constexpr const char* kCertificateDateProperty = "quorvalCertificateDate";

void deleteManagerLater(QNetworkAccessManager* manager)
{
    if (manager)
        manager->deleteLater();
}

} // namespace

QSslConfiguration appTlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QString extraCa = BuildSettings::current().extraCaFile;
    if (extraCa.isEmpty())
        return tls;
    // Qt reads and parses every system certificate at each ask, and every
    // client and probe asks: the set with the extra CA is made once per
    // file, and every configuration shares it.
    struct Trusted {
        QString file;
        QList<QSslCertificate> certificates;
    };
    static std::mutex lock;
    static std::optional<Trusted> trusted;
    const std::lock_guard held(lock);
    if (!trusted || trusted->file != extraCa) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(extraCa, QSsl::Pem);
        if (extra.isEmpty())
            qCWarning(lcHttpClient).noquote() << "Extra CA file has no certificate:" << extraCa;
        trusted = Trusted {extraCa, extra.isEmpty() ? extra : QSslConfiguration::systemCaCertificates() + extra};
    }
    if (!trusted->certificates.isEmpty())
        tls.setCaCertificates(trusted->certificates);
    return tls;
}

namespace {

// A request body that can be read once and never rewound. Not a QBuffer:
// the network stack reads those directly and rewinds them at will.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data)
        : data_(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return (data_.size() - read_) + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return read_ >= data_.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* into, qint64 most) override
    {
        const qint64 count = std::min<qint64>(most, data_.size() - read_);
        if (count <= 0)
            return -1;
        std::memcpy(into, data_.constData() + read_, size_t(count));
        read_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 read_ = 0;
};

std::shared_ptr<TracedHttpClient>& sharedSlot()
{
    static std::shared_ptr<TracedHttpClient> slot;
    return slot;
}

} // namespace

TracedHttpClient::TracedHttpClient(std::chrono::milliseconds connectTimeout)
    : inner_(new QNetworkAccessManager, &deleteManagerLater)
    , tls_(appTlsConfiguration())
    , connectTimeout_(connectTimeout)
{
    // Graceful: runs only once nothing is in flight, so no reply is cut
    // off; the pooled connections go, and the next request opens new ones.
    closeAction_ = [this] {
        if (inner_)
            inner_->clearConnectionCache();
    };
}

TracedHttpClient::~TracedHttpClient() = default;

HttpExchange::HttpExchange(TracedHttpClient& client, QByteArray method, QNetworkRequest request, QByteArray body,
    bool mayResend, QString origin)
    : client_(&client)
    , method_(std::move(method))
    , request_(std::move(request))
    , body_(std::move(body))
    , mayResend_(mayResend)
    , origin_(std::move(origin))
{
}

HttpExchange::~HttpExchange()
{
    if (!finished_) {
        // Ended by its owner: no one listens any more.
        finished_ = true;
        if (reply_)
            reply_->abort();
        else if (client_ && client_->leaveQueue(this))
            client_->closeIfIdle();
    }
    if (reply_)
        reply_->deleteLater();
}

void HttpExchange::abort()
{
    if (finished_)
        return;
    if (reply_) {
        reply_->abort();
        return;
    }
    const QPointer<TracedHttpClient> client = client_;
    if (client)
        client->leaveQueue(this);
    finished_ = true;
    if (client)
        client->closeIfIdle();
    Q_EMIT finished();
}

HttpExchange* TracedHttpClient::send(
    const QByteArray& method, QNetworkRequest request, const QByteArray& body, bool mayResend)
{
    const QUrl url = request.url();
    StartupTrace::instance().mark(QStringLiteral("first request sent"),
        QString::fromLatin1(method) + QLatin1Char(' ') + url.scheme() + QStringLiteral("://") + url.host()
            + url.path());

    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, int(kIdleTimeout.count()));
    // HTTP/1.1, where "request sent" is reported reliably: the retry rule
    // of requests that must not run twice depends on it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A request goes to its own address only: a redirect would carry the
    // body and the token to wherever the answer points. A caller that wants
    // the target reads the answer's Location.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No cookies either way: the client sends only the headers it sets, and
    // nothing a server set outlives a sign-out.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (request.sslConfiguration() == QSslConfiguration::defaultConfiguration())
        request.setSslConfiguration(tls_);

    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    QString origin = url.scheme().toLower() + QStringLiteral("://") + url.host() + QLatin1Char(':')
        + QString::number(url.port(defaultPort));
    auto* exchange = new HttpExchange(*this, method, std::move(request), body, mayResend, std::move(origin));
    ++inFlight_;
    if (active_.value(exchange->origin_) < kConnectionsPerOrigin)
        start(exchange);
    else
        queue_.append(exchange);
    return exchange;
}

void TracedHttpClient::start(HttpExchange* exchange)
{
    QNetworkRequest request = exchange->request_;
    const QByteArray& method = exchange->method_;
    const QByteArray& body = exchange->body_;
    QNetworkReply* reply = nullptr;
    if (!inner_) // after a forced close the client starts over
        inner_.reset(new QNetworkAccessManager);
    if (!exchange->mayResend_ && method != "GET" && method != "HEAD") {
        // The stack resends only a body it can rewind; this one cannot be.
        auto* once = new OneShotBody(body);
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        reply = inner_->sendCustomRequest(request, method, once);
        once->setParent(reply);
    } else if (body.isEmpty() && (method == "GET" || method == "HEAD")) {
        reply = inner_->sendCustomRequest(request, method);
    } else {
        reply = inner_->sendCustomRequest(request, method, body);
    }

    ++active_[exchange->origin_];
    exchange->reply_ = reply;
    replies_.append(reply);
    limitAnswerSize(reply);

    // Counted from now: the request has a connection of its own to open or reuse.
    auto* connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    connectTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(connectTimer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kConnectTimedOutProperty, true);
        reply->abort();
    });
    const auto opened = [connectTimer] { connectTimer->stop(); };
    QObject::connect(reply, &QNetworkReply::encrypted, connectTimer, opened);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [reply, connectTimer] {
        reply->setProperty(kSentProperty, true);
        connectTimer->stop();
    });
    // A certificate outside its dates is most often a computer clock set
    // wrong: that failure gets words of its own. The check itself stands.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            if (error.error() == QSslError::CertificateNotYetValid || error.error() == QSslError::CertificateExpired)
                reply->setProperty(kCertificateDateProperty, true);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, connectTimer] {
        connectTimer->stop();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            StartupTrace::instance().mark(
                QStringLiteral("first response"), QStringLiteral("HTTP ") + status.toString());
    });
    QObject::connect(reply, &QNetworkReply::finished, this,
        [this, reply, watched = QPointer<HttpExchange>(exchange), origin = exchange->origin_] {
            finished(reply, watched, origin);
        });
    connectTimer->start(connectTimeout_);
}

void TracedHttpClient::startWaiting()
{
    for (qsizetype i = 0; i < queue_.size();) {
        HttpExchange* exchange = queue_[i];
        if (!exchange) {
            queue_.removeAt(i);
        } else if (active_.value(exchange->origin_) < kConnectionsPerOrigin) {
            queue_.removeAt(i);
            start(exchange);
        } else {
            ++i;
        }
    }
}

bool TracedHttpClient::leaveQueue(HttpExchange* exchange)
{
    const qsizetype index = queue_.indexOf(exchange);
    if (index < 0)
        return false;
    queue_.removeAt(index);
    --inFlight_;
    return true;
}

bool TracedHttpClient::requestWasSent(const QNetworkReply* reply)
{
    return reply && reply->property(kSentProperty).toBool();
}

bool TracedHttpClient::connectTimedOut(const QNetworkReply* reply)
{
    return reply && reply->property(kConnectTimedOutProperty).toBool();
}

bool TracedHttpClient::certificateDateFailed(const QNetworkReply* reply)
{
    return reply && reply->property(kCertificateDateProperty).toBool();
}

bool TracedHttpClient::closedAfterSending(const QNetworkReply* reply)
{
    // The stack's attempt to send a one-shot body again.
    return reply && reply->error() == QNetworkReply::ContentReSendError;
}

void TracedHttpClient::limitAnswerSize(QNetworkReply* reply, qint64 limit)
{
    if (!reply)
        return;
    const auto cutOff = [reply, limit](qint64 received) {
        if (received > limit && !answerTooLarge(reply)) {
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
        }
    };
    // The progress is reported at most every so often and the last time
    // with the end; what waits unread is counted as it arrives.
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [cutOff](qint64 received, qint64) { cutOff(received); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cutOff] { cutOff(reply->bytesAvailable()); });
}

bool TracedHttpClient::answerTooLarge(const QNetworkReply* reply)
{
    return reply && reply->property(kTooLargeProperty).toBool();
}

QString TracedHttpClient::errorText(const QNetworkReply* reply)
{
    if (answerTooLarge(reply))
        return QStringLiteral("Answer longer than %1 bytes").arg(kAnswerSizeLimit);
    if (connectTimedOut(reply))
        return QString::fromLatin1(kConnectTimeoutMessage);
    if (closedAfterSending(reply))
        return QString::fromLatin1(kClosedAfterSendingMessage);
    if (certificateDateFailed(reply) && reply->error() != QNetworkReply::NoError)
        return QString::fromLatin1(kCertificateDateMessage);
    return reply ? reply->errorString() : QString();
}

void TracedHttpClient::finished(QNetworkReply* reply, const QPointer<HttpExchange>& exchange, const QString& origin)
{
    const qsizetype index = replies_.indexOf(reply);
    if (index < 0)
        return;
    replies_.removeAt(index);
    --inFlight_;
    if (--active_[origin] <= 0)
        active_.remove(origin);
    startWaiting();
    closeIfIdle();
    // Last: the caller may let go of this client once it hears the end.
    if (exchange && !exchange->finished_) {
        exchange->finished_ = true;
        Q_EMIT exchange->finished();
    }
}

void TracedHttpClient::markClosing()
{
    closing_ = true;
    closeIfIdle();
}

void TracedHttpClient::closeIfIdle()
{
    if (!closing_ || closed_ || inFlight_ > 0)
        return;
    closed_ = true;
    try {
        if (closeAction_)
            closeAction_();
    } catch (...) {
        // A failed close leaves nothing to do: the client is out of use.
    }
}

void TracedHttpClient::close()
{
    closing_ = true;
    closed_ = true;
    const QList<QPointer<HttpExchange>> waiting = queue_;
    for (const QPointer<HttpExchange>& exchange : waiting)
        if (exchange)
            exchange->abort();
    queue_.clear();
    const QList<QPointer<QNetworkReply>> replies = replies_;
    for (const QPointer<QNetworkReply>& reply : replies)
        if (reply)
            reply->abort();
    inner_.reset();
}

std::shared_ptr<TracedHttpClient> sharedHttpClient()
{
    auto& slot = sharedSlot();
    if (!slot) {
        const auto connect
            = ApiClient::instance().timing().realDuration(ApiWait::connect, TracedHttpClient::kConnectTimeout);
        slot = std::make_shared<TracedHttpClient>(connect);
    }
    return slot;
}

void resetSharedHttpClient(const TracedHttpClient* onlyIf)
{
    auto& slot = sharedSlot();
    if (onlyIf && slot.get() != onlyIf)
        return;
    std::shared_ptr<TracedHttpClient> old = std::move(slot);
    slot.reset();
    if (old)
        old->markClosing();
}

} // namespace quorval
