// The shop's, payment flow's and order list's texts that the product fixes
// word for word: every English text, and the few texts whose wording
// in other languages is fixed. Compared with format characters removed and
// every space as U+0020, as the other fixed texts are.

#include "l10n_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace testing_l10n;

namespace {

// The area's English texts.
const char* const kShopEnglish[] = {
    // Shop, plans and membership.
    R"(2 Year Package)",
    R"(Access to all premium servers)",
    R"(Active)",
    R"(Advanced security features)",
    R"(Annual Package)",
    R"(Before you pay, link a username or an email address to this account (create an account) so your membership, wallet balance and order history stay with you.)",
    R"(Best Value)",
    R"(Bonus)",
    R"(Bonus claimed successfully!)",
    R"(Choose your membership package)",
    R"(Claim Now)",
    R"(Claimed)",
    R"(Daily Bonus)",
    R"(Daily Package)",
    R"(Day)",
    R"(Expired)",
    R"(Failed to claim bonus. Please try again.)",
    R"(Features)",
    R"(FREE)",
    R"(Great Deal)",
    R"(Instant on signup)",
    R"(Membership)",
    R"(Membership Status)",
    R"(Active Membership)",
    R"(Expired Membership)",
    R"(Trial Membership)",
    R"(Inactive Membership)",
    R"(Month)",
    R"(Monthly Package)",
    R"(Monthly Usage Limit)",
    R"(Most Popular)",
    R"(Multiple device support)",
    R"(No bonuses available)",
    R"(No products available)",
    R"(No speed limits)",
    R"(Not available)",
    R"(One-time offer)",
    R"(One-Time Payment)",
    R"(Package Details)",
    R"(Please activate a membership to continue)",
    R"(Please login first to purchase packages)",
    R"(Price)",
    R"(Priority customer support)",
    R"(Product Details)",
    R"(Purchase)",
    R"(Purchase Now)",
    R"(Quantity)",
    R"(Quarterly Package)",
    R"(Refer Bonus)",
    R"(Renew Membership)",
    R"(Save)",
    R"(Semi-Annual Package)",
    R"(Share Bonus)",
    R"(Sign up and share to claim this bonus!)",
    R"(Sign up now to get this bonus instantly!)",
    R"(Trial)",
    R"(Unlimited bandwidth)",
    R"(Upgrade Membership)",
    R"(Week)",
    R"(Weekly Package)",
    R"(Year)",
    R"(Your monthly usage is used up and resets on the 1st of every month. Once the limit is reached, only the United States, Germany and United Kingdom nodes stay available without restriction.)",
    // The shop's section titles, feature lines, bonus chips, guest dialog
    // and discount row.
    R"(Access to Quorval connection profiles)",
    R"(Automatic server-region selection)",
    R"(Connection status and latency visibility)",
    R"(Multiple-device management)",
    R"(Membership, bonus, and order history)",
    R"(Membership Plans)",
    R"(Bonuses)",
    R"(Sign in to see your membership)",
    R"(Sign in or create an account to buy plans and collect free days.)",
    R"(Welcome Bonus)",
    R"(Locked)",
    R"(Register to claim)",
    R"(Reward Details)",
    R"(Reward)",
    R"(Create an account first)",
    R"(No membership yet)",
    R"(Discount)",
    // Payment.
    R"(A subscription is already in progress.)",
    R"(Alipay)",
    R"(Apple In-App Purchase failed)",
    R"(Apple In-App Purchase is not available)",
    R"(Apply)",
    R"(Buy now, pay later)",
    R"(Card information)",
    R"(Coming Soon)",
    R"(Balance not available right now)",
    R"(Checking your balance...)",
    R"(Complete payment in your browser)",
    R"(Confirming Payment...)",
    R"(Confirming your payment...)",
    R"(Credit Card)",
    R"(Direct debit from Australian bank account)",
    R"(Enter Card Details)",
    R"(Failed to process card)",
    R"(Fast checkout by Stripe)",
    R"(Invalid expiry date)",
    R"(Open WeChat on another device and scan this code to pay.)",
    R"(Pay in 4 interest-free payments)",
    R"(Pay later in 4 interest-free payments)",
    R"(Pay Now)",
    R"(Payment configuration error)",
    R"(Payment Failed)",
    R"(Payment Successful)",
    R"(Payment verification failed)",
    R"(Payment verification timed out. Please check your order status.)",
    R"(Payment was declined)",
    R"(The payment status could not be checked for a minute. If you have paid, your order completes as soon as the connection is back.)",
    R"(Payments are secure and encrypted)",
    R"(Processing)",
    R"(Product not available for Apple Pay)",
    R"(Promo code)",
    R"(Promo code must be 8 characters (A-Z, 0-9).)",
    R"(Promo codes can't be combined with balance payments.)",
    R"(Purchase was cancelled or failed)",
    R"(Redirecting...)",
    R"(Remove)",
    R"(Scan to Pay)",
    R"(Scan with your phone to complete payment)",
    R"(Select Payment Method)",
    R"(This may take a moment)",
    R"(This payment method is not available yet. Please select another payment method.)",
    R"(This promo code isn't valid or is no longer available.)",
    R"(Waiting for payment...)",
    R"(We couldn't complete this payment. Please try again or choose another payment method.)",
    R"(WeChat Pay)",
    // Orders.
    R"(A pending order must be cancelled before creating another order.)",
    R"(Amount)",
    R"(Cancel Order)",
    R"(Completed)",
    R"(Created)",
    R"(Duration)",
    R"(No orders found)",
    R"(Order)",
    R"(Order cancelled successfully)",
    R"(Order Details)",
    R"(Order ID)",
    R"(Order Information)",
    R"(Orders)",
    R"(Pending)",
    R"(Product)",
    R"(Product ID)",
    R"(Refunded)",
    R"(Start shopping to see your orders here)",
    R"(Total Orders)",
    R"(Total Spent)",
    R"(Cancelled)",
    // The payment sheet's dialog, cancellation, method titles and hints.
    R"(Could not cancel the pending order on the server. Please try again.)",
    R"(Payment Method Unavailable)",
    R"(OK)",
    R"(Klarna)",
    R"(Afterpay)",
    R"(AU Bank Debit)",
    R"(Link)",
    R"(Zip)",
    R"(1234 1234 1234 1234)",
    R"(MM / YY)",
    R"(CVC)",
    R"(SPRING25)",
};

// Texts whose wording is fixed beyond English: the English text in every
// language but those listed, which have a text of their own. A row without
// exceptions is a text the same in all languages.
const std::vector<FixedText> kFixed = {
    {"Bonus", {}},
    {"Alipay", {"zh", "zh_SG"}},
    {"WeChat Pay", {"zh"}},
    {"Klarna", {}},
    {"Afterpay", {}},
    {"AU Bank Debit", {}},
    {"Link", {}},
    {"Zip", {}},
    {"1234 1234 1234 1234", {}},
    {"MM / YY", {}},
    {"CVC", {}},
    {"SPRING25", {}},
};

// Single languages whose translation the product fixes word for word.
const std::vector<FixedTranslation> kVerbatim = {
    {"fil", "Order ID", R"(Order ID)"},
};

// Each test below passes this area name to the shared checks, which takes them to the shop's
// messages. The support texts' tests define a constant of the same name with another value, and
// the two do not clash because each sits in an unnamed namespace. It is a plain string, so a
// misspelling still compiles and can show up only when the tests run.
const char* const kArea = "shop";

} // namespace

// The table has to stay an array and not become a pointer, because std::size below takes the
// length from its type. Messages with arguments or plural forms are not in the table. The texts of
// kFixed and the one of kVerbatim also appear in it, so rewording one of those in English means
// editing both tables.
TEST(VerbatimShop, EveryEnglishTextIsAPlainMessageOfTheArea)
{
    // This check gets the whole table at once and not text by text, so the area's messages can be
    // compared with the complete list.
    expectAreaEnglishTexts(kArea, kShopEnglish);
    // The summands follow the table's comment groups: 62 for plans and membership, 17 for section
    // titles to the discount row, 48 for payment, 21 for orders and 12 for the payment sheet, 160
    // in all. A new text needs its group's summand raised too. The count also catches a forgotten
    // comma: the compiler joins neighbouring literals, so "Day" and "Expired" would become the
    // single entry "DayExpired" and the size would drop to 159.
    EXPECT_EQ(std::size(kShopEnglish), 62u + 17u + 48u + 21u + 12u);
}

// The rows are found by their English text and not by a message id. The row for "WeChat Pay" lists
// only zh, so zh_SG keeps the English text, while the row for "Alipay" excepts both Chinese codes.
TEST(VerbatimShop, FixedTextsHoldInEveryLanguage)
{
    // A row names the languages that have a text of their own but does not hold that text, so the
    // Chinese wording of "Alipay" is not written down in this table.
    expectFixedTexts(kArea, kFixed);
}

// This works the other way round from kFixed: a row fixes one language and says nothing about the
// others. Filipino keeps "Order ID" in English, so its expected translation equals its source
// text; other languages may translate it without breaking this row.
TEST(VerbatimShop, FixedTranslationsAreReproduced)
{
    // A further fixed translation needs only a new row with the language code, the English text
    // and the expected text.
    expectFixedTranslations(kArea, kVerbatim);
}
