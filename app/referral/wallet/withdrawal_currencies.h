#pragma once

// The target currencies of a withdrawal and the bank fields each one asks
// for. Which of them the backend pays out is decided by the payout rules;
// this table only describes the form.

#include <QString>

#include <optional>
#include <vector>

namespace quorval {

class AppLocalizations;

struct WithdrawalCurrency {
    // ISO 4217, upper case; also the target currency sent.
    QString code;
    // English, in every language.
    QString name;
    bool requiresAddress = true;
    // The city and the postal fields.
    bool requiresCity = true;
    QString bankField1;
    QString bankHint1;
    std::optional<QString> bankField2;
    std::optional<QString> bankHint2;
    // Only together with a second field.
    std::optional<QString> bankField3;
    std::optional<QString> bankHint3;
    // Empty when the currency has no postal field.
    QString postalField;
    QString postalHint;
    std::optional<QString> postalField2;
    std::optional<QString> postalHint2;

    int bankFieldCount() const { return bankField3 ? 3 : bankField2 ? 2 : 1; }
    // The currency's instruction text; empty for a code outside the table.
    QString instructions(const AppLocalizations& messages) const;
};

// The 21 currencies in table order (HKD, AUD, CNY, EUR, ...).
const std::vector<WithdrawalCurrency>& withdrawalCurrencies();
// The row of a code, or none.
const WithdrawalCurrency* findWithdrawalCurrency(const QString& code);

// Field keys to the texts shown; a key no lookup knows is shown as itself.
// Texts marked fixed read the same in every language and are taken from
// the English set.
QString bankFieldLabel(const QString& key, const AppLocalizations& messages);
QString bankFieldHint(const QString& key, const AppLocalizations& messages);
QString postalFieldLabel(const QString& key, const AppLocalizations& messages);
QString postalFieldHint(const QString& key, const AppLocalizations& messages);
std::optional<QString> postalField2Label(const std::optional<QString>& key, const AppLocalizations& messages);
std::optional<QString> postalField2Hint(const std::optional<QString>& key, const AppLocalizations& messages);
// The instruction of a currency code; empty for a code outside the table.
QString withdrawalInstructions(const QString& code, const AppLocalizations& messages);

// The English message set, for the fixed texts.
const AppLocalizations& englishMessages();

} // namespace quorval
