/*
 * Answers HTTP/1.1 requests from a loopback server inside the test process, plain or over TLS, and
 * logs them for later checks. A Connection cuts requests out of its byte stream and asks the
 * backend for an answer: one-time scripts come first, then standing scripts, then routes, whose
 * result a reshape may alter. The answer is then written at once, after a delay, or on release()
 * if a hold matches. A connection handles one request at a time, so an answer that is held,
 * delayed or never finished also blocks the requests behind it.
 */
#include "fakes/fake_backend.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QUrl>

#include <utility>

namespace fakes {

namespace {

// A file that cannot be opened reads as empty, so fromPemFiles sees a null certificate or key and
// needs no separate check.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool methodMatches(const QByteArray& pattern, const QByteArray& method)
{
    return pattern == "*" || pattern.compare(method, Qt::CaseInsensitive) == 0;
}

} // namespace

// Compares segment by segment. The raw path is split before it is decoded, so an encoded slash
// stays inside its segment: /items/{id} matches /items/a%2Fb and captures "a/b". captures is
// written only on a match and may be null.
bool matchesPattern(const QString& pattern, const QString& rawPath, QStringList* captures)
{
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = rawPath.split(QLatin1Char('/'));
    QStringList found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const QString& part = want[i];
        if (part == QLatin1String("*") && i == want.size() - 1) {
            if (captures)
                *captures = found;
            return true;
        }
        if (i >= have.size())
            return false;
        const QString segment = QUrl::fromPercentEncoding(have[i].toUtf8());
        if (part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1Char('}'))) {
            // A placeholder needs some text, so /items/ does not match /items/{id}.
            if (have[i].isEmpty())
                return false;
            found.append(segment);
        } else if (part != segment) {
            return false;
        }
    }
    // Reached when all pattern parts matched; a longer path is still a mismatch.
    if (want.size() != have.size())
        return false;
    if (captures)
        *captures = found;
    return true;
}

// The first header of that name wins, in any letter case. An absent header and one with an empty
// value both give an empty result; hasHeader tells them apart.
QByteArray FakeRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool FakeRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Lower-cased for easy comparison, in the order received, with repeated headers listed repeatedly.
QList<QByteArray> FakeRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& entry : headers)
        names.append(entry.first.toLower());
    return names;
}

// nullopt means the body did not parse. A body holding a JSON null is a value, not nullopt.
std::optional<Json> FakeRequest::json() const
{
    try {
        return Json::parse(body.toStdString());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// code goes into the JSON body and status into the HTTP status line, so a test can combine a
// successful status with a failing code.
FakeAnswer FakeAnswer::envelope(std::int64_t code, const std::string& message, const Json& data, int status)
{
    const Json body = {{"code", code}, {"message", message}, {"data", data}};
    return raw(status, QByteArray::fromStdString(body.dump()));
}

FakeAnswer FakeAnswer::success(const Json& data, const std::string& message)
{
    return envelope(0, message, data);
}

FakeAnswer FakeAnswer::raw(int status, QByteArray body, QByteArray contentType)
{
    FakeAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.contentType = std::move(contentType);
    return answer;
}

FakeAnswer FakeAnswer::hang()
{
    FakeAnswer answer;
    answer.kind = Kind::hang;
    return answer;
}

FakeAnswer FakeAnswer::closeConnection()
{
    FakeAnswer answer;
    answer.kind = Kind::closeConnection;
    return answer;
}

// Unlike closeConnection, a script with this answer still runs the matching route, so its side
// effects happen although the client gets no response.
FakeAnswer FakeAnswer::answerLost()
{
    FakeAnswer answer;
    answer.kind = Kind::answerLost;
    return answer;
}

FakeAnswer FakeAnswer::stallBody(int status, QByteArray start, QByteArray contentType)
{
    FakeAnswer answer = raw(status, std::move(start), std::move(contentType));
    answer.kind = Kind::stallBody;
    return answer;
}

// Both files must be PEM and the key must be RSA; a key of another type comes out null and gives
// nullopt, as does a file that cannot be read.
std::optional<TlsIdentity> TlsIdentity::fromPemFiles(const QString& certificatePath, const QString& keyPath)
{
    TlsIdentity identity {
        QSslCertificate(readAll(certificatePath), QSsl::Pem), QSslKey(readAll(keyPath), QSsl::Rsa, QSsl::Pem)};
    if (identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    return identity;
}

// One accepted connection: reads HTTP/1.1 requests one after the other
// and answers each before reading the next.
class FakeBackend::Connection : public QObject {
public:
    Connection(FakeBackend& backend, QTcpSocket* socket, int number)
        : QObject(&backend)
        , backend_(backend)
        , socket_(socket)
        , number_(number)
    {
        // A pending socket belongs to the server that accepted it. Taking it over keeps it alive
        // when stop() destroys that server, and ties its life to this connection.
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, &Connection::readMore);
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

    void drop()
    {
        socket_->abort();
        // Deletion is deferred because drop() is also called from processBuffer, which is still
        // running on this object.
        deleteLater();
    }

private:
    void readMore()
    {
        buffer_ += socket_->readAll();
        processBuffer();
    }

    // Nothing is removed from the buffer until a whole request is there, so a partial one is
    // parsed again from its start when more bytes arrive. Several requests received together are
    // handled in order.
    void processBuffer()
    {
        while (!busy_) {
            const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QList<QByteArray> lines = buffer_.left(headEnd).split('\n');
            FakeRequest request;
            request.connection = number_;
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            if (start.size() < 3) {
                drop();
                return;
            }
            request.method = start[0];
            const QByteArray target = start[1];
            const qsizetype queryAt = target.indexOf('?');
            // The target is split at the first question mark: /v1/a?x=1 gives the path /v1/a and
            // the query x=1. The raw form is kept for matching, the decoded one for display and
            // handlers.
            request.rawPath = queryAt < 0 ? target : target.left(queryAt);
            request.path = QUrl::fromPercentEncoding(request.rawPath);
            if (queryAt >= 0)
                request.query = QUrlQuery(QString::fromUtf8(target.mid(queryAt + 1)));
            // Without a Content-Length the body counts as empty, and so it does when the value is
            // not a number. Connections stay open unless the client sends "Connection: close".
            qsizetype length = 0;
            bool keepAlive = true;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
                if (name.compare("Connection", Qt::CaseInsensitive) == 0
                    && value.compare("close", Qt::CaseInsensitive) == 0)
                    keepAlive = false;
            }
            // The 4 is the blank line's \r\n\r\n. With headEnd at 50 and a length of 10, the
            // request is complete at 64 bytes.
            if (buffer_.size() < headEnd + 4 + length)
                return;
            request.body = buffer_.mid(headEnd + 4, length);
            // Cut out before handle(), because an immediate answer re-enters processBuffer through
            // write() and must find the next request at the front.
            buffer_.remove(0, headEnd + 4 + length);
            handle(std::move(request), keepAlive);
        }
    }

    void handle(FakeRequest request, bool keepAlive)
    {
        // Only write() clears this, after a complete answer on a connection that stays open. The
        // hang and close branches leave it set, so no later request on this connection is read.
        busy_ = true;
        const FakeAnswer answer = backend_.answerFor(request);
        // Logged after the answer is chosen: the entry holds the captures that answerFor filled
        // in, and a route handler that counts requests does not see its own yet.
        backend_.requests_.append(request);
        Q_EMIT backend_.requestReceived(request);
        switch (answer.kind) {
        case FakeAnswer::Kind::hang:
            return;
        case FakeAnswer::Kind::closeConnection:
        case FakeAnswer::Kind::answerLost:
            socket_->disconnectFromHost();
            return;
        case FakeAnswer::Kind::respond:
        case FakeAnswer::Kind::stallBody:
            break;
        }
        // A held answer can outlive its connection, for example after dropConnections(), so it
        // checks for that before writing.
        QPointer<Connection> self(this);
        const auto send = [self, answer, keepAlive] {
            if (self)
                self->write(answer, keepAlive);
        };
        // A hold takes precedence over a delay: release() sends the answer right away, without
        // waiting for the delay.
        if (backend_.isHeld(request))
            backend_.held_.append(send);
        else if (answer.delay.count() > 0)
            QTimer::singleShot(answer.delay, Qt::PreciseTimer, this, send);
        else
            send();
    }

    void write(const FakeAnswer& answer, bool keepAlive)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        if (!answer.contentType.isEmpty())
            head += "Content-Type: " + answer.contentType + "\r\n";
        const bool stall = answer.kind == FakeAnswer::Kind::stallBody;
        // A stalled answer promises 4096 bytes more than it sends: a 10-byte start announces 4106,
        // so the client keeps waiting for the rest.
        head += "Content-Length: " + QByteArray::number(answer.body.size() + (stall ? 4096 : 0)) + "\r\n";
        head += "Cache-Control: no-store\r\n";
        for (const auto& [name, value] : answer.headers)
            head += name + ": " + value + "\r\n";
        head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        head += "\r\n";
        socket_->write(head + answer.body);
        if (stall)
            return; // busy for good: the rest of the body never comes
        if (!keepAlive) {
            socket_->disconnectFromHost();
            return;
        }
        busy_ = false;
        // Requests that arrived while this one was being answered are already in the buffer and
        // may bring no further readyRead, so they are picked up here.
        processBuffer();
    }

    FakeBackend& backend_;
    QTcpSocket* socket_;
    int number_;
    QByteArray buffer_;
    bool busy_ = false;
};

FakeBackend::FakeBackend(QObject* parent)
    : QObject(parent)
{
}

FakeBackend::~FakeBackend() = default;

quint16 FakeBackend::listen(quint16 port, const std::optional<TlsIdentity>& tls)
{
    return listen(QHostAddress(QHostAddress::LocalHost), port, tls);
}

// Returns the port in use, or 0 if the address is not loopback or listening fails. Passing port 0
// lets the system choose a free one, which is why the result is read back from the server.
quint16 FakeBackend::listen(const QHostAddress& address, quint16 port, const std::optional<TlsIdentity>& tls)
{
    if (!address.isLoopback())
        return 0;
    address_ = address;
    tls_ = tls;
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(tls->certificate);
        configuration.setPrivateKey(tls->key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
        // Connection speaks only HTTP/1.1, so nothing else is offered when the protocol is
        // negotiated.
        configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        server->setSslConfiguration(configuration);
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    // This signal comes once a socket is ready to be taken, which under TLS is after the
    // handshake.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &FakeBackend::accept);
    if (!server_->listen(address, port))
        return 0;
    port_ = server_->serverPort();
    return port_;
}

void FakeBackend::stop()
{
    if (server_)
        server_->close();
    // Accepted sockets belong to their Connection by now, so destroying the server leaves them
    // open; dropConnections() closes them.
    server_.reset();
    dropConnections();
}

bool FakeBackend::isListening() const
{
    return server_ && server_->isListening();
}

QString FakeBackend::origin() const
{
    return (tls_ ? QStringLiteral("https://") : QStringLiteral("http://")) + address_.toString()
        + QStringLiteral(":%1").arg(port_);
}

QString FakeBackend::apiBaseUrl() const
{
    return origin() + QLatin1String(kApiPrefix);
}

void FakeBackend::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection())
        open_.append(new Connection(*this, socket, ++connections_));
    // Entries turn null by themselves when a connection is deleted; they are cleared out here so
    // the list does not grow with each one.
    open_.removeAll(nullptr);
}

// Adds a route, so a later call overrides an earlier one, while scripts for the same path still
// come first. The strings are copied into the handler because it runs long after this call
// returns.
void FakeBackend::serveKey(KeyAnswer answer, const QString& keyId, const QString& publicKey)
{
    route("GET", QStringLiteral("/v1/ed25519.pub"),
        [answer, id = keyId.toStdString(), key = publicKey.toStdString()](const FakeRequest&) {
            switch (answer) {
            case KeyAnswer::trusted:
                return FakeAnswer::success({{"id", id}, {"key", key}}, "ok");
            case KeyAnswer::untrusted:
                return FakeAnswer::success({{"id", id}, {"key", "dW50cnVzdGVkLWtleQ=="}}, "ok");
            case KeyAnswer::nullMessage: {
                // Built by hand because envelope() takes the message as a std::string, which
                // cannot be null.
                const Json body = {{"code", 0}, {"message", nullptr}, {"data", {{"id", id}, {"key", key}}}};
                return FakeAnswer::raw(200, QByteArray::fromStdString(body.dump()));
            }
            case KeyAnswer::notJson:
                return FakeAnswer::raw(200, "ed25519 " + QByteArray::fromStdString(key), "text/plain");
            case KeyAnswer::hang:
                break;
            }
            return FakeAnswer::hang();
        });
}

// Routes are searched from the newest back, so a test can override a default by adding another
// one.
void FakeBackend::route(const QByteArray& method, const QString& pattern, FakeHandler handler)
{
    routes_.append({method, pattern, std::move(handler)});
}

// Compares the registered text exactly and does no pattern matching, so "get" does not remove
// "GET". Duplicates of the same pair all go.
void FakeBackend::removeRoute(const QByteArray& method, const QString& pattern)
{
    routes_.removeIf([&](const Route& route) { return route.method == method && route.pattern == pattern; });
}

void FakeBackend::script(const QByteArray& method, const QString& pattern, FakeAnswer answer)
{
    scripts_.append({method, pattern, std::move(answer), false});
}

// One-time answers are used up in the order added, ahead of standing ones. With A and B scripted
// once and C standing, four requests get A, B, C, C.
void FakeBackend::scriptOnce(const QByteArray& method, const QString& pattern, FakeAnswer answer)
{
    scripts_.append({method, pattern, std::move(answer), true});
}

void FakeBackend::hold(const QByteArray& method, const QString& pattern)
{
    holds_.append({method, pattern});
}

void FakeBackend::release()
{
    // Sending an answer can start the next request on its connection at once. Holds are cleared
    // first so that this request is not held again, and the list is moved out so that the loop
    // runs over one nothing can change.
    holds_.clear();
    const QList<std::function<void()>> held = std::exchange(held_, {});
    for (const auto& send : held)
        send();
}

int FakeBackend::heldCount() const
{
    return int(held_.size());
}

bool FakeBackend::isHeld(const FakeRequest& request) const
{
    const QString rawPath = QString::fromUtf8(request.rawPath);
    for (const Hold& hold : holds_)
        if (methodMatches(hold.method, request.method) && matchesPattern(hold.pattern, rawPath))
            return true;
    return false;
}

void FakeBackend::clearScripts()
{
    scripts_.clear();
}

// Applies to what routes produce, including the 404 for an unknown path, but not to scripted
// answers. Only the newest matching reshape is used.
void FakeBackend::reshape(const QByteArray& method, const QString& pattern, FakeReshape reshape)
{
    reshapes_.append({method, pattern, std::move(reshape)});
}

void FakeBackend::clearReshapes()
{
    reshapes_.clear();
}

// Fills request.captures from the pattern that matched, which is why the request is taken by
// reference.
FakeAnswer FakeBackend::answerFor(FakeRequest& request)
{
    const QString rawPath = QString::fromUtf8(request.rawPath);
    for (qsizetype i = 0; i < scripts_.size(); ++i) {
        const Script& script = scripts_[i];
        if (script.once && methodMatches(script.method, request.method)
            && matchesPattern(script.pattern, rawPath, &request.captures)) {
            // Copied first, since removing the script leaves the reference to it dangling.
            FakeAnswer answer = script.answer;
            scripts_.removeAt(i);
            // The route runs for its side effects only and its answer is thrown away.
            if (answer.kind == FakeAnswer::Kind::answerLost)
                routeAnswer(request);
            return answer;
        }
    }
    for (qsizetype i = scripts_.size() - 1; i >= 0; --i) {
        const Script& script = scripts_[i];
        if (!script.once && methodMatches(script.method, request.method)
            && matchesPattern(script.pattern, rawPath, &request.captures)) {
            if (script.answer.kind == FakeAnswer::Kind::answerLost)
                routeAnswer(request);
            return script.answer;
        }
    }
    return routed(request);
}

// Takes a copy, so that the route's captures do not replace those of the script in the logged
// request.
FakeAnswer FakeBackend::routeAnswer(FakeRequest request) const
{
    return routed(request);
}

FakeAnswer FakeBackend::routed(FakeRequest& request) const
{
    const QString rawPath = QString::fromUtf8(request.rawPath);
    // The default when no route matches: an envelope whose code and HTTP status are both 404.
    FakeAnswer answer = FakeAnswer::envelope(404, "Not found: " + request.path.toStdString(), nullptr, 404);
    for (qsizetype i = routes_.size() - 1; i >= 0; --i) {
        const Route& route = routes_[i];
        if (methodMatches(route.method, request.method) && matchesPattern(route.pattern, rawPath, &request.captures)) {
            answer = route.handler(request);
            break;
        }
    }
    for (qsizetype i = reshapes_.size() - 1; i >= 0; --i) {
        const Reshape& reshape = reshapes_[i];
        if (methodMatches(reshape.method, request.method) && matchesPattern(reshape.pattern, rawPath))
            return reshape.reshape(std::move(answer));
    }
    return answer;
}

int FakeBackend::requestCount(const QByteArray& method, const QString& pattern) const
{
    return int(requestsTo(method, pattern).size());
}

// Uses the same matching as routes, so placeholders, a trailing star and the method "*" work here
// too. Requests that were never answered are included.
QList<FakeRequest> FakeBackend::requestsTo(const QByteArray& method, const QString& pattern) const
{
    QList<FakeRequest> found;
    for (const FakeRequest& request : requests_)
        if (methodMatches(method, request.method) && matchesPattern(pattern, QString::fromUtf8(request.rawPath)))
            found.append(request);
    return found;
}

void FakeBackend::dropConnections()
{
    // Aborting a socket emits signals at once, so the loop runs over a copy in case open_ changes
    // meanwhile. Entries of connections that are already gone are null.
    const QList<QPointer<Connection>> open = open_;
    for (const QPointer<Connection>& connection : open)
        if (connection)
            connection->drop();
    open_.clear();
}

} // namespace fakes
