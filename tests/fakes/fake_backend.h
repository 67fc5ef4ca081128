#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTcpServer;

namespace fakes {

using Json = nlohmann::ordered_json;

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    // Reads a PEM certificate and an unencrypted PEM key; empty on failure.
    static std::optional<TlsIdentity> fromPemFiles(const QString& certificatePath, const QString& keyPath);
};

// One request as the fake read it off the wire.
struct FakeRequest {
    QByteArray method;
    QByteArray rawPath; // as sent, percent-encoding kept, without the query
    QString path; // percent-decoded
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;
    QStringList captures; // the values of the route pattern's {name} parts, decoded, in order
    int connection = 0; // which accepted connection carried it (1, 2, ...)

    // The first header of that name (any letter case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The header names in the order received, lower case.
    QList<QByteArray> headerNames() const;
    // The body as JSON; none when it is not JSON.
    std::optional<Json> json() const;
};

// What the fake does with one request.
struct FakeAnswer {
    enum class Kind {
        respond, // send the answer below (after `delay`)
        hang, // read the request and never answer
        closeConnection, // read the request, then close the connection without answering
        stallBody, // send the head and the start of the body, then never the rest
        // the route works the request out (whatever it changes, changes),
        // then the connection closes before its answer is sent
        answerLost,
    };
    static constexpr const char* kJsonType = "application/json; charset=utf-8";

    Kind kind = Kind::respond;
    int status = 200;
    QByteArray contentType = kJsonType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra answer headers
    std::chrono::milliseconds delay {0};

    // The backend's envelope {"code", "message", "data"}.
    static FakeAnswer envelope(
        std::int64_t code, const std::string& message = "", const Json& data = nullptr, int status = 200);
    // Code 0 with data.
    static FakeAnswer success(const Json& data, const std::string& message = "");
    static FakeAnswer raw(int status, QByteArray body, QByteArray contentType = kJsonType);
    static FakeAnswer hang();
    static FakeAnswer closeConnection();
    static FakeAnswer answerLost();
    // The head (announcing more than `start`) and `start`, then silence.
    static FakeAnswer stallBody(int status, QByteArray start, QByteArray contentType = kJsonType);

    FakeAnswer& after(std::chrono::milliseconds wait)
    {
        delay = wait;
        return *this;
    }
    // "application/json" without a charset.
    FakeAnswer& withoutCharset()
    {
        contentType = "application/json";
        return *this;
    }
};

using FakeHandler = std::function<FakeAnswer(const FakeRequest&)>;
// Turns what a route answered into what a broken backend sends instead.
using FakeReshape = std::function<FakeAnswer(FakeAnswer)>;

// The backend's stand-in: HTTP/1.1 with keep-alive, over TLS with the
// given identity (or plain HTTP without one), on a loopback address only.
//
// Answers are chosen per request in this order: a once-answer scripted for
// the route (oldest first), a standing scripted answer, the route's handler
// (the one registered last wins), and else a 404 envelope.
//
// Patterns are whole paths as sent ("/v1/member"): "{name}" matches one
// segment (its decoded value goes to FakeRequest::captures), a trailing "*"
// matches the rest of the path. Method "*" matches any method.
class FakeBackend : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kApiPrefix = "/v1";

    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    // The key the fake presents by default at GET /v1/ed25519.pub.
    static constexpr const char* kTestKeyId = "quorval-test-key";
    static constexpr const char* kTestPublicKey = "cXVvcnZhbC10ZXN0LWtleS0wMDAwMDAwMDAwMDAwMDA=";

    // What the key route answers.
    enum class KeyAnswer {
        trusted, // code 0, a message, and the given key
        untrusted, // the same form with a key nobody trusts
        nullMessage, // the given key, but "message" is null
        notJson, // status 200 with a body that is not JSON
        hang, // never answers
    };

    // Port 0 picks a free one. Returns the port, or 0 when listening failed.
    quint16 listen(quint16 port, const std::optional<TlsIdentity>& tls);
    // On another loopback address (127.0.0.2, ...): anything else is refused.
    quint16 listen(const QHostAddress& address, quint16 port, const std::optional<TlsIdentity>& tls);
    quint16 port() const { return port_; }
    // Stops listening and closes every connection, as a backend that went
    // down; listen() on the same port brings it back with its routes and
    // state.
    void stop();
    bool isListening() const;
    // "https://<address>:<port>" ("http" without TLS) and that followed by "/v1".
    QString origin() const;
    QString apiBaseUrl() const;

    // The key route GET /v1/ed25519.pub.
    void serveKey(KeyAnswer answer, const QString& keyId = QString::fromLatin1(kTestKeyId),
        const QString& publicKey = QString::fromLatin1(kTestPublicKey));

    void route(const QByteArray& method, const QString& pattern, FakeHandler handler);
    // What the routes (not the scripts) answer a request built here, as
    // though it had come over the wire; it is not recorded.
    FakeAnswer routeAnswer(FakeRequest request) const;
    void removeRoute(const QByteArray& method, const QString& pattern);
    // Answers every matching request until cleared.
    void script(const QByteArray& method, const QString& pattern, FakeAnswer answer);
    // Answers the next matching request only; several queue up.
    void scriptOnce(const QByteArray& method, const QString& pattern, FakeAnswer answer);
    void clearScripts();

    // Reshapes what the routes answer matching requests (the route still
    // works each out, whatever it changes) until cleared; the start-up
    // batch's sections, which routeAnswer() works out, are reshaped too.
    // The one registered last wins.
    void reshape(const QByteArray& method, const QString& pattern, FakeReshape reshape);
    void clearReshapes();

    // Holds the answers to matching requests: each is worked out when its
    // request arrives, as the backend would, and sent only at release().
    void hold(const QByteArray& method, const QString& pattern);
    // Sends every held answer, oldest first, and holds no more.
    void release();
    int heldCount() const;

    // Requests seen, oldest first.
    const QList<FakeRequest>& requests() const { return requests_; }
    // Requests whose method and path match (pattern syntax as for routes).
    int requestCount(const QByteArray& method, const QString& pattern) const;
    QList<FakeRequest> requestsTo(const QByteArray& method, const QString& pattern) const;
    void clearRequests() { requests_.clear(); }
    // Connections accepted so far.
    int connectionCount() const { return connections_; }
    // Closes every open connection (a hanging answer included).
    void dropConnections();

Q_SIGNALS:
    // A request was read completely, before it is answered.
    void requestReceived(const fakes::FakeRequest& request);

private:
    class Connection;
    struct Route {
        QByteArray method;
        QString pattern;
        FakeHandler handler;
    };
    struct Hold {
        QByteArray method;
        QString pattern;
    };
    struct Reshape {
        QByteArray method;
        QString pattern;
        FakeReshape reshape;
    };
    struct Script {
        QByteArray method;
        QString pattern;
        FakeAnswer answer;
        bool once;
    };

    void accept();
    FakeAnswer answerFor(FakeRequest& request);
    bool isHeld(const FakeRequest& request) const;
    FakeAnswer routed(FakeRequest& request) const;

    std::unique_ptr<QTcpServer> server_;
    std::optional<TlsIdentity> tls_;
    QHostAddress address_ {QHostAddress::LocalHost};
    quint16 port_ = 0;
    QList<Route> routes_;
    QList<Script> scripts_;
    QList<Reshape> reshapes_;
    QList<Hold> holds_;
    QList<std::function<void()>> held_;
    QList<FakeRequest> requests_;
    QList<QPointer<Connection>> open_;
    int connections_ = 0;
};

// Matches `path` against a route pattern; the {name} values go to
// `captures` when given.
bool matchesPattern(const QString& pattern, const QString& rawPath, QStringList* captures = nullptr);

} // namespace fakes
