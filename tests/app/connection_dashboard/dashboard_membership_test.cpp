// The connect flow's membership refresh and the expiry guard through the
// real ApiProvider and the fake catalogue: an expired membership whose
// refresh gets no answer connects with the stored configuration and stays
// connected until a refresh is answered; one the backend confirms as
// expired goes to the shop.

#include "connection/dashboard/dashboard_screen.h"
#include "core/utc_date.h"
#include "dashboard_over_provider.h"
#include "fake_dashboard_services.h"
#include "provider_test_support.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

using namespace provider_testing;
using dashboard_testing::dashboardOverProvider;
using dashboard_testing::FakeDashboard;
using fakes::FakeAnswer;
using quorval::DashboardScreen;

namespace {

const std::string kPast = "2020-01-01T00:00:00Z";

class DashboardMembershipTest : public BackendProviderFixture {
protected:
    std::unique_ptr<quorval::SettingsProvider> settings;
    std::unique_ptr<ApiProvider> api;
    FakeDashboard fakes;
    std::unique_ptr<DashboardScreen> screen;
    QQuickItem view;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        DashboardScreen::resetNoticeForTesting();
        settings = loadedSettings();
    }
    void TearDown() override
    {
        screen.reset();
        api.reset();
        backend.dropConnections();
        settings.reset();
        DashboardScreen::resetNoticeForTesting();
        BackendProviderFixture::TearDown();
    }

    // A membership confirmed active whose expiry has passed since, with the
    // configuration of the last good start stored.
    void signInWithPassedExpiry()
    {
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        run(settings->saveEncodedConfig(QStringLiteral("STORED")));
        api = std::make_unique<ApiProvider>(service());
        api->attachSettings(*settings);
        (*service().currentUserMap())["is_membership"] = true;
        (*service().currentUserMap())["expired_at"] = kPast;
    }

    Json expiredMembership() const
    {
        return Json {{"id", "m-1"}, {"status", "expired"}, {"expired_at", kPast}, {"paid", true}};
    }

    void makeScreen()
    {
        screen = dashboardOverProvider(
            fakes, [this] { return api.get(); }, view);
    }
};

} // namespace

TEST_F(DashboardMembershipTest, APassedExpiryConnectsUnlessTheBackendConfirmsIt)
{
    struct Case {
        const char* name;
        FakeAnswer member;
        int starts;
        QStringList messages;
        QStringList locations;
    };
    const Case cases[] = {
        {"connection closed", FakeAnswer::closeConnection(), 1, {}, {}},
        {"no answer in time", FakeAnswer::hang(), 1, {}, {}},
        {"backend says expired", FakeAnswer::success(expiredMembership()), 0,
            {"Your membership has expired. Please renew to continue."}, {"/shop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes = FakeDashboard {};
        signInWithPassedExpiry();
        makeScreen();
        backend.script("GET", QStringLiteral("/v1/member"), c.member);
        // The configuration fetch gets no answer either: the stored one is used.
        backend.script("POST", QStringLiteral("/v1/member"), FakeAnswer::closeConnection());

        ASSERT_TRUE(testing_support::runTask(screen->connectFlow().onConnectPressed(), std::chrono::seconds(10)));
        EXPECT_GE(backend.requestCount("GET", QStringLiteral("/v1/member")), 1);
        EXPECT_EQ(fakes.tunnel->starts(), c.starts);
        if (c.starts) {
            EXPECT_EQ(*fakes.tunnel->toggles[0], "built(STORED,smart,-)");
            EXPECT_TRUE(
                fakes.environment->lines.first().startsWith("[Dashboard] membership refresh before connect failed: "));
        }
        EXPECT_EQ(fakes.environment->texts(), c.messages);
        EXPECT_EQ(fakes.environment->locations, c.locations);

        screen.reset();
        drainRequests();
        api.reset();
        run(settings->clearOnSignOut());
    }
}

TEST_F(DashboardMembershipTest, ATunnelStartedPastAnUnansweredRefreshStaysUpUntilARefreshIsAnswered)
{
    signInWithPassedExpiry();
    makeScreen();
    backend.script("GET", QStringLiteral("/v1/member"), FakeAnswer::closeConnection());
    backend.script("POST", QStringLiteral("/v1/member"), FakeAnswer::closeConnection());
    ASSERT_TRUE(testing_support::runTask(screen->connectFlow().onConnectPressed(), std::chrono::seconds(10)));
    ASSERT_EQ(fakes.tunnel->status(), "STARTED");

    // The check after the start saves the configuration, which the provider
    // announces; then the guard's next rounds.
    fakes.clock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !screen->connectAttempt(); }));
    fakes.clock->advance(std::chrono::seconds(120));
    EXPECT_EQ(fakes.tunnel->stops(), 0);
    EXPECT_TRUE(fakes.environment->texts().isEmpty());

    // A refresh that the backend answers confirms the expiry.
    backend.clearScripts();
    backend.script("GET", QStringLiteral("/v1/member"), FakeAnswer::success(expiredMembership()));
    awaitVoid(api->refreshMembership());
    ASSERT_TRUE(testing_support::waitUntil([&] { return fakes.tunnel->stops() == 1; }));
    EXPECT_EQ(fakes.environment->texts(),
        QStringList {"Your membership has expired, so the connection was closed. Please renew to reconnect."});
}

namespace {

// An HTTP date as a backend's answer carries it.
QByteArray httpDate(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QLocale::c()
               .toString(
                   QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
               .toLatin1()
        + " GMT";
}

std::string isoUtc(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(Qt::ISODate).toStdString();
}

} // namespace

// The computer's clock (the dashboard's and the records') runs 50 days
// ahead of the backend's; the membership has 45 days left by the backend,
// whose answers carry its time.
class ClockAheadTest : public DashboardMembershipTest {
protected:
    const quorval::DateClockOverride local {
        [this] { return std::chrono::floor<std::chrono::microseconds>(fakes.clock->wallNow()); }};
    const QString clockHint = QStringLiteral(
        "Your computer's clock is wrong. Membership times follow the server's time; please set your computer's "
        "date and time.");

    void signInPayingMember()
    {
        const auto backendNow = fakes.clock->wallNow() - std::chrono::days(50);
        const std::string expiry = isoUtc(backendNow + std::chrono::days(45));
        signInWithPassedExpiry();
        (*service().currentUserMap())["expired_at"] = expiry;
        fakes::FakeAnswer member
            = FakeAnswer::success(Json {{"id", "m-1"}, {"status", "active"}, {"expired_at", expiry}, {"paid", true}});
        member.headers.append({"Date", httpDate(backendNow)});
        backend.script("GET", QStringLiteral("/v1/member"), member);
        backend.script("POST", QStringLiteral("/v1/member"), FakeAnswer::closeConnection());
    }
    // Three rounds of the guard.
    void stayConnectedForMinutes()
    {
        for (int round = 0; round < 3; ++round) {
            fakes.clock->advance(std::chrono::seconds(65));
            testing_support::spin(std::chrono::milliseconds(30));
        }
    }
};

TEST_F(ClockAheadTest, APayingMemberConnectsAndStaysConnectedAndIsToldOnce)
{
    signInPayingMember();
    makeScreen();

    // The connect asks the backend, whose answer and time let it go on.
    ASSERT_TRUE(testing_support::runTask(screen->connectFlow().onConnectPressed(), std::chrono::seconds(10)));
    EXPECT_EQ(backend.requestCount("GET", QStringLiteral("/v1/member")), 1);
    EXPECT_TRUE(fakes.environment->lines.isEmpty()) << fakes.environment->lines.join('\n').toStdString();
    EXPECT_EQ(fakes.tunnel->starts(), 1);
    EXPECT_TRUE(fakes.environment->locations.isEmpty());
    ASSERT_EQ(fakes.tunnel->status(), "STARTED");

    fakes.clock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !screen->connectAttempt(); }));
    stayConnectedForMinutes();
    EXPECT_EQ(fakes.tunnel->stops(), 0);
    EXPECT_FALSE(api->isMembershipExpired());
    EXPECT_EQ(fakes.environment->texts(), QStringList {clockHint});
}

TEST_F(ClockAheadTest, TheGuardAsksTheBackendBeforeItClosesATunnelThatWasUp)
{
    signInPayingMember();
    // Connected when the clock jumps: nothing has told the backend's time yet.
    fakes.tunnel->status_ = "STARTED";
    makeScreen();

    ASSERT_TRUE(
        testing_support::waitUntil([&] { return backend.requestCount("GET", QStringLiteral("/v1/member")) == 1; }));
    stayConnectedForMinutes();
    EXPECT_EQ(fakes.tunnel->stops(), 0);
    EXPECT_EQ(fakes.tunnel->status(), "STARTED");
    // Once the backend's time is known, the guard has nothing more to ask.
    EXPECT_EQ(backend.requestCount("GET", QStringLiteral("/v1/member")), 1);
    EXPECT_EQ(fakes.environment->texts(), QStringList {clockHint});
}
