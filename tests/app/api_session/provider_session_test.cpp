// ApiProvider's part of the session: the silent guest account (never
// through a running tunnel, with the device identity when no settings store
// is attached) and the tunnel stop before a sign-in, also when the tunnel
// never stops.

#include "session_fixture.h"

#include "api/api_provider.h"
#include "api/traced_http_client.h"
#include "api/tunnel_control.h"
#include "app/core/log_capture.h"
#include "core/tunnel_status.h"

using namespace api_testing;

namespace {

// The tunnel as the API layer sees it: a status, and a toggle that stops
// it, or leaves it running when it is stuck.
class ScriptedTunnel : public QObject, public quorval::TunnelControl {
public:
    QString current = QStringLiteral("STARTED");
    bool stuck = false;
    int toggles = 0;
    mutable int reads = 0;

    const QString& status() const override
    {
        ++reads;
        return current;
    }
    QCoro::Task<> toggleVmx(std::optional<QString>) override
    {
        ++toggles;
        if (!stuck)
            current = QStringLiteral("STOPPED");
        co_return;
    }
};

class ProviderSessionTest : public SessionFixture { };

} // namespace

TEST_F(ProviderSessionTest, NoGuestAccountThroughARunningTunnel)
{
    initStorage();
    ScriptedTunnel tunnel;
    quorval::ApiProvider api(service());
    api.setVmxProvider(&tunnel);
    shell_testing::LogCapture log("quorval.api.provider");
    EXPECT_FALSE(run(api.bootstrapGuestSilently()));
    EXPECT_TRUE(log.contains("[ApiProvider] Silent guest bootstrap skipped: tunnel is up"));
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ProviderSessionTest, AGuestWithoutASettingsStoreUsesTheDeviceIdentity)
{
    initStorage();
    EXPECT_FALSE(service().isGuest());
    quorval::ApiProvider api(service());
    int notes = 0;
    QObject::connect(&api, &quorval::ApiProvider::changed, [&] { ++notes; });
    EXPECT_TRUE(run(api.bootstrapGuestSilently()));
    EXPECT_TRUE(api.isLoggedIn());
    EXPECT_TRUE(service().isGuest());
    EXPECT_EQ(service().deviceInfo().value_or(Json())["appVersion"], "unknown");
    const Json body = backend.requestsTo("POST", "/v1/auth/register").value(0).json().value_or(Json());
    EXPECT_EQ(body["name"], "Unknown Device");
    EXPECT_GE(notes, 1);

    // A second call stands down: the session exists.
    EXPECT_TRUE(run(api.bootstrapGuestSilently()));
    EXPECT_EQ(backend.requestCount("POST", "/v1/auth/register"), 1);
}

// The stop before a sign-in: at most 10 polls of 200 ms, and a fresh HTTP
// client in any case.
struct StopCase {
    const char* name;
    QString status;
    bool stuck;
    int toggles;
    int reads;
    bool freshClient;
};

class TunnelStop : public ProviderSessionTest, public ::testing::WithParamInterface<StopCase> { };

TEST_P(TunnelStop, BeforeAuth)
{
    const StopCase& row = GetParam();
    ScriptedTunnel tunnel;
    tunnel.current = row.status;
    tunnel.stuck = row.stuck;
    quorval::ApiProvider api(service());
    api.setVmxProvider(&tunnel);
    const auto before = quorval::sharedHttpClient();
    run(api.stopTunnelBeforeAuth(), std::chrono::seconds(10));
    EXPECT_EQ(tunnel.toggles, row.toggles);
    EXPECT_EQ(tunnel.reads, row.reads);
    EXPECT_EQ(quorval::sharedHttpClient() != before, row.freshClient);
}

INSTANTIATE_TEST_SUITE_P(Tunnels, TunnelStop,
    ::testing::Values(StopCase {"Stopped", QStringLiteral("STOPPED"), false, 0, 1, false},
        StopCase {"StopsAtOnce", QStringLiteral("STARTED"), false, 1, 2, true},
        StopCase {"NeverStops", QStringLiteral("STARTED"), true, 1, 11, true}),
    [](const auto& info) { return std::string(info.param.name); });
