// The withdrawal currencies and their lookups: the table's shape, every
// key's label and hint, the postal keys, every code's instruction, and
// which texts follow the language and which read the same everywhere.

#include "wallet_test_support.h"

#include "referral/wallet/withdrawal_currencies.h"

using namespace wallet_testing;
using quorval::AppLocalizations;
using quorval::WithdrawalCurrency;

namespace {

// Languages besides English in which the lookups are repeated, with the regional "zh_SG" next to
// plain "zh". The instruction test expects the HKD, AUD and CNY texts to differ from English in
// each one, so a language added here needs its own wording for those three.
const char* const kLanguages[] = {"ar", "de", "ja", "zh", "zh_SG", "ru", "th"};

} // namespace

TEST(WithdrawalCurrenciesTest, TheTableHoldsTwentyOneCurrenciesInItsOrder)
{
    // Joining the codes into one string checks the content and the order at once: a missing,
    // extra, doubled or moved currency changes the string, and a failure prints the whole table.
    QStringList codes;
    for (const WithdrawalCurrency& row : quorval::withdrawalCurrencies())
        codes.append(row.code);
    EXPECT_EQ(codes.join(QLatin1Char(',')),
        QStringLiteral("HKD,AUD,CNY,EUR,GBP,USD,JPY,INR,IDR,MYR,THB,VND,PHP,TRY,PKR,SGD,AED,MXN,CAD,NZD,BDT"));

    // Sorts the rows by how many bank fields they show. The last branch takes every count other
    // than one and two, so a row with none or four would turn up in `three` and break that list.
    // The lists of 7, 10 and 4 codes together account for all 21 rows.
    QStringList one, two, three;
    for (const WithdrawalCurrency& row : quorval::withdrawalCurrencies()) {
        (row.bankFieldCount() == 1 ? one : row.bankFieldCount() == 2 ? two : three).append(row.code);
        // CNY is the one row that asks for no address and no city. The message after each check
        // names the currency, since the loop sets no trace.
        EXPECT_EQ(row.requiresAddress, row.code != QLatin1String("CNY")) << row.code.toStdString();
        EXPECT_EQ(row.requiresCity, row.code != QLatin1String("CNY")) << row.code.toStdString();
        // AUD alone has a second postal key; for the other rows it has to be absent, not merely
        // empty.
        EXPECT_EQ(row.postalField2.has_value(), row.code == QLatin1String("AUD")) << row.code.toStdString();
    }
    EXPECT_EQ(one.join(QLatin1Char(',')), QStringLiteral("CNY,EUR,TRY,PKR,AED,MXN,NZD"));
    EXPECT_EQ(two.join(QLatin1Char(',')), QStringLiteral("HKD,AUD,GBP,USD,INR,IDR,MYR,THB,PHP,SGD"));
    EXPECT_EQ(three.join(QLatin1Char(',')), QStringLiteral("JPY,VND,CAD,BDT"));
    // An empty postal key is how the table says "no postal field"; the postal lookups turn that
    // key into an empty text.
    EXPECT_TRUE(quorval::findWithdrawalCurrency(QStringLiteral("CNY"))->postalField.isEmpty());
}

TEST(WithdrawalCurrenciesTest, BankFieldLabelsAndHintsForEveryKey)
{
    const AppLocalizations& en = english();
    struct Case {
        const char* key;
        const char* english;
        // True when the text has to read the same in every language of kLanguages. False leaves
        // the translations unchecked in the loops, and the single checks after each loop sample
        // some of them.
        bool fixed;
    };
    // "routingCode" stands for a key the lookup does not know: the key itself comes back as the
    // label, in every language.
    const Case labels[] = {
        {"bankCode", "Bank Code", false},
        {"bsb", "BSB Number", false},
        {"alipayAccount", "Alipay Account", false},
        {"iban", "IBAN", true},
        {"sortCode", "Sort Code", false},
        {"abaRouting", "ABA Routing", false},
        {"ifsc", "IFSC Code", true},
        {"swiftCode", "SWIFT/BIC", true},
        {"clabe", "CLABE", true},
        {"institutionNumber", "Institution Number", false},
        {"transitNumber", "Transit Number", false},
        {"branchCode", "Branch Code", false},
        {"accountNumber", "Account Number", false},
        {"routingCode", "routingCode", true},
    };
    // The account number has two hint keys, a general one with a 12-digit example and an Aud one
    // with 8 digits. As with the labels, the unknown "routingCodeHint" comes back unchanged.
    const Case hints[] = {
        {"bankCodeHint", "e.g., 004", false},
        {"bsbHint", "e.g., 062000", false},
        {"alipayAccountHint", "Phone or email", false},
        {"ibanHint", "e.g. DE89370400440532013000", true},
        {"sortCodeHint", "e.g. 04-00-04", true},
        {"abaRoutingHint", "9-digit routing number", true},
        {"ifscHint", "e.g. HDFC0001234", true},
        {"swiftCodeHint", "e.g. MBBEMYKL", true},
        {"clabeHint", "18-digit CLABE", true},
        {"institutionNumberHint", "3-digit code", true},
        {"transitNumberHint", "5-digit code", true},
        {"branchCodeHint", "Branch code", true},
        {"accountNumberHint", "e.g., 123456789012", false},
        {"accountNumberHintAud", "e.g., 12345678", false},
        {"routingCodeHint", "routingCodeHint", true},
    };
    for (const Case& c : labels) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(quorval::bankFieldLabel(key, en), QString::fromUtf8(c.english));
        for (const char* language : kLanguages) {
            const QString shown = quorval::bankFieldLabel(key, messagesFor(language));
            if (c.fixed) {
                EXPECT_EQ(shown, QString::fromUtf8(c.english)) << language;
            }
        }
    }
    // The localised ones follow the language.
    EXPECT_EQ(quorval::bankFieldLabel(QStringLiteral("bsb"), messagesFor("de")), messagesFor("de").bsbNumber());
    // Guards against a lookup that ignores the messages it is given: the English comparison alone
    // would still pass with such a lookup.
    EXPECT_NE(
        quorval::bankFieldLabel(QStringLiteral("accountNumber"), messagesFor("ja")), QStringLiteral("Account Number"));
    for (const Case& c : hints) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(quorval::bankFieldHint(key, en), QString::fromUtf8(c.english));
        for (const char* language : kLanguages) {
            if (c.fixed) {
                EXPECT_EQ(quorval::bankFieldHint(key, messagesFor(language)), QString::fromUtf8(c.english)) << language;
            }
        }
    }
    // Compared with the message of zh_SG itself, so the hint must come from the messages handed
    // in.
    EXPECT_EQ(quorval::bankFieldHint(QStringLiteral("alipayAccountHint"), messagesFor("zh_SG")),
        messagesFor("zh_SG").phoneOrEmail());
}

TEST(WithdrawalCurrenciesTest, CurrenciesSharingAKeyShareItsTexts)
{
    // The rows are compared by the text they resolve to and not by their keys, with HKD as the
    // reference. Only the first bank field is covered; the later ones may differ between these
    // currencies.
    const AppLocalizations& de = messagesFor("de");
    const WithdrawalCurrency* hkd = quorval::findWithdrawalCurrency(QStringLiteral("HKD"));
    for (const char* code : {"IDR", "THB", "PHP", "SGD", "JPY", "VND", "BDT"}) {
        const WithdrawalCurrency* row = quorval::findWithdrawalCurrency(QString::fromLatin1(code));
        ASSERT_NE(row, nullptr) << code;
        EXPECT_EQ(quorval::bankFieldHint(row->bankHint1, de), quorval::bankFieldHint(hkd->bankHint1, de)) << code;
        EXPECT_EQ(quorval::bankFieldLabel(row->bankField1, de), quorval::bankFieldLabel(hkd->bankField1, de)) << code;
    }
}

TEST(WithdrawalCurrenciesTest, PostalLookups)
{
    const AppLocalizations& en = english();
    // Three outcomes are checked for the postal lookups: an empty key gives an empty text, a known
    // key its message, and an unknown key such as "zip" comes back as it is.
    EXPECT_EQ(quorval::postalFieldLabel(QString(), en), QString());
    EXPECT_EQ(quorval::postalFieldLabel(QStringLiteral("postalCode"), en), QStringLiteral("Postal Code"));
    EXPECT_EQ(quorval::postalFieldLabel(QStringLiteral("stateProvince"), en), QStringLiteral("State"));
    EXPECT_EQ(quorval::postalFieldLabel(QStringLiteral("zip"), en), QStringLiteral("zip"));
    EXPECT_EQ(quorval::postalFieldHint(QString(), en), QString());
    EXPECT_EQ(quorval::postalFieldHint(QStringLiteral("enterPostalCode"), en), QStringLiteral("Enter postal code"));
    EXPECT_EQ(quorval::postalFieldHint(QStringLiteral("stateHint"), en), QStringLiteral("e.g., NSW"));
    EXPECT_EQ(quorval::postalFieldHint(QStringLiteral("zipHint"), en), QStringLiteral("zipHint"));
    // The second postal field reports its absence as nullopt, where the first uses an empty
    // string, so a caller can tell "no field" from "a field with no text".
    EXPECT_EQ(quorval::postalField2Label(std::nullopt, en), std::nullopt);
    EXPECT_EQ(quorval::postalField2Label(QStringLiteral("postcode"), en), QStringLiteral("Postcode"));
    EXPECT_EQ(quorval::postalField2Label(QStringLiteral("zip"), en), QStringLiteral("zip"));
    EXPECT_EQ(quorval::postalField2Hint(std::nullopt, en), std::nullopt);
    EXPECT_EQ(quorval::postalField2Hint(QStringLiteral("postcodeHint"), en), QStringLiteral("e.g., 2000"));
    EXPECT_EQ(quorval::postalField2Hint(QStringLiteral("zipHint"), en), QStringLiteral("zipHint"));
    EXPECT_EQ(
        quorval::postalFieldLabel(QStringLiteral("postalCode"), messagesFor("ar")), messagesFor("ar").postalCode());
}

TEST(WithdrawalCurrenciesTest, EveryCodeHasItsInstructionAndOthersNone)
{
    const AppLocalizations& en = english();
    // The keys decide which check a currency gets in the loop below: a code listed here must
    // change with the language, and the other 18 must read in English everywhere.
    const std::map<QString, QString> localised {
        {QStringLiteral("HKD"), en.enterHongKongBankDetails()},
        {QStringLiteral("AUD"), en.enterAustralianBankDetails()},
        {QStringLiteral("CNY"), en.enterAlipayAccount()},
    };
    EXPECT_EQ(quorval::withdrawalInstructions(QStringLiteral("INR"), en),
        QStringLiteral("Enter your 11-character IFSC code and bank account number."));
    // The adjacent literals form one string before fromUtf8 decodes it, which the two CJK
    // characters at its end need.
    EXPECT_EQ(quorval::withdrawalInstructions(QStringLiteral("JPY"), en),
        QString::fromUtf8("Enter your bank code (4 digits), branch code (3 digits), and account number. Account type "
                          "defaults to CURRENT (普通)."));
    // Walking the table instead of a list of codes means that a currency added to it without an
    // instruction fails here.
    for (const WithdrawalCurrency& row : quorval::withdrawalCurrencies()) {
        SCOPED_TRACE(row.code.toStdString());
        const QString english = row.instructions(en);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_TRUE(english.startsWith(QLatin1String("Enter your")));
        for (const char* language : kLanguages) {
            const QString shown = row.instructions(messagesFor(language));
            if (localised.count(row.code)) {
                EXPECT_NE(shown, english) << language;
            } else {
                EXPECT_EQ(shown, english) << language;
            }
        }
    }
    // An unknown code gives an empty text, unlike the label and hint lookups, which hand an
    // unknown key back.
    EXPECT_EQ(quorval::withdrawalInstructions(QStringLiteral("XYZ"), en), QString());
}
