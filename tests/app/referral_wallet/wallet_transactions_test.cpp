// The wallet's transaction rules: credit or debit, the signed amount and
// its colour, the reason's label and title (with the product's plan name
// for purchases), the filters and the relative times on a fixed clock.

#include "wallet_test_support.h"

#include "referral/wallet/wallet_transactions.h"

using namespace wallet_testing;
using namespace quorval::wallet;
using namespace std::chrono_literals;

namespace {

// The p-blank entry is found by its id but has an empty name, so a lookup can succeed and still
// give the title nothing to show.
const Json kProducts = Json::array({{{"id", "p-monthly"}, {"name", "Monthly"}}, {{"id", "p-blank"}, {"name", ""}}});

std::vector<Json> products()
{
    return std::vector<Json>(kProducts.begin(), kProducts.end());
}

// The added word proves that a title went through this callback: the raw name Monthly must come
// out as Plan Monthly.
QString planName(const QString& name)
{
    return QStringLiteral("Plan ") + name;
}

} // namespace

// A type other than credit counts as a debit, so refund with -250 prints -A$2.50, and a credit
// sent as -250 still prints +A$2.50. Without a type the amount decides, and zero falls on the
// credit side. Amounts are in cents and round to the nearest one: 123456.6 becomes 123457, printed
// as 1234.57 with no thousands separator.
TEST(WalletTransactionsTest, TypeDecidesTheSignAndTheAmountOnlyWithoutOne)
{
    struct Case {
        const char* name;
        Json transaction;
        const char* text;
        // Held apart from the text because the two can differ: a debit with no amount prints
        // +A$0.00 yet is still a debit and keeps the debit colour.
        bool credit;
    } cases[] = {
        {"DEBIT in capitals, positive amount", {{"type", "DEBIT"}, {"amount", 500}}, "-A$5.00", false},
        {"credit sent negative", {{"type", "credit"}, {"amount", -250}}, "+A$2.50", true},
        {"another word, negative", {{"type", "refund"}, {"amount", -250}}, "-A$2.50", false},
        {"no type, zero", {{"amount", 0}}, "+A$0.00", true},
        {"no amount", {{"type", "debit"}}, "+A$0.00", false},
        {"amount not a number", {{"type", "credit"}, {"amount", "12"}}, "+A$0.00", true},
        {"fractional cents", {{"type", "credit"}, {"amount", 123456.6}}, "+A$1234.57", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCredit(c.transaction), c.credit);
        EXPECT_EQ(signedAmountText(c.transaction), QString::fromUtf8(c.text));
        EXPECT_EQ(transactionColor(c.transaction), c.credit ? kCreditColor : kDebitColor);
    }
}

TEST(WalletTransactionsTest, AmountsTakeTheActiveAudLabel)
{
    // The label is static state shared with the other tests, which expect A$, so it has to be
    // reset before this test ends. The EXPECT checks don't return on failure, so the reset is
    // still reached. The blank belongs to the label; the formatter adds none of its own.
    quorval::AppConstants::audLabel = QStringLiteral("澳元 ");
    EXPECT_EQ(signedAmountText(Json {{"type", "debit"}, {"amount", 500}}), QStringLiteral("-澳元 5.00"));
    // The plain form drops the sign: -123456 cents gives 1234.56 with no minus.
    EXPECT_EQ(plainAmountText(-123456), QStringLiteral("澳元 1234.56"));
    quorval::AppConstants::reset();
}

// Known reasons match whatever their case, as the capital WITHDRAWAL at the end shows. An unknown
// reason such as Bonus_Payout gets the receipt icon and is shown exactly as sent, underscore
// included.
TEST(WalletTransactionsTest, ReasonsGiveIconLabelAndTitle)
{
    const auto& m = english();
    struct Case {
        const char* reason;
        ReasonIcon icon;
        const char* label;
    } cases[] = {
        {"purchase", ReasonIcon::shoppingCart, "Purchase"},
        {"withdrawal", ReasonIcon::circleMinus, "Withdraw"},
        {"deposit", ReasonIcon::circlePlus, "Deposit"},
        {"commission", ReasonIcon::gift, "Commission"},
        {"commission_reversal", ReasonIcon::gift, "Referral Reward Reversed"},
        {"promo_cashback", ReasonIcon::giftCard, "Promo cashback"},
        {"Bonus_Payout", ReasonIcon::receipt, "Bonus_Payout"},
        {"", ReasonIcon::receipt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Json transaction = {{"reason", c.reason}, {"amount", 100}};
        EXPECT_EQ(reasonIcon(transaction), c.icon);
        EXPECT_EQ(reasonLabel(m, QString::fromUtf8(c.reason)), QString::fromUtf8(c.label));
        // These transactions carry no reference, so even the purchase title is the bare label.
        EXPECT_EQ(transactionTitle(m, transaction, products(), planName), QString::fromUtf8(c.label));
    }
    EXPECT_EQ(reasonIcon(Json {{"amount", 1}}), ReasonIcon::receipt);
    EXPECT_EQ(transactionTitle(m, Json {{"amount", 1}}, products(), planName), QString());
    // Labels follow the language.
    EXPECT_EQ(reasonLabel(messagesFor("de"), QStringLiteral("WITHDRAWAL")), messagesFor("de").withdrawTransaction());
}

// The reference is split at commas, and a part must begin exactly with product: to give an id. In
// the second case the part starts with a blank, so no id is found. Each failed step falls back to
// the bare label. The capital PURCHASE still gets its label, but not the product name.
TEST(WalletTransactionsTest, PurchasesNameTheirProductWhenTheReferenceFindsOne)
{
    const auto& m = english();
    struct Case {
        const char* name;
        Json transaction;
        const char* title;
    } cases[] = {
        {"second part names a listed product", {{"reason", "purchase"}, {"reference", "order:ord-1,product:p-monthly"}},
            "Purchase: Plan Monthly"},
        {"a blank after the comma", {{"reason", "purchase"}, {"reference", "order:ord-1, product:p-monthly"}},
            "Purchase"},
        {"product not listed", {{"reason", "purchase"}, {"reference", "product:p-gone"}}, "Purchase"},
        {"product without a name", {{"reason", "purchase"}, {"reference", "product:p-blank"}}, "Purchase"},
        {"no reference", {{"reason", "purchase"}}, "Purchase"},
        {"reason in capitals", {{"reason", "PURCHASE"}, {"reference", "product:p-monthly"}}, "Purchase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transactionTitle(m, c.transaction, products(), planName), QString::fromUtf8(c.title));
    }
    // Reuses the first case, the one whose title does name a plan, so the empty product list alone
    // accounts for the shorter title. Keep that case first.
    EXPECT_EQ(transactionTitle(m, cases[0].transaction, {}, planName), QStringLiteral("Purchase"));
    // With several product parts the first one wins.
    EXPECT_EQ(productIdFromReference(QStringLiteral("a,product:x,product:y")), QStringLiteral("x"));
    EXPECT_EQ(productIdFromReference(QStringLiteral("Product:x")), std::nullopt);
}

// Both all and an unrecognised filter word let a transaction through.
TEST(WalletTransactionsTest, FiltersKeepCreditsOrDebits)
{
    const Json credit = {{"type", "credit"}, {"amount", 1}};
    const Json debit = {{"type", "debit"}, {"amount", 1}};
    EXPECT_TRUE(matchesFilter(QStringLiteral("credit"), credit));
    EXPECT_FALSE(matchesFilter(QStringLiteral("credit"), debit));
    EXPECT_TRUE(matchesFilter(QStringLiteral("debit"), debit));
    EXPECT_FALSE(matchesFilter(QStringLiteral("debit"), credit));
    EXPECT_TRUE(matchesFilter(QStringLiteral("all"), debit));
    EXPECT_TRUE(matchesFilter(QStringLiteral("other"), credit));
}

// Counts are rounded down. Yesterday means 24 to under 48 elapsed hours, not the previous calendar
// day. Weeks are 7 days, months 30 and years 365, so day 29 gives 4 weeks, day 364 gives 12 months
// (364 / 30) and day 729 is still 1 year.
TEST(WalletTransactionsTest, TimeAgoTextAtEveryBoundary)
{
    const FixedNow now(utc("2026-06-30T12:00:00Z"));
    using std::chrono::days;
    using std::chrono::hours;
    using std::chrono::minutes;
    using std::chrono::seconds;
    struct Case {
        std::chrono::microseconds elapsed;
        const char* text;
    } cases[] = {
        {0s, "Just now"},
        {59s, "Just now"},
        {60s, "1 min ago"},
        {minutes(59) + seconds(59), "59 min ago"},
        {hours(1), "1 hours ago"},
        {hours(23) + minutes(59), "23 hours ago"},
        {hours(24), "Yesterday"},
        {hours(25), "Yesterday"},
        {hours(47), "Yesterday"},
        {hours(48), "2 days ago"},
        {days(6), "6 days ago"},
        {days(7), "1 week ago"},
        {days(13), "1 week ago"},
        {days(14), "2 weeks ago"},
        {days(29), "4 weeks ago"},
        {days(30), "1 month ago"},
        {days(59), "1 month ago"},
        {days(364), "12 months ago"},
        {days(365), "1 year ago"},
        {days(729), "1 year ago"},
        {days(730), "2 years ago"},
        // Ahead of the clock: never a negative count.
        {-30s, "Just now"},
        {-hours(5), "Just now"},
    };
    for (const Case& c : cases) {
        // Subtracting from the same moment the clock is held at makes the elapsed time exact; a
        // negative value puts the stamp ahead, so -30s gives 12:00:30.
        const auto moment = quorval::DateTime {utc("2026-06-30T12:00:00Z") - c.elapsed, true};
        const QString stamp = QString::fromStdString(moment.toIsoString());
        SCOPED_TRACE(stamp.toStdString());
        EXPECT_EQ(timeAgoText(stamp), QString::fromUtf8(c.text));
    }
}

// From 09:30 to 12:00 is two and a half hours, cut to 2. Reading a zoneless time as UTC keeps the
// result independent of the machine's time zone. Text that is not a date comes back unchanged.
TEST(WalletTransactionsTest, TimeAgoTextReadsZonelessTimesAsUtcAndShowsFreeText)
{
    const FixedNow now(utc("2026-06-30T12:00:00Z"));
    EXPECT_EQ(timeAgoText(QStringLiteral("2026-06-30T09:30:00")), QStringLiteral("2 hours ago"));
    EXPECT_EQ(timeAgoText(QStringLiteral("2026-06-30T09:30:00Z")), QStringLiteral("2 hours ago"));
    EXPECT_EQ(timeAgoText(QStringLiteral("last Tuesday")), QStringLiteral("last Tuesday"));
    // QString compares null and empty as equal, so either result passes here.
    EXPECT_EQ(timeAgoText(QString()), QString());
    EXPECT_EQ(timeAgoText(std::nullopt), QString());
    // The same English in every language: no message set is read.
    EXPECT_EQ(timeAgoText(QStringLiteral("2026-06-29T11:00:00Z")), QStringLiteral("Yesterday"));
}
