// The expiry guard: the disconnect when the membership runs out while
// connected, its one warning per expired period, and the expiry's reading.

#include "dashboard_screen_fixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using dashboard_testing::kFuture;
using dashboard_testing::kPast;
using quorval::DashboardMessageKind;

namespace {

// Runs the dashboard over scripted fakes and a hand-moved clock, and checks what happens once the
// membership time has gone by. The tests fill in the fakes' fields, call make(), then emit changed
// or advance the clock where a new check is wanted. Results come from the guard itself and from
// what the fakes recorded.
class ExpiryGuardTest : public dashboard_testing::DashboardScreenFixture { };

// ---- expiry guard ----

TEST_F(ExpiryGuardTest, AnExpiryWhileConnectedStopsTheTunnelAndWarnsOncePerPeriod)
{
    fakes.tunnel->status_ = "STARTED";
    fakes.api->expiresAt = kFuture;
    make();
    EXPECT_EQ(fakes.tunnel->stops(), 0);

    fakes.api->expiresAt = kPast;
    // Writing expiresAt sends no signal, so changed is what makes the guard look again here, with
    // no clock advance.
    Q_EMIT fakes.api->changed();
    ASSERT_TRUE(testing_support::waitUntil([&] { return fakes.tunnel->stops() == 1; }));
    ASSERT_EQ(fakes.environment->messages.size(), 1u);
    const auto& warning = fakes.environment->messages[0];
    EXPECT_EQ(warning.kind, DashboardMessageKind::warning);
    EXPECT_EQ(warning.text, "Your membership has expired, so the connection was closed. Please renew to reconnect.");
    EXPECT_EQ(warning.duration, 3000ms);
    EXPECT_FALSE(warning.withContext);
    // Asked before the disconnect, and once more after it.
    EXPECT_EQ(fakes.api->refreshes, 2);

    // Connected again in the same expired period: stopped, no second warning.
    fakes.tunnel->set("STARTED");
    fakes.clock->advance(60s);
    EXPECT_EQ(fakes.tunnel->stops(), 2);
    EXPECT_EQ(fakes.environment->messages.size(), 1u);

    // Valid again, then expired again: a new warning.
    fakes.api->expiresAt = kFuture;
    fakes.clock->advance(60s);
    EXPECT_FALSE(guard().expiryWarningShown());
    // Emits changed while the expiry is still kFuture, so nothing is stopped yet; the kPast write
    // is silent and the 60 s advance finds it.
    fakes.tunnel->set("STARTED");
    fakes.api->expiresAt = kPast;
    fakes.clock->advance(60s);
    EXPECT_EQ(fakes.environment->messages.size(), 2u);
}

TEST_F(ExpiryGuardTest, AnExpiryDisconnectThatDoesNotTakeIsTriedAgainAtTheNextCheck)
{
    fakes.tunnel->status_ = "STARTED";
    // The stop request is recorded, but the status stays STARTED and no changed follows.
    fakes.tunnel->stopTakesEffect = false;
    fakes.api->expiresAt = kPast;
    make();
    fakes.clock->advance(2s);
    EXPECT_TRUE(fakes.environment->lines.contains(QStringLiteral(
        "[Dashboard] expiry disconnect not confirmed (tunnel still STARTED); will retry on the next check")));
    // The warning is held back until the stop is confirmed, so the later success brings exactly
    // one.
    EXPECT_TRUE(fakes.environment->messages.empty());
    fakes.tunnel->stopTakesEffect = true;
    fakes.clock->advance(60s);
    EXPECT_EQ(fakes.tunnel->status(), "STOPPED");
    EXPECT_EQ(fakes.environment->messages.size(), 1u);
}

TEST_F(ExpiryGuardTest, TheExpiryIsTheFirstNonBlankTextAndReadsZonelessTimesAsUtc)
{
    // Blank counts as missing, so the settings' text is used.
    fakes.api->expiresAt = QStringLiteral("  ");
    fakes.settings->expiredAt = QStringLiteral("2027-01-15T07:59:59");
    make();
    EXPECT_EQ(guard().membershipExpiry(), "2027-01-15T07:59:59");
    // The clock stands between 07:59:59 and 08:00:01 UTC, so these two zoneless times fall on
    // either side of it.
    EXPECT_TRUE(guard().expiryHasPassed(guard().membershipExpiry()));
    EXPECT_FALSE(guard().expiryHasPassed(QStringLiteral("2027-01-15T08:00:01")));
    // Unreadable or missing text counts as not passed.
    EXPECT_FALSE(guard().expiryHasPassed(QStringLiteral("not a date")));
    EXPECT_FALSE(guard().expiryHasPassed(std::nullopt));
    // 09:00 at +02:00 is 07:00 UTC, so it has passed.
    EXPECT_TRUE(guard().expiryHasPassed(QStringLiteral("2027-01-15T09:00:00+02:00")));
}

} // namespace
