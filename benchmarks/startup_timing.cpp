// One start of the app's service layer as main runs it, against a running
// backend (the local development backend): the storage initialisation with
// the session restore, the start-up sequence, and, when nobody is signed in
// afterwards, the silent guest account the landing screen makes. Prints
// the start-up trace's marks and what the start ended with. Run twice on
// one profile (XDG_CONFIG_HOME), it is a first and a second start;
// scripts/startup-timing does that and counts the backend's requests.

#include "api/api_client.h"
#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/build_settings.h"
#include "core/startup_trace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

QCoro::Task<> startOnce(int* exitCode)
{
    quorval::ApiService& service = quorval::ApiService::instance();
    const quorval::StoreStatus storage = co_await service.initStorage();
    if (!storage) {
        std::fprintf(stderr, "startup_timing: the store did not open: %s\n", qPrintable(storage.error()));
        *exitCode = 1;
        co_return;
    }
    quorval::StartupTrace::instance().mark(QStringLiteral("storage ready"));
    const bool restored = service.sessionRestored();
    co_await service.runStartupSequence();
    bool guest = false;
    if (!service.currentUser() || !service.token()) {
        quorval::ApiProvider provider(service);
        guest = co_await provider.bootstrapGuestSilently();
    }
    const auto& marks = quorval::StartupTrace::instance().firstSeen();
    const auto at = [&](const char* label) { return marks.value(QString::fromLatin1(label), -1); };
    const qint64 begin = at("start-up sequence begin");
    const qint64 refreshed = at("session refreshed");
    std::printf("session restored from storage: %s\n", restored ? "yes" : "no");
    std::printf("\"start-up sequence begin\" +%lld ms, \"endpoint settled\" +%lld ms, \"session refreshed\" +%lld ms\n",
        static_cast<long long>(begin), static_cast<long long>(at("endpoint settled")),
        static_cast<long long>(refreshed));
    if (begin >= 0 && refreshed >= 0)
        std::printf("start-up sequence: %lld ms\n", static_cast<long long>(refreshed - begin));
    std::printf("guest account made: %s; signed in: %s (%s)\n", guest ? "yes" : "no",
        service.token() && service.currentUser() ? "yes" : "no", service.isGuest() ? "guest" : "account");
    *exitCode = refreshed >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    quorval::StartupTrace::instance().reset();
    QCommandLineParser parser;
    const QCommandLineOption endpoint(
        QStringLiteral("endpoint"), QStringLiteral("The backend's API base URL."), QStringLiteral("url"));
    const QCommandLineOption ca(
        QStringLiteral("ca"), QStringLiteral("A CA file the backend's certificate chains to."), QStringLiteral("file"));
    const QCommandLineOption key(
        QStringLiteral("trusted-key"), QStringLiteral("The backend's key, as keyId=key."), QStringLiteral("keyId=key"));
    parser.addOptions({endpoint, ca, key});
    parser.process(application);
    const QString trusted = parser.value(key);
    const qsizetype equals = trusted.indexOf(QLatin1Char('='));
    if (!parser.isSet(endpoint) || equals <= 0) {
        std::fprintf(stderr, "startup_timing: --endpoint and --trusted-key keyId=key are required\n");
        return 2;
    }
    quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
    settings.buildEndpoint = parser.value(endpoint);
    settings.extraCaFile = parser.value(ca);
    settings.trustedKeys = {{trusted.left(equals), trusted.mid(equals + 1)}};
    quorval::BuildSettings::overrideForTesting(settings);

    int exitCode = 1;
    QCoro::Task<> start = startOnce(&exitCode);
    auto finished = [&]() -> QCoro::Task<> {
        co_await std::move(start);
        QCoreApplication::exit(exitCode);
    };
    auto driver = finished();
    // A start that hangs still ends.
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(3); });
    return QCoreApplication::exec();
}
