/*
 * Describes the withdrawal form of each target currency and turns the string keys in those rows
 * into display text. A row made by buildTable carries only keys such as "bsb" or "ibanHint"; the
 * lookup functions resolve them against the caller's message set at the time of the call, so one
 * shared table serves every language. Each table is a function-local static, built on first use
 * and unchanged afterwards. A key has to be spelled the same in the row and in its text table,
 * because a mismatch raises no error and shows the raw key.
 */
#include "withdrawal_currencies.h"

#include "core/app_locale.h"
#include "l10n/app_localizations.h"

#include <functional>
#include <map>
#include <memory>

namespace quorval {

namespace {

using Text = std::function<QString(const AppLocalizations&)>;

// A localised text follows the active set; a fixed one is always English.
Text localised(QString (AppLocalizations::*member)() const)
{
    // Only the member pointer is stored, so the text is fetched anew on each call and follows a
    // change of language.
    return [member](const AppLocalizations& messages) { return (messages.*member)(); };
}

// Has the same signature as localised, so both kinds fit in one table. The message set passed in
// is ignored, and the English set is not needed until a text is first asked for.
Text fixed(QString (AppLocalizations::*member)() const)
{
    return [member](const AppLocalizations&) { return (englishMessages().*member)(); };
}

// Shared by the bank labels and hints. An unknown key comes back unchanged, so a field without a
// text still shows something; an empty key, which neither table holds, comes back empty.
QString lookup(const std::map<QString, Text>& table, const QString& key, const AppLocalizations& messages)
{
    const auto found = table.find(key);
    return found == table.end() ? key : found->second(messages);
}

// The base of every row: one currency-specific field, then the account number, then a single
// postal code. oneField and threeFields start from this row and adjust it, so a change to the
// defaults here reaches all currencies. Address and city stay required through the struct's own
// defaults.
WithdrawalCurrency twoFields(QString code, QString name, QString field1, QString hint1)
{
    WithdrawalCurrency row;
    row.code = std::move(code);
    row.name = std::move(name);
    row.bankField1 = std::move(field1);
    row.bankHint1 = std::move(hint1);
    row.bankField2 = QStringLiteral("accountNumber");
    row.bankHint2 = QStringLiteral("accountNumberHint");
    row.postalField = QStringLiteral("postalCode");
    row.postalHint = QStringLiteral("enterPostalCode");
    return row;
}

// For currencies where one value identifies the account, such as an IBAN. The second field must be
// reset to none rather than set to an empty string, because bankFieldCount and the dialog test
// whether it is present, not what it holds.
WithdrawalCurrency oneField(QString code, QString name, QString field1, QString hint1)
{
    WithdrawalCurrency row = twoFields(std::move(code), std::move(name), std::move(field1), std::move(hint1));
    row.bankField2.reset();
    row.bankHint2.reset();
    return row;
}

// Puts the caller's second field in the middle and moves the account number to third place. For
// CAD the order becomes institutionNumber, transitNumber, accountNumber, which is also the order
// in which the dialog joins the values.
WithdrawalCurrency threeFields(QString code, QString name, QString field1, QString hint1, QString field2, QString hint2)
{
    WithdrawalCurrency row = twoFields(std::move(code), std::move(name), std::move(field1), std::move(hint1));
    row.bankField2 = std::move(field2);
    row.bankHint2 = std::move(hint2);
    row.bankField3 = QStringLiteral("accountNumber");
    row.bankHint3 = QStringLiteral("accountNumberHint");
    return row;
}

// Builds the rows in their unsorted table order; the dialog sorts its own copy. A new currency
// needs a row here, an entry in instructionTexts, and label and hint entries for any new key.
std::vector<WithdrawalCurrency> buildTable()
{
    const QString bankCode = QStringLiteral("bankCode");
    const QString bankCodeHint = QStringLiteral("bankCodeHint");
    const QString branchCode = QStringLiteral("branchCode");
    const QString branchCodeHint = QStringLiteral("branchCodeHint");
    const QString iban = QStringLiteral("iban");
    const QString ibanHint = QStringLiteral("ibanHint");

    // The label key stays accountNumber and only the hint differs, so the Australian example can
    // have 8 digits instead of 12. The postal part is split in two: the state goes into the first
    // postal field and the postcode into the second.
    WithdrawalCurrency aud = twoFields(
        QStringLiteral("AUD"), QStringLiteral("Australian Dollar"), QStringLiteral("bsb"), QStringLiteral("bsbHint"));
    aud.bankHint2 = QStringLiteral("accountNumberHintAud");
    aud.postalField = QStringLiteral("stateProvince");
    aud.postalHint = QStringLiteral("stateHint");
    aud.postalField2 = QStringLiteral("postcode");
    aud.postalHint2 = QStringLiteral("postcodeHint");

    // Alipay only: no address, city or postal code.
    WithdrawalCurrency cny = oneField(QStringLiteral("CNY"), QStringLiteral("Chinese Yuan"),
        QStringLiteral("alipayAccount"), QStringLiteral("alipayAccountHint"));
    // Four settings work together here. The flags drop address and city from the checks, and the
    // empty postal key is still needed because the dialog's isComplete looks at postalField
    // separately from requiresCity; left at "postalCode" it would wait for a value that is not
    // asked for.
    cny.requiresAddress = false;
    cny.requiresCity = false;
    cny.postalField.clear();
    cny.postalHint.clear();

    // The braces form an initializer list, so the rows are copied into the vector, aud and cny
    // included. NZD uses oneField with accountNumber as its only key, since twoFields would ask
    // for the account number twice.
    return {
        twoFields(QStringLiteral("HKD"), QStringLiteral("Hong Kong Dollar"), bankCode, bankCodeHint),
        aud,
        cny,
        oneField(QStringLiteral("EUR"), QStringLiteral("Euro (SEPA)"), iban, ibanHint),
        twoFields(QStringLiteral("GBP"), QStringLiteral("British Pound"), QStringLiteral("sortCode"),
            QStringLiteral("sortCodeHint")),
        twoFields(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("abaRouting"),
            QStringLiteral("abaRoutingHint")),
        threeFields(
            QStringLiteral("JPY"), QStringLiteral("Japanese Yen"), bankCode, bankCodeHint, branchCode, branchCodeHint),
        twoFields(
            QStringLiteral("INR"), QStringLiteral("Indian Rupee"), QStringLiteral("ifsc"), QStringLiteral("ifscHint")),
        twoFields(QStringLiteral("IDR"), QStringLiteral("Indonesian Rupiah"), bankCode, bankCodeHint),
        twoFields(QStringLiteral("MYR"), QStringLiteral("Malaysian Ringgit"), QStringLiteral("swiftCode"),
            QStringLiteral("swiftCodeHint")),
        twoFields(QStringLiteral("THB"), QStringLiteral("Thai Baht"), bankCode, bankCodeHint),
        threeFields(QStringLiteral("VND"), QStringLiteral("Vietnamese Dong"), bankCode, bankCodeHint, branchCode,
            branchCodeHint),
        twoFields(QStringLiteral("PHP"), QStringLiteral("Philippine Peso"), bankCode, bankCodeHint),
        oneField(QStringLiteral("TRY"), QStringLiteral("Turkish Lira"), iban, ibanHint),
        oneField(QStringLiteral("PKR"), QStringLiteral("Pakistani Rupee"), iban, ibanHint),
        twoFields(QStringLiteral("SGD"), QStringLiteral("Singapore Dollar"), bankCode, bankCodeHint),
        oneField(QStringLiteral("AED"), QStringLiteral("UAE Dirham"), iban, ibanHint),
        oneField(QStringLiteral("MXN"), QStringLiteral("Mexican Peso"), QStringLiteral("clabe"),
            QStringLiteral("clabeHint")),
        threeFields(QStringLiteral("CAD"), QStringLiteral("Canadian Dollar"), QStringLiteral("institutionNumber"),
            QStringLiteral("institutionNumberHint"), QStringLiteral("transitNumber"),
            QStringLiteral("transitNumberHint")),
        oneField(QStringLiteral("NZD"), QStringLiteral("New Zealand Dollar"), QStringLiteral("accountNumber"),
            QStringLiteral("accountNumberHint")),
        threeFields(QStringLiteral("BDT"), QStringLiteral("Bangladeshi Taka"), bankCode, bankCodeHint, branchCode,
            branchCodeHint),
    };
}

// Keyed by the values of bankField1 to bankField3. Every bank field key used in buildTable has an
// entry here.
const std::map<QString, Text>& bankLabels()
{
    static const std::map<QString, Text> table {
        {QStringLiteral("bankCode"), localised(&AppLocalizations::bankCode)},
        {QStringLiteral("bsb"), localised(&AppLocalizations::bsbNumber)},
        {QStringLiteral("alipayAccount"), localised(&AppLocalizations::alipayAccount)},
        {QStringLiteral("iban"), fixed(&AppLocalizations::iban)},
        {QStringLiteral("sortCode"), localised(&AppLocalizations::sortCode)},
        {QStringLiteral("abaRouting"), localised(&AppLocalizations::abaRouting)},
        {QStringLiteral("ifsc"), fixed(&AppLocalizations::ifscCode)},
        {QStringLiteral("swiftCode"), fixed(&AppLocalizations::swiftBic)},
        {QStringLiteral("clabe"), fixed(&AppLocalizations::clabe)},
        {QStringLiteral("institutionNumber"), localised(&AppLocalizations::institutionNumber)},
        {QStringLiteral("transitNumber"), localised(&AppLocalizations::transitNumber)},
        {QStringLiteral("branchCode"), localised(&AppLocalizations::branchCodeLabel)},
        {QStringLiteral("accountNumber"), localised(&AppLocalizations::accountNumber)},
    };
    return table;
}

// Keyed by the bankHint values, not by the field keys, so that one field can have different hints:
// accountNumber is paired with accountNumberHint in most rows and with accountNumberHintAud for
// AUD. bankCodeHint is shared by all bank code currencies and shows the same example for each.
const std::map<QString, Text>& bankHints()
{
    static const std::map<QString, Text> table {
        {QStringLiteral("bankCodeHint"), localised(&AppLocalizations::egHongKongBankCode)},
        {QStringLiteral("bsbHint"), localised(&AppLocalizations::egBsb)},
        {QStringLiteral("alipayAccountHint"), localised(&AppLocalizations::phoneOrEmail)},
        {QStringLiteral("ibanHint"), fixed(&AppLocalizations::egIban)},
        {QStringLiteral("sortCodeHint"), fixed(&AppLocalizations::egSortCode)},
        {QStringLiteral("abaRoutingHint"), fixed(&AppLocalizations::nineDigitRoutingNumber)},
        {QStringLiteral("ifscHint"), fixed(&AppLocalizations::egIfscCode)},
        {QStringLiteral("swiftCodeHint"), fixed(&AppLocalizations::egSwiftCode)},
        {QStringLiteral("clabeHint"), fixed(&AppLocalizations::eighteenDigitClabe)},
        {QStringLiteral("institutionNumberHint"), fixed(&AppLocalizations::threeDigitCode)},
        {QStringLiteral("transitNumberHint"), fixed(&AppLocalizations::fiveDigitCode)},
        {QStringLiteral("branchCodeHint"), fixed(&AppLocalizations::branchCodeHint)},
        {QStringLiteral("accountNumberHint"), localised(&AppLocalizations::egAccountNumber12Digits)},
        {QStringLiteral("accountNumberHintAud"), localised(&AppLocalizations::egAccountNumber8Digits)},
    };
    return table;
}

// Keyed by currency code rather than by field key, in upper case as in the rows. Each row of
// buildTable has its entry.
const std::map<QString, Text>& instructionTexts()
{
    static const std::map<QString, Text> table {
        {QStringLiteral("HKD"), localised(&AppLocalizations::enterHongKongBankDetails)},
        {QStringLiteral("AUD"), localised(&AppLocalizations::enterAustralianBankDetails)},
        {QStringLiteral("CNY"), localised(&AppLocalizations::enterAlipayAccount)},
        {QStringLiteral("EUR"), fixed(&AppLocalizations::enterSepaIban)},
        {QStringLiteral("GBP"), fixed(&AppLocalizations::enterUkSortCodeAndAccount)},
        {QStringLiteral("USD"), fixed(&AppLocalizations::enterUsBankDetails)},
        {QStringLiteral("JPY"), fixed(&AppLocalizations::enterJapaneseBankDetails)},
        {QStringLiteral("INR"), fixed(&AppLocalizations::enterIfscCodeAndAccount)},
        {QStringLiteral("IDR"), fixed(&AppLocalizations::enterBankCodeIdr)},
        {QStringLiteral("MYR"), fixed(&AppLocalizations::enterSwiftCodeAndAccount)},
        {QStringLiteral("THB"), fixed(&AppLocalizations::enterBankCodeThb)},
        {QStringLiteral("VND"), fixed(&AppLocalizations::enterBankBranchCodeVnd)},
        {QStringLiteral("PHP"), fixed(&AppLocalizations::enterBankCodePhp)},
        {QStringLiteral("TRY"), fixed(&AppLocalizations::enterTurkishIban)},
        {QStringLiteral("PKR"), fixed(&AppLocalizations::enterPakistaniIban)},
        {QStringLiteral("SGD"), fixed(&AppLocalizations::enterBankCodeSgd)},
        {QStringLiteral("AED"), fixed(&AppLocalizations::enterUaeIban)},
        {QStringLiteral("MXN"), fixed(&AppLocalizations::enterClabeMxn)},
        {QStringLiteral("CAD"), fixed(&AppLocalizations::enterCanadianBankDetails)},
        {QStringLiteral("NZD"), fixed(&AppLocalizations::enterNewZealandAccount)},
        {QStringLiteral("BDT"), fixed(&AppLocalizations::enterBankBranchCodeBdt)},
    };
    return table;
}

} // namespace

// Created on first use and kept until the program ends, so the returned reference can be held.
// Besides the fixed texts, the dialog falls back to this set when its view offers no messages.
const AppLocalizations& englishMessages()
{
    static const std::unique_ptr<AppLocalizations> messages = AppLocalizations::forLocale(localeFromCode("en"));
    return *messages;
}

// The table is never changed after it is built, so references to it and pointers to its rows stay
// valid for the life of the program.
const std::vector<WithdrawalCurrency>& withdrawalCurrencies()
{
    static const std::vector<WithdrawalCurrency> table = buildTable();
    return table;
}

// Compares exactly, so "aud" finds nothing; callers convert to upper case first. The result points
// into the shared table and must not be deleted.
const WithdrawalCurrency* findWithdrawalCurrency(const QString& code)
{
    for (const WithdrawalCurrency& row : withdrawalCurrencies())
        if (row.code == code)
            return &row;
    return nullptr;
}

QString WithdrawalCurrency::instructions(const AppLocalizations& messages) const
{
    return withdrawalInstructions(code, messages);
}

QString withdrawalInstructions(const QString& code, const AppLocalizations& messages)
{
    // Does not go through lookup: an unknown code gives an empty text here, since a bare "XYZ"
    // would be no use as an instruction. Both calls return the same static map, which makes
    // comparing the iterators valid.
    const auto found = instructionTexts().find(code);
    return found == instructionTexts().end() ? QString() : found->second(messages);
}

QString bankFieldLabel(const QString& key, const AppLocalizations& messages)
{
    return lookup(bankLabels(), key, messages);
}

QString bankFieldHint(const QString& key, const AppLocalizations& messages)
{
    return lookup(bankHints(), key, messages);
}

QString postalFieldLabel(const QString& key, const AppLocalizations& messages)
{
    // An empty key means the currency has no postal field. It gives an empty text, as the dialog
    // fills its postal label for every currency.
    if (key.isEmpty())
        return QString();
    if (key == QLatin1String("postalCode"))
        return messages.postalCode();
    if (key == QLatin1String("stateProvince"))
        return messages.state();
    return key;
}

QString postalFieldHint(const QString& key, const AppLocalizations& messages)
{
    // Takes the hint key, not the field key: "enterPostalCode" belongs to "postalCode" and
    // "stateHint" to "stateProvince".
    if (key.isEmpty())
        return QString();
    if (key == QLatin1String("enterPostalCode"))
        return messages.enterPostalCode();
    if (key == QLatin1String("stateHint"))
        return messages.egState();
    return key;
}

// None in gives none out, so a caller can tell a missing second postal field from one with an
// empty label. Only AUD has such a field in the table; another key would be shown as itself.
std::optional<QString> postalField2Label(const std::optional<QString>& key, const AppLocalizations& messages)
{
    if (!key)
        return std::nullopt;
    return *key == QLatin1String("postcode") ? messages.postcode() : *key;
}

std::optional<QString> postalField2Hint(const std::optional<QString>& key, const AppLocalizations& messages)
{
    if (!key)
        return std::nullopt;
    // The hint key carries the suffix "Hint"; passing the plain "postcode" would show that word
    // instead of the example.
    return *key == QLatin1String("postcodeHint") ? messages.egPostcode() : *key;
}

} // namespace quorval
