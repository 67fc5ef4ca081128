#pragma once

#include "withdrawal_currencies.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorval {

class AppLocalizations;

// The six texts a withdrawal hands on, trimmed; a field the currency does
// not use is an empty text.
struct WithdrawalTexts {
    QString name;
    QString account;
    QString address;
    QString city;
    QString post;
    QString targetCurrency;

    bool operator==(const WithdrawalTexts&) const = default;
};

// The withdrawal form's state: the target currency with its bank fields,
// the fee summary, the field checks and the submission. It never talks to
// the backend: the caller's callback sends the six texts and reports the
// outcome, and closes the form after a success.
class WithdrawalDialog : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WithdrawalDialogState)
    QML_UNCREATABLE("Made by the wallet page")
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString amountText READ amountText NOTIFY textsChanged)
    Q_PROPERTY(QVariantList currencies READ currencyList CONSTANT)
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY currencyChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY currencyChanged)
    Q_PROPERTY(bool isSupported READ isSupported NOTIFY currencyChanged)
    Q_PROPERTY(int bankFieldCount READ bankFieldCount NOTIFY currencyChanged)
    Q_PROPERTY(bool requiresAddress READ requiresAddress NOTIFY currencyChanged)
    Q_PROPERTY(bool requiresCity READ requiresCity NOTIFY currencyChanged)
    Q_PROPERTY(bool hasSecondPostalField READ hasSecondPostalField NOTIFY currencyChanged)
    // Labels and hints of the shown fields, in the active language.
    Q_PROPERTY(QVariantMap labels READ labels NOTIFY textsChanged)
    Q_PROPERTY(QString instructions READ instructions NOTIFY textsChanged)
    Q_PROPERTY(QString feeText READ feeText NOTIFY textsChanged)
    Q_PROPERTY(QString feePercentText READ feePercentText NOTIFY textsChanged)
    Q_PROPERTY(QString netPayoutText READ netPayoutText NOTIFY textsChanged)
    Q_PROPERTY(bool feeTakesAll READ feeTakesAll NOTIFY textsChanged)
    Q_PROPERTY(QString summaryError READ summaryError NOTIFY errorsChanged)
    Q_PROPERTY(QString holderName READ holderName WRITE setHolderName NOTIFY fieldsChanged)
    Q_PROPERTY(QString bank1 READ bank1 WRITE setBank1 NOTIFY fieldsChanged)
    Q_PROPERTY(QString bank2 READ bank2 WRITE setBank2 NOTIFY fieldsChanged)
    Q_PROPERTY(QString bank3 READ bank3 WRITE setBank3 NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString city READ city WRITE setCity NOTIFY fieldsChanged)
    Q_PROPERTY(QString postal READ postal WRITE setPostal NOTIFY fieldsChanged)
    Q_PROPERTY(QString postal2 READ postal2 WRITE setPostal2 NOTIFY fieldsChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY fieldsChanged)
    // The message under each shown field after a refused submission, by
    // field name ("holderName", "bank1", ...).
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY busyChanged)
    // The submit button's spinner: this form's own submission, or a
    // withdrawal of the page that has not answered yet.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The currency menu's height limit: the room last measured under the
    // picker, 0 until a measurement counted.
    Q_PROPERTY(double menuMaxHeight READ menuMaxHeight NOTIFY menuMaxHeightChanged)

public:
    using Json = nlohmann::ordered_json;
    using Submit = std::function<QCoro::Task<>(WithdrawalTexts)>;

    static constexpr int kNameMax = 100;
    static constexpr int kSingleBankFieldMax = 100;
    static constexpr int kAddressMax = 200;
    static constexpr int kCityMax = 100;
    static constexpr int kPostalMax = 20;
    // Less room than this under the picker keeps the last limit.
    static constexpr double kMenuMinSpace = 80;

    WithdrawalDialog(std::int64_t amount, Json payoutRules, Submit onSubmit, QObject* parent = nullptr);
    ~WithdrawalDialog() override;

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    // The message set; the view's scope, else English.
    const AppLocalizations& texts() const;

    std::int64_t amount() const { return amount_; }
    const std::vector<WithdrawalCurrency>& currencies() const { return currencies_; }
    const QSet<QString>& supportedCodes() const { return supported_; }
    const WithdrawalCurrency& selected() const { return currencies_[selectedIndex_]; }
    QString selectedCode() const { return selected().code; }
    QString selectedName() const { return selected().name; }
    bool isSupported() const { return supported_.contains(selected().code); }
    int bankFieldCount() const { return selected().bankFieldCount(); }
    bool requiresAddress() const { return selected().requiresAddress; }
    bool requiresCity() const { return selected().requiresCity; }
    bool hasSecondPostalField() const { return selected().postalField2.has_value(); }

    // The fee summary, from integer cents. A value of the wrong kind in the
    // payout rules counts as missing.
    std::int64_t withdrawalFee() const;
    double rateFor(const QString& code) const;
    // Whole percent; a zero fee never reads as "-0".
    std::int64_t feePercent() const;
    // Cents after the fee and the rate, rounded once; never below zero.
    std::int64_t netPayoutCents() const;
    // The fee leaves nothing to pay out: such a form is not submitted.
    bool feeTakesAll() const { return amount_ - withdrawalFee() <= 0; }
    QString amountText() const;
    QString feeText() const;
    QString feePercentText() const;
    QString netPayoutText() const;
    QString summaryError() const { return summaryError_; }

    QVariantList currencyList() const;
    QVariantMap labels() const;
    QString instructions() const;

    // The field checks: none when the text passes, else the message.
    std::optional<QString> validateHolderName(const QString& text) const;
    std::optional<QString> validateSingleBankField(const QString& text) const;
    std::optional<QString> validateRequired(const QString& text) const;
    std::optional<QString> validateAddress(const QString& text) const;
    std::optional<QString> validateCity(const QString& text) const;
    std::optional<QString> validatePostal(const QString& text) const;
    // Every shown field's message; empty when all pass.
    QVariantMap validateAll() const;
    bool isComplete() const;
    // The texts the callback would receive now.
    WithdrawalTexts composedTexts() const;

    QString holderName() const { return holderName_; }
    void setHolderName(const QString& text) { setField(holderName_, text); }
    QString bank1() const { return bank1_; }
    void setBank1(const QString& text) { setField(bank1_, text); }
    QString bank2() const { return bank2_; }
    void setBank2(const QString& text) { setField(bank2_, text); }
    QString bank3() const { return bank3_; }
    void setBank3(const QString& text) { setField(bank3_, text); }
    QString address() const { return address_; }
    void setAddress(const QString& text) { setField(address_, text); }
    QString city() const { return city_; }
    void setCity(const QString& text) { setField(city_, text); }
    QString postal() const { return postal_; }
    void setPostal(const QString& text) { setField(postal_, text); }
    QString postal2() const { return postal2_; }
    void setPostal2(const QString& text) { setField(postal2_, text); }
    QVariantMap errors() const { return errors_; }

    bool submitting() const { return submitting_; }
    bool busy() const { return submitting_ || heldBusy_; }
    // Set by the page while a withdrawal it sent has not answered.
    void setHeldBusy(bool busy);
    void setOnSubmit(Submit onSubmit) { onSubmit_ = std::move(onSubmit); }

    double menuMaxHeight() const { return menuMaxHeight_; }
    // The room under the picker down to the window's bottom edge, as the
    // view measured it: taken when above 80 and more than 1 away from the
    // stored limit.
    Q_INVOKABLE void measureMenuSpace(double space);

    // Selects the code's row; every field but the holder name empties.
    Q_INVOKABLE void selectCurrency(const QString& code);
    // The submit button: checks, then hands the texts to the callback and
    // waits for it. Does nothing while busy.
    Q_INVOKABLE void tapSubmit();
    QCoro::Task<> submit();
    // The view re-reads its texts (a language change).
    Q_INVOKABLE void retranslate() { Q_EMIT textsChanged(); }

Q_SIGNALS:
    void viewChanged();
    void currencyChanged();
    void textsChanged();
    void fieldsChanged();
    void errorsChanged();
    void busyChanged();
    void menuMaxHeightChanged();
    // The view empties every field but the holder name.
    void fieldsCleared();

private:
    void initCurrencies();
    void setField(QString& field, const QString& text);
    void setErrors(QVariantMap errors);

    std::int64_t amount_;
    Json payoutRules_;
    Submit onSubmit_;
    QPointer<QQuickItem> view_;
    std::vector<WithdrawalCurrency> currencies_;
    QSet<QString> supported_;
    std::size_t selectedIndex_ = 0;
    QString holderName_, bank1_, bank2_, bank3_, address_, city_, postal_, postal2_;
    QVariantMap errors_;
    QString summaryError_;
    bool submitting_ = false;
    bool heldBusy_ = false;
    double menuMaxHeight_ = 0;
};

// Characters as people count them (not UTF-16 units), after trimming.
int trimmedLength(const QString& text);

} // namespace quorval
