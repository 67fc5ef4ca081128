#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace quorval {

class TracedHttpClient;

// The trust every TLS connection of the app starts from: the system store,
// and in development and test builds one extra CA (BuildSettings).
QSslConfiguration appTlsConfiguration();

// One request through the client. While every connection to its origin is
// busy it waits in the client's queue, unsent, so that its connect limit
// starts only once it can use a connection. The caller owns it (and
// deleteLater()s it when done), and keeps the client alive meanwhile.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    ~HttpExchange() override;

    // The reply once the request went out; none while it waits, and none
    // when it left the queue unsent.
    QNetworkReply* reply() const { return reply_; }
    bool isQueued() const { return !reply_ && !finished_; }
    bool isFinished() const { return finished_; }
    // A waiting request leaves the queue unsent and finishes; one that
    // went out is aborted.
    void abort();

Q_SIGNALS:
    // Once, when the reply has finished or the request left the queue.
    void finished();

private:
    friend class TracedHttpClient;
    HttpExchange(TracedHttpClient& client, QByteArray method, QNetworkRequest request, QByteArray body, bool mayResend,
        QString origin);

    QPointer<TracedHttpClient> client_;
    QByteArray method_;
    QNetworkRequest request_;
    QByteArray body_;
    bool mayResend_;
    QString origin_;
    QPointer<QNetworkReply> reply_;
    bool finished_ = false;
};

// The one process-wide HTTP client: a network access manager whose
// requests are counted while in flight and marked in the start-up trace.
// A client replaced by a reset closes once its last request has finished.
//
// At most kConnectionsPerOrigin requests per origin are handed to the
// manager at a time, as many as it opens connections; the others wait in
// the client's own queue, in order. Inside the manager a waiting request
// would already run against its connect limit.
class TracedHttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kIdleTimeout {45};
    static constexpr std::chrono::seconds kConnectTimeout {10};
    static constexpr int kConnectionsPerOrigin = 6;
    // The text of a connection that did not open in time.
    static constexpr const char* kConnectTimeoutMessage = "HTTP connection timed out";

    using CloseAction = std::function<void()>;

    // connectTimeout is the real duration to allow for opening a
    // connection; the default close action drops the pooled connections.
    explicit TracedHttpClient(std::chrono::milliseconds connectTimeout = kConnectTimeout);
    ~TracedHttpClient() override;

    // Sends `method` with `body` (empty for none), at once or when a
    // connection to its origin is free. A connection that does not open
    // within the connect limit, counted from the moment the request goes
    // out, is aborted (connectTimedOut). The request counts as in flight
    // from here until it has finished, so its body is read to the end
    // before a replaced client drops its connections.
    //
    // With mayResend false the network stack itself is kept from sending
    // the request a second time (it does so when a kept-alive connection
    // closes before the answer): the reply fails instead.
    HttpExchange* send(
        const QByteArray& method, QNetworkRequest request, const QByteArray& body = {}, bool mayResend = true);

    // Whether the request was written to the connection (it may have
    // reached the server).
    static bool requestWasSent(const QNetworkReply* reply);
    // Whether the reply was aborted because its connection did not open in time.
    static bool connectTimedOut(const QNetworkReply* reply);
    // Whether the connection closed under a request that may not be resent.
    static bool closedAfterSending(const QNetworkReply* reply);
    // Whether the TLS handshake failed on the certificate's dates (not yet
    // valid, or expired) by this computer's clock.
    static bool certificateDateFailed(const QNetworkReply* reply);
    // The failure's text of such a handshake.
    static constexpr const char* kCertificateDateMessage = "TLS certificate not valid at this computer's date and time";
    // The failure's text: kConnectTimeoutMessage, kClosedAfterSendingMessage,
    // kCertificateDateMessage, "Answer longer than <limit> bytes" or the
    // network stack's own.
    static QString errorText(const QNetworkReply* reply);

    // The longest answer read from the backend, the card processor or a
    // rule-set download; a longer one is cut off as a failure, so that an
    // answer that never ends cannot fill the memory. Every request of this
    // client has it; the clients of their own set it with limitAnswerSize.
    static constexpr qint64 kAnswerSizeLimit = 16 * 1024 * 1024;
    // Aborts `reply` as soon as more than `limit` bytes of its answer arrived.
    static void limitAnswerSize(QNetworkReply* reply, qint64 limit = kAnswerSizeLimit);
    // Whether limitAnswerSize cut the reply off.
    static bool answerTooLarge(const QNetworkReply* reply);
    static constexpr const char* kClosedAfterSendingMessage = "Connection closed after the request was sent";
    // The failure's text of a request that left the queue unsent.
    static constexpr const char* kCancelledMessage = "Operation canceled";

    int inFlight() const { return inFlight_; }
    // Requests waiting for a connection.
    int queued() const { return int(queue_.size()); }
    bool closing() const { return closing_; }
    bool closed() const { return closed_; }
    QNetworkAccessManager* inner() const { return inner_.get(); }

    // Replaced by a reset: close as soon as no request is in flight.
    void markClosing();
    void closeIfIdle();
    // Closes at once, aborting requests in flight and emptying the queue,
    // and forgets the manager.
    void close();
    // The manager's TLS set-up: the system store, plus the extra CA of a
    // development or test build.
    const QSslConfiguration& tlsConfiguration() const { return tls_; }

    void setCloseActionForTesting(CloseAction action) { closeAction_ = std::move(action); }

private:
    friend class HttpExchange;

    void start(HttpExchange* exchange);
    // Hands waiting requests to the manager while their origin has room.
    void startWaiting();
    void finished(QNetworkReply* reply, const QPointer<HttpExchange>& exchange, const QString& origin);
    // A waiting request leaves the queue; true when it was there.
    bool leaveQueue(HttpExchange* exchange);

    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> inner_;
    QSslConfiguration tls_;
    std::chrono::milliseconds connectTimeout_;
    CloseAction closeAction_;
    QList<QPointer<QNetworkReply>> replies_;
    QList<QPointer<HttpExchange>> queue_;
    QHash<QString, int> active_;
    int inFlight_ = 0;
    bool closing_ = false;
    bool closed_ = false;
};

// The shared client, created on first use with the request core's timing.
std::shared_ptr<TracedHttpClient> sharedHttpClient();
// Empties the slot and lets the old client close once idle, so that the
// next request opens fresh connections. With onlyIf, only when that client
// is still the one in the slot.
void resetSharedHttpClient(const TracedHttpClient* onlyIf = nullptr);

} // namespace quorval
