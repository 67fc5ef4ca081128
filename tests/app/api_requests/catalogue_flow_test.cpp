// The fake backend's catalogue as the client meets it over several calls:
// a purchase paid by card, the silent guest account and its sign-up, and
// the configuration the stand-in core has to accept.

#include "request_contract_support.h"

#include "api/requests/auth_api.h"
#include "api/requests/commission_api.h"
#include "api/requests/member_api.h"
#include "api/requests/order_api.h"
#include "api/requests/payment_api.h"
#include "connection/config/config_validation.h"
#include "core/config_text.h"

#include "support/test_support.h"

#include <tarnox.h>

#include <gtest/gtest.h>

using namespace contract;
using namespace quorval;

namespace {

// Drives the API classes against the fake catalogue over several calls and checks both the answers
// and the account state they leave behind. Requests are coroutine tasks, which await runs for at
// most ten seconds; one that does not finish fails the test and comes back as code -999 without
// data. Within a test the steps build on each other: the order's id goes into the payment, the
// payment's id into its confirmation, and signInAs decides whose account the next calls act on.
template <typename T> ApiResponse<T> await(QCoro::Task<ApiResponse<T>> task)
{
    auto result = testing_support::runTask(std::move(task), std::chrono::seconds(10));
    EXPECT_TRUE(result.has_value()) << "the request did not finish";
    return result.value_or(ApiResponse<T> {-999, "did not finish", std::nullopt});
}

class CatalogueFlow : public CatalogueFixture { };

TEST_F(CatalogueFlow, ACardPaymentMovesFromPendingToSucceededAndPaysTheReferrers)
{
    // lee was referred by mika, whom the demo account referred.
    signInAs(1005);
    // Taken before the purchase, because the check further down measures how far the expiry moved
    // and not a fixed date.
    const QDateTime expiresBefore = catalogue.account(1005)->expiresAt;

    const auto order = await(OrderApi().createOrder("p-quarterly", 2));
    ASSERT_EQ(order.code, 0) << order.message;
    ASSERT_TRUE(order.data.has_value());
    EXPECT_EQ(order.data->status, "pending");
    EXPECT_EQ(order.data->pk, std::optional<std::string>(fakes::FakeCatalogue::kEncodedPublishableKey));

    // A card token the processor issued pays at once.
    const auto payment = await(PaymentApi().createPayment("card", order.data->id, "SPRING25", "tok_visa"));
    ASSERT_EQ(payment.code, 0) << payment.message;
    EXPECT_EQ(payment.data->at("status"), "succeeded");
    EXPECT_EQ(payment.data->at("promo_discount"), 25);
    const std::int64_t paymentId = payment.data->at("id").get<std::int64_t>();

    // The payment has already succeeded, so confirming it must report the same status again.
    const auto confirmed = await(PaymentApi().confirmPayment(paymentId));
    EXPECT_EQ(confirmed.data->at("status"), "succeeded");
    EXPECT_EQ(await(OrderApi().confirmOrder(order.data->id)).data->status, "completed");

    // Two quarters on top of the running membership.
    EXPECT_EQ(expiresBefore.msecsTo(catalogue.account(1005)->expiresAt), 180LL * 86'400'000);
    const auto membership = await(MemberApi().getMembership());
    EXPECT_EQ(membership.data->status, "active");

    // 20 % of 2 x 26.99 to mika, 10 % to the demo account one level up.
    ASSERT_FALSE(catalogue.account(1003)->commissions.empty());
    // Amounts are in cents: 20 % of 5398 is 1079.6, rounded to 1080, and 10 % is 539.8, rounded to
    // 540. The promo discount does not lower the base.
    EXPECT_EQ(catalogue.account(1003)->commissions.back()["amount"], 1080);
    EXPECT_EQ(catalogue.account(1003)->commissions.back()["distance"], 1);
    // The history belongs to the signed-in account, so the test switches to the demo account
    // first. The new commission is expected at the front of this answer, but at the back of the
    // account's own list.
    signInAs(1001);
    const auto history = await(CommissionApi().getHistory());
    ASSERT_TRUE(history.data.has_value());
    EXPECT_EQ(history.data->commissions.front().amount, 540);
    EXPECT_EQ(history.data->commissions.front().distance, 2);
}

TEST_F(CatalogueFlow, TheGuestAccountOfADeviceComesBackAndBecomesTheSignedUpAccount)
{
    const Json device = {{"name", "Home PC"}, {"serial", "flow-serial-1"}, {"system", "Windows 11 Home"}};
    const auto guest = await(AuthApi().registerGuest(device));
    ASSERT_EQ(guest.code, 0) << guest.message;
    const auto again = await(AuthApi().registerGuest(device));
    ASSERT_EQ(again.code, 0) << again.message;
    // The tokens are resolved to accounts instead of being compared, so the check holds even if
    // each registration issues a new token.
    const fakes::CatalogueAccount* first = catalogue.accountForToken(guest.data->token);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(catalogue.accountForToken(again.data->token), first);
    EXPECT_EQ(first->status, "guest");
    // Copied before the sign-up, so that the later comparison does not depend on this pointer.
    const std::int64_t guestId = first->id;

    // Signing up with the same device converts the guest account: the id stays the same while the
    // status goes from guest to active.
    const auto signedUp = await(AuthApi().registerAccount(device, std::nullopt, "pw-flow-1", "flowuser"));
    ASSERT_EQ(signedUp.code, 0) << signedUp.message;
    const fakes::CatalogueAccount* account = catalogue.accountForToken(signedUp.data->token);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->id, guestId);
    EXPECT_EQ(account->status, "active");
    EXPECT_EQ(account->username, std::optional<std::string>("flowuser"));
}

TEST_F(CatalogueFlow, TheConfigurationIsOneTheAppAndTheStandInCoreAccept)
{
    const auto config = await(MemberApi().getConfig());
    ASSERT_EQ(config.code, 0) << config.message;
    ASSERT_TRUE(config.data.has_value());
    const DecodedConfig decoded = decodeConfigText(QString::fromStdString(*config.data));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_TRUE(validateConfig(*decoded.config).empty());

    // Kept in a named variable because the pointer passed to the core must stay valid during the
    // call.
    const std::string json = decoded.config->dump();
    const TarnoxOptions options {};
    const std::int64_t handle = NewService(json.c_str(), -1, &options);
    // The error text is fetched only after a negative handle and must be released with FreeString,
    // as must the text returned by ServiceClose. A handle of 0 fails the test too, but without a
    // text.
    char* error = handle < 0 ? LibtarnoxGetLastError() : nullptr;
    EXPECT_GT(handle, 0) << (error ? error : "");
    FreeString(error);
    if (handle > 0)
        FreeString(ServiceClose(handle));
}

TEST_F(CatalogueFlow, AnExpiredMembershipGetsNoConfiguration)
{
    // The account is signed in but its membership has run out, so the answer is 403 and not 401,
    // and it carries no configuration.
    signInAs(1003);
    const auto config = await(MemberApi().getConfig());
    EXPECT_EQ(config.code, 403);
    EXPECT_EQ(config.data, std::nullopt);
}

} // namespace
