/*
 * Holds the state and rules of the withdrawal form, while a view displays it. The payout rules
 * decide which currencies are supported, the fee and the rate; the selected row then decides which
 * fields are checked, labelled and sent. Typed values pass through validateAll and, once no
 * message remains, are trimmed and joined by composedTexts for the submit callback. Selecting a
 * currency discards all values except the holder name, since the bank and postal fields mean
 * something different in each row. Texts are read through the view's localization scope, so they
 * must be announced again when the view changes.
 */
#include "withdrawal_dialog.h"

#include "wallet_transactions.h"

#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorval {

namespace {

using Json = WithdrawalDialog::Json;

// Used when the rules name no currencies at all.
const QStringList kDefaultSupported {QStringLiteral("HKD"), QStringLiteral("AUD"), QStringLiteral("CNY")};

// Treats a missing key, an explicit null and rules that are not an object alike, so callers need a
// single null test before checking the type. The pointer leads into `rules` and is valid only as
// long as that value is unchanged.
const Json* payoutValue(const Json& rules, const char* key)
{
    if (!rules.is_object())
        return nullptr;
    const auto found = rules.find(key);
    return found == rules.end() || found->is_null() ? nullptr : &*found;
}

// A string is read directly because dump() would keep its JSON quotes, and a quoted code would
// match no row. Other types become their JSON text, so 36 turns into "36" and simply matches
// nothing.
QString entryText(const Json& entry)
{
    return entry.is_string() ? QString::fromStdString(entry.get<std::string>()) : QString::fromStdString(entry.dump());
}

// A required field: missing after trimming gives `missing`, more than
// `limit` characters (when there is one) gives `tooLong`.
std::optional<QString> check(const QString& text, const QString& missing, int limit, const QString& tooLong)
{
    const int length = trimmedLength(text);
    if (length == 0)
        return missing;
    if (limit > 0 && length > limit)
        return tooLong;
    return std::nullopt;
}

// Works on whole cents to avoid floating point. The remainder is padded to two digits: 1205 gives
// "12.05" and 5 gives "0.05". The sign is added separately, as -5 / 100 is 0 and would lose it.
QString centsText(std::int64_t cents)
{
    const std::int64_t magnitude = std::llabs(cents);
    return (cents < 0 ? QStringLiteral("-") : QString())
        + QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Counts Unicode code points, not UTF-16 units, so a rare Chinese character stored as a surrogate
// pair counts as one towards the length limits.
int trimmedLength(const QString& text)
{
    return int(text.trimmed().toUcs4().size());
}

WithdrawalDialog::WithdrawalDialog(std::int64_t amount, Json payoutRules, Submit onSubmit, QObject* parent)
    : QObject(parent)
    , amount_(amount)
    , payoutRules_(std::move(payoutRules))
    , onSubmit_(std::move(onSubmit))
{
    initCurrencies();
}

WithdrawalDialog::~WithdrawalDialog() = default;

// Works in three steps that depend on each other: collect the supported codes, put the rows in
// display order, then choose the initial selection. The index is chosen last because sorting and
// moving rows would make it point at another currency.
void WithdrawalDialog::initCurrencies()
{
    supported_.clear();
    if (const Json* listed = payoutValue(payoutRules_, "supported_currencies"); listed && listed->is_array())
        for (const Json& entry : *listed)
            supported_.insert(entryText(entry).toUpper());
    // Also reached when the list is missing, is not an array or is empty. A list with only unknown
    // codes is not empty, so it does not bring the defaults back.
    if (supported_.isEmpty())
        for (const QString& code : kDefaultSupported)
            supported_.insert(code);

    // A copy, because the shared table must keep its own order.
    currencies_ = withdrawalCurrencies();
    std::sort(currencies_.begin(), currencies_.end(),
        [](const WithdrawalCurrency& a, const WithdrawalCurrency& b) { return a.code < b.code; });
    // Alipay sits after the dollar rather than among the C codes.
    const auto cny = std::find_if(currencies_.begin(), currencies_.end(),
        [](const WithdrawalCurrency& row) { return row.code == QLatin1String("CNY"); });
    if (cny != currencies_.end()) {
        // Copied before the erase, which invalidates the iterator. USD is searched for only
        // afterwards, since its position shifts by one. The list then ends USD, CNY, VND.
        WithdrawalCurrency row = *cny;
        currencies_.erase(cny);
        const auto usd = std::find_if(currencies_.begin(), currencies_.end(),
            [](const WithdrawalCurrency& entry) { return entry.code == QLatin1String("USD"); });
        currencies_.insert(usd == currencies_.end() ? usd : usd + 1, row);
    }

    selectedIndex_ = 0;
    const auto indexOf = [this](const QString& code) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < currencies_.size(); ++i)
            if (currencies_[i].code == code)
                return i;
        return std::nullopt;
    };
    // AUD is preferred whenever it is supported. Otherwise the first supported row in display
    // order wins: with HKD and CNY that is HKD, as CNY has moved behind USD. With no supported row
    // the index stays 0.
    if (supported_.contains(QStringLiteral("AUD"))) {
        selectedIndex_ = indexOf(QStringLiteral("AUD")).value_or(0);
        return;
    }
    for (std::size_t i = 0; i < currencies_.size(); ++i)
        if (supported_.contains(currencies_[i].code)) {
            selectedIndex_ = i;
            return;
        }
}

void WithdrawalDialog::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
    // The view determines the localization scope, so every text may differ once it is set.
    Q_EMIT textsChanged();
}

// Looked up on each call rather than stored, so a change of language is picked up. Without a view,
// a scope or loaded messages it falls back to English and always returns a usable set.
const AppLocalizations& WithdrawalDialog::texts() const
{
    LocalizationScope* scope = view_ ? LocalizationScope::nearest(view_) : nullptr;
    return scope && scope->messages() ? *scope->messages() : englishMessages();
}

// An amount in cents. A missing or non-numeric value, including a number written as text, means no
// fee; a fractional one is rounded, so 150.5 becomes 151.
std::int64_t WithdrawalDialog::withdrawalFee() const
{
    const Json* fee = payoutValue(payoutRules_, "withdrawal_fee_config");
    if (!fee || !fee->is_number())
        return 0;
    if (fee->is_number_integer())
        return fee->get<std::int64_t>();
    const double value = fee->get<double>();
    return std::isfinite(value) ? std::llround(value) : 0;
}

// The factor applied to the amount left after the fee: 0.97 keeps 97 percent. Anything missing or
// unusable gives 1.0, meaning no deduction.
double WithdrawalDialog::rateFor(const QString& code) const
{
    const Json* table = payoutValue(payoutRules_, "rate_fee_config");
    if (!table || !table->is_object())
        return 1.0;
    const auto found = table->find(code.toStdString());
    if (found == table->end() || !found->is_number())
        return 1.0;
    const double rate = found->get<double>();
    return std::isfinite(rate) ? rate : 1.0;
}

std::int64_t WithdrawalDialog::feePercent() const
{
    // An integer: a rate of 1.0 (or a hair above) reads 0%, never -0%.
    return std::llround((1.0 - rateFor(selectedCode())) * 100.0);
}

// The fixed fee comes off first and the rate applies to the rest. For 10000 cents, a fee of 100
// and a rate of 0.97 this is 9900 * 0.97 = 9603; the reverse order would give 9600. The result
// never goes below 0.
std::int64_t WithdrawalDialog::netPayoutCents() const
{
    const std::int64_t left = amount_ - withdrawalFee();
    if (left <= 0)
        return 0;
    return std::max<std::int64_t>(0, std::llround(double(left) * rateFor(selectedCode())));
}

QString WithdrawalDialog::amountText() const
{
    return formatAud(static_cast<double>(amount_));
}

QString WithdrawalDialog::feeText() const
{
    return QStringLiteral("- ") + formatAud(static_cast<double>(withdrawalFee()));
}

QString WithdrawalDialog::feePercentText() const
{
    return QString::number(feePercent()) + QLatin1Char('%');
}

QString WithdrawalDialog::netPayoutText() const
{
    return QStringLiteral("≈ ") + centsText(netPayoutCents()) + QStringLiteral(" AUD");
}

// Unsupported currencies stay in the list with their flag set to false, so the view can show them
// differently instead of losing them.
QVariantList WithdrawalDialog::currencyList() const
{
    QVariantList out;
    for (const WithdrawalCurrency& row : currencies_)
        out.append(QVariantMap {{QStringLiteral("code"), row.code}, {QStringLiteral("name"), row.name},
            {QStringLiteral("supported"), supported_.contains(row.code)}});
    return out;
}

// Gathers all field texts for the selected row. The postal entries are present for every currency
// and empty where there is no such field, while the bank2 and bank3 entries exist only when the
// row has those fields.
QVariantMap WithdrawalDialog::labels() const
{
    const AppLocalizations& m = texts();
    const WithdrawalCurrency& row = selected();
    const bool cny = row.code == QLatin1String("CNY");
    QVariantMap out {
        {QStringLiteral("holderName"), m.accountHolderName()},
        {QStringLiteral("holderNameHint"), cny ? m.enterNamePinyin() : m.enterAccountHolderName()},
        {QStringLiteral("bank1"), bankFieldLabel(row.bankField1, m)},
        {QStringLiteral("bank1Hint"), bankFieldHint(row.bankHint1, m)},
        {QStringLiteral("address"), m.streetAddress()},
        {QStringLiteral("addressHint"), m.enterStreetAddress()},
        {QStringLiteral("city"), m.city()},
        {QStringLiteral("cityHint"), m.enterCity()},
        {QStringLiteral("postal"), postalFieldLabel(row.postalField, m)},
        {QStringLiteral("postalHint"), postalFieldHint(row.postalHint, m)},
        {QStringLiteral("postal2"), postalField2Label(row.postalField2, m).value_or(QString())},
        {QStringLiteral("postal2Hint"), postalField2Hint(row.postalHint2, m).value_or(QString())},
    };
    if (row.bankField2) {
        out.insert(QStringLiteral("bank2"), bankFieldLabel(*row.bankField2, m));
        out.insert(QStringLiteral("bank2Hint"), bankFieldHint(row.bankHint2.value_or(QString()), m));
    }
    if (row.bankField3) {
        out.insert(QStringLiteral("bank3"), bankFieldLabel(*row.bankField3, m));
        out.insert(QStringLiteral("bank3Hint"), bankFieldHint(row.bankHint3.value_or(QString()), m));
    }
    return out;
}

QString WithdrawalDialog::instructions() const
{
    return selected().instructions(texts());
}

std::optional<QString> WithdrawalDialog::validateHolderName(const QString& text) const
{
    const AppLocalizations& m = texts();
    // The hint doubles as the message for an empty name, so CNY asks for the pinyin form in both
    // places.
    const QString hint = selectedCode() == QLatin1String("CNY") ? m.enterNamePinyin() : m.enterAccountHolderName();
    return check(text, hint, kNameMax, m.nameTooLong());
}

std::optional<QString> WithdrawalDialog::validateSingleBankField(const QString& text) const
{
    return check(text, texts().enterAccountNumber(), kSingleBankFieldMax, texts().accountNumberTooLong());
}

std::optional<QString> WithdrawalDialog::validateRequired(const QString& text) const
{
    // A limit of 0 switches the length check off, which is why the text for a value that is too
    // long can be empty.
    return check(text, texts().required(), 0, QString());
}

std::optional<QString> WithdrawalDialog::validateAddress(const QString& text) const
{
    if (!requiresAddress())
        return std::nullopt;
    return check(text, texts().enterStreetAddress(), kAddressMax, texts().addressTooLong());
}

std::optional<QString> WithdrawalDialog::validateCity(const QString& text) const
{
    if (!requiresCity())
        return std::nullopt;
    return check(text, texts().enterCity(), kCityMax, texts().cityNameTooLong());
}

std::optional<QString> WithdrawalDialog::validatePostal(const QString& text) const
{
    return check(text, texts().enterPostalCode(), kPostalMax, texts().postalCodeTooLong());
}

// Returns only the failing fields, keyed by field name, so an empty map means the form may be
// sent. Fields the currency does not ask for are skipped, and leftover text in them cannot block a
// submit.
QVariantMap WithdrawalDialog::validateAll() const
{
    QVariantMap out;
    const auto note = [&out](const char* field, const std::optional<QString>& message) {
        if (message)
            out.insert(QString::fromLatin1(field), *message);
    };
    note("holderName", validateHolderName(holderName_));
    const int fields = bankFieldCount();
    // A lone bank field has its own message and a length limit; with two or three fields each one
    // only has to be filled.
    if (fields == 1) {
        note("bank1", validateSingleBankField(bank1_));
    } else {
        note("bank1", validateRequired(bank1_));
        note("bank2", validateRequired(bank2_));
        if (fields == 3)
            note("bank3", validateRequired(bank3_));
    }
    if (requiresAddress())
        note("address", validateAddress(address_));
    if (requiresCity()) {
        note("city", validateCity(city_));
        // With a split postal part, both halves are only required and the postal length limit does
        // not apply.
        if (hasSecondPostalField()) {
            note("postal", validateRequired(postal_));
            note("postal2", validateRequired(postal2_));
        } else {
            note("postal", validatePostal(postal_));
        }
    }
    return out;
}

// Tests only that the needed fields are filled, not their lengths. A form can therefore be
// complete here and still get a message from validateAll for a value that is too long.
bool WithdrawalDialog::isComplete() const
{
    const WithdrawalCurrency& row = selected();
    const auto filled = [](const QString& text) { return trimmedLength(text) > 0; };
    return filled(holderName_) && filled(bank1_) && (!row.bankField2 || filled(bank2_))
        && (!row.bankField3 || filled(bank3_)) && (!row.requiresAddress || filled(address_))
        && (!row.requiresCity || filled(city_)) && (row.postalField.isEmpty() || filled(postal_))
        && (!row.postalField2 || filled(postal2_));
}

// Joins the bank fields with spaces in form order: for CAD, "001", "12345" and "1234567" become
// "001 12345 1234567". A split postal part is joined the same way, as in "NSW 2000". Parts the
// currency does not require are sent empty.
WithdrawalTexts WithdrawalDialog::composedTexts() const
{
    const WithdrawalCurrency& row = selected();
    QStringList account {bank1_.trimmed()};
    if (row.bankField2)
        account.append(bank2_.trimmed());
    if (row.bankField3)
        account.append(bank3_.trimmed());
    const QString post
        = row.postalField2 ? postal_.trimmed() + QLatin1Char(' ') + postal2_.trimmed() : postal_.trimmed();
    return WithdrawalTexts {
        .name = holderName_.trimmed(),
        .account = account.join(QLatin1Char(' ')),
        .address = row.requiresAddress ? address_.trimmed() : QString(),
        .city = row.requiresCity ? city_.trimmed() : QString(),
        .post = row.requiresCity ? post : QString(),
        .targetCurrency = row.code,
    };
}

// `field` refers to one of the dialog's own members. Returning early on equal text avoids needless
// signals and stops a two-way binding from echoing back and forth. Existing errors are left in
// place.
void WithdrawalDialog::setField(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT fieldsChanged();
}

// Signals even when the map is unchanged, because submit also relies on this signal to announce
// summaryError_.
void WithdrawalDialog::setErrors(QVariantMap errors)
{
    errors_ = std::move(errors);
    Q_EMIT errorsChanged();
}

void WithdrawalDialog::setHeldBusy(bool busy)
{
    if (heldBusy_ == busy)
        return;
    heldBusy_ = busy;
    Q_EMIT busyChanged();
}

// The negated comparison also rejects NaN. Differences of up to 1 are ignored, so small layout
// shifts do not set off another round of measuring.
void WithdrawalDialog::measureMenuSpace(double space)
{
    if (!(space > kMenuMinSpace) || std::abs(space - menuMaxHeight_) <= 1)
        return;
    menuMaxHeight_ = space;
    Q_EMIT menuMaxHeightChanged();
}

// An unknown code changes nothing. Choosing the current currency again still clears the form.
void WithdrawalDialog::selectCurrency(const QString& code)
{
    for (std::size_t i = 0; i < currencies_.size(); ++i) {
        if (currencies_[i].code != code)
            continue;
        // All state is updated before the first signal, so a handler never sees the new currency
        // with old values or errors. The holder name is kept, as it does not depend on the
        // currency.
        selectedIndex_ = i;
        for (QString* field : {&bank1_, &bank2_, &bank3_, &address_, &city_, &postal_, &postal2_})
            field->clear();
        errors_.clear();
        summaryError_.clear();
        Q_EMIT currencyChanged();
        Q_EMIT textsChanged();
        Q_EMIT fieldsChanged();
        Q_EMIT errorsChanged();
        Q_EMIT fieldsCleared();
        return;
    }
}

// For callers that cannot await. A QCoro task starts at once and keeps running after its handle is
// dropped, so the submit is not cancelled here.
void WithdrawalDialog::tapSubmit()
{
    auto task = submit();
    Q_UNUSED(task);
}

QCoro::Task<> WithdrawalDialog::submit()
{
    // Stops a second tap while a submit is running, so one form is not sent twice.
    if (busy() || !isSupported())
        co_return;
    QVariantMap messages = validateAll();
    // A fee that takes the whole amount would pay out nothing.
    summaryError_ = feeTakesAll() ? texts().insufficientBalance() : QString();
    // summaryError_ is set before this call so that its one signal covers both the field messages
    // and the summary.
    setErrors(messages);
    if (!messages.isEmpty() || !summaryError_.isEmpty())
        co_return;
    // Taken before the wait, so later edits to the fields do not alter what is sent.
    const WithdrawalTexts sent = composedTexts();
    submitting_ = true;
    Q_EMIT busyChanged();
    // The dialog may be destroyed while the callback is awaited. The guarded pointer then reads
    // null and settle leaves the dead object alone.
    QPointer<WithdrawalDialog> self(this);
    const auto settle = [self] {
        if (!self)
            return;
        self->submitting_ = false;
        Q_EMIT self->busyChanged();
    };
    try {
        if (onSubmit_) {
            auto call = onSubmit_(sent);
            co_await std::move(call);
        }
    } catch (...) {
        // The busy state is also cleared on failure, otherwise the form would stay locked. The
        // exception goes on to whoever awaits this task.
        settle();
        throw;
    }
    settle();
}

} // namespace quorval
