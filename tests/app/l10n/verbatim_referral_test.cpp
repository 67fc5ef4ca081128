// The referral's, wallet's and withdrawal form's texts that the product
// fixes word for word: every English text, the texts that stay the same in
// every language, the currency names and the few translations whose
// wording is fixed. Compared with format characters removed and every
// space as U+0020, as the other fixed texts are.

#include "l10n_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace testing_l10n;

namespace {

// The area's English texts; "Available" and "Withdraw" belong to two
// messages each.
const char* const kReferralEnglish[] = {
    // Referral and commissions.
    R"(Bronze)",
    R"(Code copied!)",
    R"(Commission)",
    R"(Commission Earned)",
    R"(Commission History)",
    R"(Could not load your referral code. Please try again.)",
    R"(Count)",
    R"(D1)",
    R"(D2)",
    R"(D3)",
    R"(Days Free)",
    R"(Diamond)",
    R"(Direct Referral)",
    R"(Earnings)",
    R"(Earnings History)",
    R"(Earnings Summary)",
    R"(Failed to generate image)",
    R"(First-Payment Bonus)",
    R"(Gold)",
    R"(Invite)",
    R"(Link copied!)",
    R"(Members)",
    R"(New This Month)",
    R"(Next Tier)",
    R"(No commission history yet)",
    R"(OR)",
    R"(Overview)",
    R"(Permanent official website link.)",
    R"(Permission denied to save images)",
    R"(Platinum)",
    R"(QR code saved to gallery)",
    R"(Quaternary Referral)",
    R"(Quinary Referral)",
    R"(Referral)",
    R"(Referral Code:)",
    R"(Referral Commission)",
    R"(Referral Reward)",
    R"(Referral service is not available)",
    R"(Referrals)",
    R"(Rewards)",
    R"(Same referral link on a spare domain.)",
    R"(Secondary Referral)",
    R"(Share)",
    R"(Share Poster)",
    R"(Share this QR code on social media, business cards, or marketing materials)",
    R"(Share via)",
    R"(Share Your Referral)",
    R"(Silver)",
    R"(System Share)",
    R"(Team)",
    R"(Tertiary Referral)",
    R"(This Month)",
    R"(Tier rules are not available yet)",
    R"(Tiers)",
    R"(Total Earnings)",
    R"(Total Members)",
    R"(Unable to capture QR code)",
    R"(Upgrade your tier to unlock more referral levels)",
    R"(Using Code for Extra)",
    R"(Your Blocking-Resistant Referral Short Link)",
    R"(Your Referral Code)",
    R"(Your Referral Link)",
    R"(Your Referral Poster)",
    // Wallet, transactions and withdrawal.
    R"(18-digit CLABE)",
    R"(3-digit code)",
    R"(5-digit code)",
    R"(9-digit routing number)",
    R"(ABA Routing)",
    R"(Account Holder Name)",
    R"(Account Number)",
    R"(Account number is too long (max 100 characters))",
    R"(Address is too long (max 200 characters))",
    R"(Alipay Account)",
    R"(AUD)",
    R"(Available)",
    R"(Available)",
    R"(Balance)",
    R"(Bank Code)",
    R"(Branch Code)",
    R"(Branch code)",
    R"(BSB Number)",
    R"(City)",
    R"(City name is too long (max 100 characters))",
    R"(CLABE)",
    R"(Clearing)",
    R"(Coming soon)",
    R"(Commission balance)",
    R"(Common codes: 004 (HSBC), 024 (Hang Seng), 012 (Bank of China), 016 (DBS), 040 (Dah Sing))",
    R"(Conversion Fee)",
    R"(Current Balance)",
    R"(Deposit)",
    R"(Description)",
    R"(e.g. 04-00-04)",
    R"(e.g. DE89370400440532013000)",
    R"(e.g. HDFC0001234)",
    R"(e.g. MBBEMYKL)",
    R"(e.g., 004)",
    R"(e.g., 062000)",
    R"(e.g., 12345678)",
    R"(e.g., 123456789012)",
    R"(e.g., 2000)",
    R"(e.g., NSW)",
    R"(Enter account holder name)",
    R"(Enter account number)",
    R"(Enter city)",
    R"(Enter name (pinyin))",
    R"(Enter postal code)",
    R"(Enter street address)",
    R"(Enter your 11-character IFSC code and bank account number.)",
    R"(Enter your 18-digit CLABE (Mexican Peso, MXN).)",
    R"(Enter your 3-digit institution number, 5-digit transit number, and account number. Account type defaults to CHECKING.)",
    R"(Enter your 9-digit ABA routing number and US bank account number. Account type defaults to CHECKING.)",
    R"(Enter your Alipay account (mobile number or email address linked to your Alipay).)",
    R"(Enter your Australian bank details. BSB is a 6-digit Bank-State-Branch number found on your bank statement.)",
    R"(Enter your bank code (4 digits), branch code (3 digits), and account number. Account type defaults to CURRENT (普通).)",
    R"(Enter your bank code and account number (Indonesian Rupiah, IDR).)",
    R"(Enter your bank code and account number (Philippine Peso, PHP).)",
    R"(Enter your bank code and account number (Singapore Dollar, SGD).)",
    R"(Enter your bank code and account number (Thai Baht, THB).)",
    R"(Enter your bank code, branch code, and account number (Bangladeshi Taka, BDT).)",
    R"(Enter your bank code, branch code, and account number (Vietnamese Dong, VND).)",
    R"(Enter your bank's SWIFT/BIC code (e.g. MBBEMYKL for Maybank) and account number.)",
    R"(Enter your Hong Kong bank details. Bank code is a 3-digit number.)",
    R"(Enter your IBAN (any SEPA country, starts with the country code: DE, FR, IT, ES, NL, ...).)",
    R"(Enter your New Zealand account number in the format XX-XXXX-XXXXXXX-XXX.)",
    R"(Enter your Pakistani IBAN (starts with PK).)",
    R"(Enter your Turkish IBAN (starts with TR).)",
    R"(Enter your UAE IBAN (starts with AE).)",
    R"(Enter your UK 6-digit sort code (XX-XX-XX) and 8-digit account number.)",
    R"(Expense)",
    R"(Final amount may vary based on exchange rates at time of transfer)",
    R"(IBAN)",
    R"(IFSC Code)",
    R"(Income)",
    R"(Institution Number)",
    R"(Insufficient balance)",
    R"(Minimum withdrawal balance)",
    R"(Name is too long (max 100 characters))",
    R"(No transactions found)",
    R"(Payment)",
    R"(Phone or email)",
    R"(Postal Code)",
    R"(Postal code is too long (max 20 characters))",
    R"(Postcode)",
    R"(Processing Fee)",
    R"(Promo cashback)",
    R"(Reason)",
    R"(Referral Reward Reversed)",
    R"(Sort Code)",
    R"(State)",
    R"(Street Address)",
    R"(SWIFT/BIC)",
    R"(Target Currency)",
    R"(This will withdraw your entire wallet balance to the account details provided above.)",
    R"(Total)",
    R"(Transaction Details)",
    R"(Transaction ID)",
    R"(Transit Number)",
    R"(Type)",
    R"(USD)",
    R"(Wallet)",
    R"(Wallet Balance)",
    R"(We're working to support this currency for withdrawals. Please choose one of the available currencies above.)",
    R"(Withdraw)",
    R"(Withdraw)",
    R"(Withdraw Funds)",
    R"(Withdrawal failed)",
    R"(Withdrawal fee information not available. Please try again later.)",
    R"(Withdrawal request submitted successfully)",
    R"(Withdrawal Summary)",
    R"(You'll Receive)",
    "Your commission is added to your wallet as soon as someone you referred makes a purchase.\n"
    "\n"
    "It stays in Clearing until that purchase can no longer be refunded:\n"
    "• Apple Pay (in-app purchase) — 99 days\n"
    "• Credit or debit card — 125 days\n"
    "• Alipay or WeChat Pay — 30 days\n"
    "\n"
    "Only your Available balance can be withdrawn to your bank or spent on membership, and withdrawals need at least "
    "500 AUD available.",
};

// Texts whose wording is fixed beyond English: the English text in every
// language but those listed, which have a text of their own. A row without
// exceptions is a text the same in all languages.
// The languages not written in Latin script name the dollars natively.
const std::set<std::string> kNonLatin
    = {"ar", "bn", "fa", "hi", "ja", "km", "ko", "my", "ru", "ta", "te", "th", "ur", "zh", "zh_SG"};

// Each row is an English text and the set of languages excused from it. "IBAN" has an empty set
// and must read the same everywhere, while "AUD" stays "AUD" in German but not in Japanese.
// Matching depends on case: "Branch code" is fixed here and "Branch Code" is not. The set
// kNonLatin is read while this table is built, and objects in one source file are initialized in
// the order they are defined, so it has to stay above.
const std::vector<FixedText> kFixed = {
    {R"(D1)", {}},
    {R"(D2)", {}},
    {R"(D3)", {}},
    {R"(18-digit CLABE)", {}},
    {R"(3-digit code)", {}},
    {R"(5-digit code)", {}},
    {R"(9-digit routing number)", {}},
    {R"(Branch code)", {}},
    {R"(CLABE)", {}},
    {R"(e.g. 04-00-04)", {}},
    {R"(e.g. DE89370400440532013000)", {}},
    {R"(e.g. HDFC0001234)", {}},
    {R"(e.g. MBBEMYKL)", {}},
    {R"(Enter your 18-digit CLABE (Mexican Peso, MXN).)", {}},
    {R"(Enter your 3-digit institution number, 5-digit transit number, and account number. Account type defaults to CHECKING.)",
        {}},
    {R"(Enter your 9-digit ABA routing number and US bank account number. Account type defaults to CHECKING.)", {}},
    {R"(Enter your bank code (4 digits), branch code (3 digits), and account number. Account type defaults to CURRENT (普通).)",
        {}},
    {R"(Enter your bank code and account number (Indonesian Rupiah, IDR).)", {}},
    {R"(Enter your bank code and account number (Philippine Peso, PHP).)", {}},
    {R"(Enter your bank code and account number (Singapore Dollar, SGD).)", {}},
    {R"(Enter your bank code and account number (Thai Baht, THB).)", {}},
    {R"(Enter your bank code, branch code, and account number (Bangladeshi Taka, BDT).)", {}},
    {R"(Enter your bank code, branch code, and account number (Vietnamese Dong, VND).)", {}},
    {R"(Enter your bank's SWIFT/BIC code (e.g. MBBEMYKL for Maybank) and account number.)", {}},
    {R"(Enter your IBAN (any SEPA country, starts with the country code: DE, FR, IT, ES, NL, ...).)", {}},
    {R"(Enter your New Zealand account number in the format XX-XXXX-XXXXXXX-XXX.)", {}},
    {R"(Enter your Pakistani IBAN (starts with PK).)", {}},
    {R"(Enter your Turkish IBAN (starts with TR).)", {}},
    {R"(Enter your UAE IBAN (starts with AE).)", {}},
    {R"(Enter your UK 6-digit sort code (XX-XX-XX) and 8-digit account number.)", {}},
    {R"(IBAN)", {}},
    {R"(IFSC Code)", {}},
    {R"(SWIFT/BIC)", {}},
    {R"(AUD)", kNonLatin},
    {R"(USD)", kNonLatin},
};

// Single languages whose translation the product fixes word for word.
const std::vector<FixedTranslation> kVerbatim = {
    {"zh_SG", "Your Referral Link", R"(您的推荐链接)"},
    {"zh", "Your Referral Link", R"(您的推薦連結)"},
    {"ja", "AUD", R"(豪ドル)"},
    {"zh_SG", "AUD", R"(澳元)"},
    {"zh", "AUD", R"(澳幣)"},
};

// The area all checks in this file are limited to. Some wordings, such as "Wallet", also occur in
// other areas, so an English text identifies a message only together with its area.
const char* const kArea = "referral";

// Finds the area's messages by their English wording, so a test can start from an entry of the
// table above without knowing a message id. The result is a list because one wording can belong to
// several messages: "Withdraw" stands for two. The pointers are only borrowed and nothing here
// frees them.
std::vector<const Message*> areaMessagesWithText(const std::string& english)
{
    return plainMessagesWithText(kArea, english);
}

} // namespace

// Checks the table against the area's messages in the data. Both entries of "Available" and of
// "Withdraw" are needed, since each stands for a message of its own.
TEST(VerbatimReferral, EveryEnglishTextIsAPlainMessageOfTheArea)
{
    expectAreaEnglishTexts(kArea, kReferralEnglish);
    // One addend for the referral section and one for the wallet section, 172 in all. The clearing
    // explanation at the end counts once although it is spread over many lines, because adjacent
    // string literals join into one element; a comma lost between two other texts would join them
    // in the same way and show up here as a smaller count.
    EXPECT_EQ(std::size(kReferralEnglish), 63u + 109u);
}

// Covers texts that are not translated, mostly bank formats and examples that have to match what a
// bank prints. A translator who localizes one of them fails here, unless the language is among the
// exceptions of its row.
TEST(VerbatimReferral, FixedTextsHoldInEveryLanguage)
{
    expectFixedTexts(kArea, kFixed);
}

// Complements the exceptions of the fixed texts. Japanese and both Chinese variants are excused
// from showing "AUD", and the rows used here say what they show instead. "USD" has no such row, so
// its native names are not pinned. The referral link row keeps simplified and traditional Chinese
// apart: 推荐链接 for zh_SG and 推薦連結 for zh.
TEST(VerbatimReferral, FixedTranslationsAreReproduced)
{
    expectFixedTranslations(kArea, kVerbatim);
}

// The clearing explanation keeps its layout and its figures in every
// language: two blank lines, three bullet lines each with an em dash, the
// periods and the minimum amount.
TEST(VerbatimReferral, ClearingExplanationKeepsLayoutAndFigures)
{
    // Takes the explanation by position, as the last entry of the table, to avoid repeating the
    // long text. It has to stay last: a text added after it would be picked up here instead, and
    // the layout checks below would run on the wrong message.
    const auto messages = areaMessagesWithText(kReferralEnglish[std::size(kReferralEnglish) - 1]);
    // This has to be an assertion that ends the test, because front() on an empty list is
    // undefined. It also requires the wording to be unique, so that the loop below checks the one
    // message meant.
    ASSERT_EQ(messages.size(), 1u);
    for (const std::string& code : l10nData().languages) {
        // Names the language in every failure of this round, as the expectations below do not
        // print it themselves.
        SCOPED_TRACE(code);
        const QString text = plainTextIn(code, *messages.front());
        // Two line feeds in a row make one blank line: one after the opening sentence and one
        // after the bullets. Overlapping matches count too, so three line feeds in a row already
        // give 2 and any extra blank line raises the total.
        EXPECT_EQ(text.count(QStringLiteral("\n\n")), 2);
        int bullets = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            // A bullet line must begin with U+2022 and a space. A translation that indents its
            // bullets or uses another sign has those lines skipped here, and the count after the
            // loop then falls short of 3.
            if (!line.startsWith(QStringLiteral("\u2022 ")))
                continue;
            ++bullets;
            // The dash separates the payment method from its period, as in "Alipay or WeChat Pay —
            // 30 days". Only bullet lines are held to this; the sentences around them may be
            // punctuated freely.
            EXPECT_TRUE(line.contains(QChar(0x2014))) << line.toStdString();
        }
        EXPECT_EQ(bullets, 3);
        // The three periods in days and the minimum withdrawal. They are searched for in the whole
        // text, so a language may order its words as it likes, but they must be in ASCII digits: a
        // translation with native digits, as Bengali has, would fail. If a period or the minimum
        // changes, this list has to change together with the English text and all translations.
        for (const char* figure : {"99", "125", "30", "500"})
            EXPECT_TRUE(text.contains(QLatin1String(figure))) << figure;
    }
}
