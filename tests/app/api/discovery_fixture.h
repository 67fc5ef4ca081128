#pragma once

// Endpoint discovery against fakes on loopback: the CDN trace, the short
// link, the raw file, the mirror and five proxies each on a server of its
// own; candidate endpoints on 127.0.0.2 and up at one port, so that a seed
// "N" (base64 of the label N) names https://127.0.0.N:<port>/v1. The clock
// is scaled (api_test_support.h) and the connectivity answer scripted.

#include "api_test_support.h"

#include "app/core/shell_test_support.h"

#include <QHostAddress>

#include <map>
#include <memory>

namespace api_testing {

using fakes::FakeAnswer;
using fakes::FakeBackend;
using quorval::DiscoveryFailureReason;
using quorval::NetworkManager;
using quorval::NetworkStatus;

// Public: the table rows of the tests arrange the fixture from outside.
class DiscoveryFixture : public ::testing::Test {
public:
    static constexpr int kFirstCandidate = 2;
    static constexpr int kLastCandidate = 12;

    shell_testing::TempBaseFolder base;
    std::shared_ptr<TestTiming> timing = std::make_shared<TestTiming>();
    std::optional<fakes::TlsIdentity> tls;
    FakeBackend trace, shortLink, raw, mirror, initial;
    std::vector<std::unique_ptr<FakeBackend>> proxies;
    std::map<int, std::unique_ptr<FakeBackend>> candidates;
    quint16 candidatePort = 0;
    // The answer of step 1's connectivity query; none: the query fails.
    std::optional<QStringList> connectivity = QStringList {QStringLiteral("wifi")};
    std::vector<NetworkStatus> published;
    int steps = 0;

    void SetUp() override
    {
        tls = fakes::TlsIdentity::fromPemFiles(certFile("server.pem"), certFile("server.key"));
        ASSERT_TRUE(tls.has_value());
        for (FakeBackend* server : {&trace, &shortLink, &raw, &mirror, &initial})
            ASSERT_NE(server->listen(0, tls), 0);
        for (int i = 0; i < 5; ++i) {
            proxies.push_back(std::make_unique<FakeBackend>());
            ASSERT_NE(proxies.back()->listen(0, tls), 0);
        }
        for (int n = kFirstCandidate; n <= kLastCandidate; ++n) {
            auto server = std::make_unique<FakeBackend>();
            const quint16 port = server->listen(QHostAddress(QStringLiteral("127.0.0.%1").arg(n)), candidatePort, tls);
            ASSERT_NE(port, 0) << "127.0.0." << n;
            candidatePort = port;
            candidates[n] = std::move(server);
        }
        // Every source and candidate fails until a test says otherwise.
        for (FakeBackend* server : sources())
            server->script("GET", "/*", FakeAnswer::raw(404, "not here", "text/plain"));

        quorval::BuildSettings settings = quorval::BuildSettings::compiledIn();
        settings.extraCaFile = certFile("ca.pem");
        settings.buildEndpoint.clear();
        settings.defaultEndpoint = initial.apiBaseUrl();
        settings.apiHostPrefix = QStringLiteral("127.0.0.");
        settings.apiHostSuffix = QStringLiteral(":%1").arg(candidatePort);
        settings.trustedKeys
            = {{QString::fromLatin1(FakeBackend::kTestKeyId), QString::fromLatin1(FakeBackend::kTestPublicKey)}};
        settings.fallbackSeeds = {seed(7), seed(8), seed(9)};
        settings.cdnTraceUrl = trace.origin() + QStringLiteral("/cdn-cgi/trace");
        settings.shortenerUrl = shortLink.origin() + QStringLiteral("/quorval-seeds");
        settings.shortenerName = QStringLiteral("Short link");
        settings.rawFileHost = hostOf(raw);
        settings.mirrorHost = hostOf(mirror);
        settings.proxyMirrors.clear();
        for (int i = 0; i < 5; ++i)
            settings.proxyMirrors.push_back({QStringLiteral("Proxy %1").arg(i + 1), proxies[std::size_t(i)]->origin()});
        settings.codeHostOrganisation = QStringLiteral("quorval");
        settings.bypassLaunchThreshold = 20;
        adjustSettings(settings);
        quorval::BuildSettings::overrideForTesting(settings);
        quorval::ApiClient::resetInstanceForTesting();
        NetworkManager::resetInstanceForTesting();
        quorval::ApiClient::instance().setTiming(timing);
        installSeams();
    }

    // The scripted connectivity answer and the listeners, on the current
    // NetworkManager (again after a reset).
    void installSeams()
    {
        NetworkManager& network = manager();
        network.setConnectivityQuery([this]() -> QCoro::Task<std::optional<QStringList>> {
            // A copy: co_return of a member would move it away.
            std::optional<QStringList> answer = connectivity;
            co_return answer;
        });
        network.setAddressLookup([](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {}; });
        QObject::connect(&network, &NetworkManager::statusChanged, [this](NetworkStatus s) { published.push_back(s); });
        QObject::connect(&network, &NetworkManager::discoveryStep, [this] { ++steps; });
    }

    void TearDown() override
    {
        quorval::ApiClient::resetInstanceForTesting();
        NetworkManager::resetInstanceForTesting();
        quorval::BuildSettings::restoreForTesting();
    }

    virtual void adjustSettings(quorval::BuildSettings&) { }

    static NetworkManager& manager() { return NetworkManager::instance(); }
    static void trusted(FakeBackend& server) { server.serveKey(FakeBackend::KeyAnswer::trusted); }
    static QString seed(int label) { return QString::fromLatin1(QByteArray::number(label).toBase64()); }
    QString candidateUrl(int label) const
    {
        return QStringLiteral("https://127.0.0.%1:%2/v1").arg(label).arg(candidatePort);
    }
    static QString hostOf(const FakeBackend& server) { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }
    FakeBackend& candidate(int label) { return *candidates.at(label); }
    std::vector<FakeBackend*> sources()
    {
        std::vector<FakeBackend*> all {&trace, &shortLink, &raw, &mirror};
        for (auto& proxy : proxies)
            all.push_back(proxy.get());
        return all;
    }
    // The raw file's path under the compiled-in coordinates.
    static QString rawPath() { return QStringLiteral("/quorval/assets/master/api/endpoint.txt"); }
    QString rawUrl() const { return raw.origin() + rawPath(); }

    // The signposts all answer: a trace, a short link to the raw file, and
    // the raw file with `pool`.
    void signpostsAnswer(const QByteArray& pool)
    {
        trace.script("GET", "/*", FakeAnswer::raw(200, "fl=1\nip=192.0.2.7\nloc=NL\ncolo=AMS\n", "text/plain"));
        redirectTo(rawUrl());
        raw.script("GET", "/*", FakeAnswer::raw(200, pool, "text/plain"));
    }
    void redirectTo(const QString& location, int status = 302)
    {
        FakeAnswer answer = FakeAnswer::raw(status, QByteArray(), QByteArray());
        if (!location.isNull())
            answer.headers.append({"Location", location.toUtf8()});
        shortLink.script("GET", "/*", answer);
    }

    void initialize() { ASSERT_TRUE(testing_support::runTask(manager().initialize())); }
    // One run, driven to its end.
    void discover(NetworkManager::Probe probe = {})
    {
        ASSERT_TRUE(testing_support::runTask(manager().discoverEndpoint(std::move(probe)), std::chrono::seconds(20)))
            << "the run did not end";
    }

    // The log without its time prefixes.
    static QStringList messages()
    {
        QStringList lines;
        for (const QString& line : manager().logLines())
            lines.append(line.mid(line.indexOf(QStringLiteral("] ")) + 2));
        return lines;
    }
    static bool logged(const QString& message) { return messages().contains(message); }
    static QString lastLine() { return messages().value(messages().size() - 1); }

    QString storedEndpoint()
    {
        return base.store().getString(NetworkManager::kEndpointKey).toOptional().value_or(QString());
    }
    QString storedPool()
    {
        return base.store().getString(NetworkManager::kSeedPoolKey).toOptional().value_or(QString());
    }
};

} // namespace api_testing
