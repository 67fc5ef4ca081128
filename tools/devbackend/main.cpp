// The local development backend: the tests' fake backend with the whole
// endpoint catalogue and its demo data, served on 127.0.0.1 over HTTPS
// with a development certificate.

#include "fakes/fake_backend.h"
#include "fakes/fake_catalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>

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
    parser.addOptions({portOption, certOption, keyOption});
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

    fakes::FakeBackend backend;
    fakes::FakeCatalogue catalogue;
    catalogue.install(backend);
    const quint16 listening = backend.listen(static_cast<quint16>(port), tls);
    if (listening == 0) {
        std::fprintf(stderr, "quorval-devbackend: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("quorval-devbackend listening on https://127.0.0.1:%u\n", listening);
    std::fflush(stdout);
    return application.exec();
}
