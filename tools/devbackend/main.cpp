// The local development backend: the tests' fake backend with the whole
// endpoint catalogue and its demo data, served on 127.0.0.1 over HTTPS
// with a development certificate. It presents the development key at
// GET /v1/ed25519.pub, and stands in for discovery's signposts as well: the
// CDN trace, the short link, and a seed file (raw and mirrored) that names
// this backend. It prints each request it receives (method and path).
// With --node-cert and --node-key, the tunnel nodes of the
// configuration it hands out listen on loopback too (TLS under their own
// names), so node selection's probes meet real sockets. The card
// processor's stand-in listens on a second port (--processor-port, 0 for
// any free one) with the same certificate; each payment page of a code
// payment is printed, and opening it pays.

#include "fakes/fake_backend.h"
#include "fakes/fake_card_processor.h"
#include "fakes/fake_catalogue.h"
#include "fakes/fake_nodes.h"
#include "fakes/fake_wrong_shapes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorval-devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorval's local development backend (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free)."),
        QStringLiteral("port"), QStringLiteral("8443"));
    const QCommandLineOption certOption(
        QStringLiteral("cert"), QStringLiteral("PEM server certificate."), QStringLiteral("file"));
    const QCommandLineOption keyOption(
        QStringLiteral("key"), QStringLiteral("PEM server key."), QStringLiteral("file"));
    const QCommandLineOption trustedKeyOption(QStringLiteral("trusted-key"),
        QStringLiteral("The key presented at /v1/ed25519.pub, as keyId=key."), QStringLiteral("keyId=key"));
    const QCommandLineOption seedLabelOption(QStringLiteral("seed-label"),
        QStringLiteral("The host label the seed file names (the client's host prefix and suffix go around it)."),
        QStringLiteral("label"), QStringLiteral("1"));
    const QCommandLineOption guestMembershipOption(QStringLiteral("guest-membership"),
        QStringLiteral("New guest accounts get a running membership with usage near its cap."));
    const QCommandLineOption nodeCertOption(QStringLiteral("node-cert"),
        QStringLiteral("PEM certificate of the tunnel nodes' names (scripts/dev-certs: nodes.pem)."),
        QStringLiteral("file"));
    const QCommandLineOption nodeKeyOption(
        QStringLiteral("node-key"), QStringLiteral("PEM key of the node certificate."), QStringLiteral("file"));
    const QCommandLineOption processorPortOption(QStringLiteral("processor-port"),
        QStringLiteral("Port of the card processor's stand-in on 127.0.0.1 (0: any free)."), QStringLiteral("port"),
        QStringLiteral("0"));
    const QCommandLineOption wrongAnswerOption(QStringLiteral("wrong-answer"),
        QStringLiteral("Answer METHOD PATH (a route pattern) in the wrong SHAPE; may be given again."),
        QStringLiteral("METHOD PATH=SHAPE"));
    parser.addOptions({portOption, certOption, keyOption, trustedKeyOption, seedLabelOption, guestMembershipOption,
        nodeCertOption, nodeKeyOption, processorPortOption, wrongAnswerOption});
    parser.process(application);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "quorval-devbackend: invalid port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    if (!parser.isSet(certOption) || !parser.isSet(keyOption)) {
        std::fprintf(stderr, "quorval-devbackend: --cert and --key are required (scripts/dev-certs makes them)\n");
        return 2;
    }
    const auto tls = fakes::TlsIdentity::fromPemFiles(parser.value(certOption), parser.value(keyOption));
    if (!tls) {
        std::fprintf(stderr, "quorval-devbackend: cannot read the certificate or key\n");
        return 2;
    }

    const QString trustedKey = parser.value(trustedKeyOption);
    const qsizetype equals = trustedKey.indexOf(QLatin1Char('='));
    if (equals <= 0) {
        std::fprintf(stderr, "quorval-devbackend: --trusted-key keyId=key is required\n");
        return 2;
    }

    fakes::FakeBackend backend;
    fakes::FakeCatalogue catalogue;
    if (parser.isSet(guestMembershipOption))
        catalogue.newGuestMembership = fakes::FakeCatalogue::GuestMembership {};
    fakes::FakeNodes nodes;
    if (parser.isSet(nodeCertOption) != parser.isSet(nodeKeyOption)) {
        std::fprintf(stderr, "quorval-devbackend: --node-cert and --node-key go together\n");
        return 2;
    }
    if (parser.isSet(nodeCertOption)) {
        const auto nodeTls
            = fakes::TlsIdentity::fromPemFiles(parser.value(nodeCertOption), parser.value(nodeKeyOption));
        if (!nodeTls || !nodes.listen(fakes::activeNodeNames(catalogue.servers), *nodeTls)) {
            std::fprintf(stderr, "quorval-devbackend: cannot serve the tunnel nodes\n");
            return 1;
        }
        catalogue.nodePorts = nodes.ports();
        std::printf("quorval-devbackend: %zu tunnel nodes listening on 127.0.0.1\n", nodes.ports().size());
    }
    catalogue.install(backend);
    for (const QString& rule : parser.values(wrongAnswerOption)) {
        const qsizetype space = rule.indexOf(QLatin1Char(' '));
        const qsizetype equals = rule.lastIndexOf(QLatin1Char('='));
        const auto shape = equals > space ? fakes::wrongShapeNamed(rule.mid(equals + 1).toStdString()) : std::nullopt;
        if (space <= 0 || !shape) {
            std::fprintf(stderr, "quorval-devbackend: --wrong-answer wants \"METHOD PATH=SHAPE\", not \"%s\"\n",
                qPrintable(rule));
            return 2;
        }
        backend.reshape(rule.left(space).toUtf8(), rule.mid(space + 1, equals - space - 1), fakes::reshapeTo(*shape));
        std::printf("quorval-devbackend: answering %s wrongly\n", qPrintable(rule));
    }
    // No mail leaves this machine: each code the backend would mail is
    // printed for the person trying the app.
    catalogue.onCodeMailed = [](const std::string& to, const std::string& code) {
        std::printf("quorval-devbackend: verification code for %s: %s\n", to.c_str(), code.c_str());
        std::fflush(stdout);
    };
    // Support answers every new ticket and every reply of the user a few
    // seconds later, so the ticket screen's poll has something to show.
    catalogue.onTicketMessage = [&catalogue, &backend](std::int64_t ticketId) {
        QTimer::singleShot(std::chrono::seconds(4), &backend, [&catalogue, ticketId] {
            catalogue.addSupportReply(
                ticketId, "Thanks for writing. We are looking into it and will get back to you here.");
            std::printf("quorval-devbackend: support answered ticket %lld\n", static_cast<long long>(ticketId));
            std::fflush(stdout);
        });
    };
    backend.serveKey(fakes::FakeBackend::KeyAnswer::trusted, trustedKey.left(equals), trustedKey.mid(equals + 1));
    using fakes::FakeAnswer;
    const QByteArray seedFile = parser.value(seedLabelOption).toUtf8().toBase64() + "\n";
    const QString seedPath = QStringLiteral("/quorval/assets/master/api/endpoint.txt");
    backend.script("GET", QStringLiteral("/cdn-cgi/trace"),
        FakeAnswer::raw(200, "fl=1\nh=127.0.0.1\nip=127.0.0.1\nloc=ZZ\ncolo=LCL\n", "text/plain"));
    backend.script("GET", seedPath, FakeAnswer::raw(200, seedFile, "text/plain"));
    backend.script("GET", QStringLiteral("/gh/quorval/assets@master/api/endpoint.txt"),
        FakeAnswer::raw(200, seedFile, "text/plain"));
    const quint16 listening = backend.listen(static_cast<quint16>(port), tls);
    if (listening == 0) {
        std::fprintf(stderr, "quorval-devbackend: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    FakeAnswer redirect = FakeAnswer::raw(302, QByteArray(), QByteArray());
    redirect.headers.append({"Location", (backend.origin() + seedPath).toUtf8()});
    backend.script("GET", QStringLiteral("/quorval-seeds"), redirect);
    // What arrived, one line a request (never its headers: they carry the
    // token), so a run of the client can be checked request by request.
    QObject::connect(&backend, &fakes::FakeBackend::requestReceived, [](const fakes::FakeRequest& request) {
        QString line = QStringLiteral("quorval-devbackend: received %1 %2")
                           .arg(QString::fromLatin1(request.method), request.path);
        if (request.path == QLatin1String("/v1/bootstrap"))
            if (const auto body = request.json(); body && body->contains("sections"))
                line += QStringLiteral(" sections=") + QString::fromStdString((*body)["sections"].dump());
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    std::printf("quorval-devbackend listening on https://127.0.0.1:%u\n", listening);
    std::fflush(stdout);

    // The card processor: tokens it issues pay at once on the backend.
    fakes::FakeBackend processorServer;
    fakes::FakeCardProcessor processor;
    processor.expectedKey = fakes::FakeCatalogue::kPublishableKey;
    processor.onTokenIssued = [&catalogue](const std::string& token) { catalogue.cardTokens.insert(token); };
    processor.install(processorServer);
    const uint processorPort = parser.value(processorPortOption).toUInt();
    const quint16 processorListening = processorServer.listen(static_cast<quint16>(processorPort), tls);
    if (processorListening == 0) {
        std::fprintf(
            stderr, "quorval-devbackend: cannot listen for the card processor on 127.0.0.1:%u\n", processorPort);
        return 1;
    }
    // Only the method and path: the body is the card.
    QObject::connect(&processorServer, &fakes::FakeBackend::requestReceived, [](const fakes::FakeRequest& request) {
        std::printf("quorval-devbackend: card processor received %s %s\n", request.method.constData(),
            qPrintable(request.path));
        std::fflush(stdout);
    });
    catalogue.onPaymentPage = [](const std::string& method, const std::string& url) {
        std::printf("quorval-devbackend: payment page (%s), open it to pay: %s\n", method.c_str(), url.c_str());
        std::fflush(stdout);
    };
    std::printf("quorval-devbackend card processor listening on https://127.0.0.1:%u\n", processorListening);
    std::fflush(stdout);
    return application.exec();
}
