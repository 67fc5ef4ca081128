#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorval {

// The one process-wide HTTP client: a network access manager whose
// requests are counted while in flight and marked in the start-up trace.
// A client replaced by a reset closes once its last request has finished.
class TracedHttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kIdleTimeout {45};
    static constexpr std::chrono::seconds kConnectTimeout {10};
    // The text of a connection that did not open in time.
    static constexpr const char* kConnectTimeoutMessage = "HTTP connection timed out";

    using CloseAction = std::function<void()>;

    // connectTimeout is the real duration to allow for opening a
    // connection; the default close action drops the pooled connections.
    explicit TracedHttpClient(std::chrono::milliseconds connectTimeout = kConnectTimeout);
    ~TracedHttpClient() override;

    // Sends `method` with `body` (empty for none). The reply is a child of
    // the inner manager: callers watch it through a QPointer and
    // deleteLater() it when done, and keep this client alive meanwhile. A
    // connection that does not open within the connect limit is aborted
    // (connectTimedOut). The request counts as in flight until its reply
    // has finished, so its body is read to the end before a replaced client
    // drops its connections.
    //
    // With mayResend false the network stack itself is kept from sending
    // the request a second time (it does so when a kept-alive connection
    // closes before the answer): the reply fails instead.
    QNetworkReply* send(
        const QByteArray& method, QNetworkRequest request, const QByteArray& body = {}, bool mayResend = true);

    // Whether the request was written to the connection (it may have
    // reached the server).
    static bool requestWasSent(const QNetworkReply* reply);
    // Whether the reply was aborted because its connection did not open in time.
    static bool connectTimedOut(const QNetworkReply* reply);
    // Whether the connection closed under a request that may not be resent.
    static bool closedAfterSending(const QNetworkReply* reply);
    // The failure's text: kConnectTimeoutMessage, kClosedAfterSendingMessage
    // or the network stack's own.
    static QString errorText(const QNetworkReply* reply);
    static constexpr const char* kClosedAfterSendingMessage = "Connection closed after the request was sent";

    int inFlight() const { return inFlight_; }
    bool closing() const { return closing_; }
    bool closed() const { return closed_; }
    QNetworkAccessManager* inner() const { return inner_.get(); }

    // Replaced by a reset: close as soon as no request is in flight.
    void markClosing();
    void closeIfIdle();
    // Closes at once, aborting requests in flight, and forgets the manager.
    void close();
    // The manager's TLS set-up: the system store, plus the extra CA of a
    // development or test build.
    const QSslConfiguration& tlsConfiguration() const { return tls_; }

    void setCloseActionForTesting(CloseAction action) { closeAction_ = std::move(action); }

private:
    void finished(QNetworkReply* reply);

    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> inner_;
    QSslConfiguration tls_;
    std::chrono::milliseconds connectTimeout_;
    CloseAction closeAction_;
    QList<QPointer<QNetworkReply>> replies_;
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
