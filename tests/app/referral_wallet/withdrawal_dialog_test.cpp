// The withdrawal form's state: the currencies it offers and picks first,
// the fee summary in cents, the field checks, the texts handed on for each
// layout, the clearing on a currency change, the currency menu's height
// limit and the one submission at a time.

#include "wallet_test_support.h"

#include "referral/wallet/withdrawal_dialog.h"

#include "support/test_support.h"

#include <QSignalSpy>

#include <QCoro/QCoroSignal>

using namespace wallet_testing;
using quorval::WithdrawalDialog;
using quorval::WithdrawalTexts;

namespace {

using Rules = WithdrawalDialog::Json;

// The callback may be left out by tests that only read the form's state; those that call submit()
// pass one, so they can count what reaches it.
std::unique_ptr<WithdrawalDialog> formWith(std::int64_t amount, Rules rules, WithdrawalDialog::Submit submit = {})
{
    return std::make_unique<WithdrawalDialog>(amount, std::move(rules), std::move(submit));
}

// Fills every field the selected currency shows.
void fillAll(WithdrawalDialog& form)
{
    // All eight texts are set whatever the currency, so under AUD, with its two bank fields, bank3
    // holds a text that is not shown. Call this after selectCurrency(), because a change of
    // currency empties everything but the holder name.
    form.setHolderName(QStringLiteral("Ann Lee"));
    form.setBank1(QStringLiteral("111"));
    form.setBank2(QStringLiteral("222"));
    form.setBank3(QStringLiteral("333"));
    form.setAddress(QStringLiteral("1 George St"));
    form.setCity(QStringLiteral("Sydney"));
    form.setPostal(QStringLiteral("NSW"));
    form.setPostal2(QStringLiteral("2000"));
}

// A callback the test ends by hand.
struct HeldSubmit : QObject {
    Q_OBJECT
public:
    // One entry for each time the form reached its callback, added before any waiting, so a test
    // can count calls while one is still held.
    std::vector<WithdrawalTexts> calls;
    // Set it before submit() to let the callback end at once. Left false, the callback stays
    // suspended until the test emits release().
    bool released = false;
    // The returned callback keeps a pointer to this object, so the object must outlive the form.
    // The tests declare it before the form, which destroys it after the form.
    WithdrawalDialog::Submit callback()
    {
        return [this](WithdrawalTexts texts) -> QCoro::Task<> {
            calls.push_back(texts);
            if (!released) {
                // The wait starts here, and a signal is not remembered: a release() emitted before
                // the callback gets this far would not end it.
                auto done = qCoro(this, &HeldSubmit::release);
                co_await std::move(done);
            }
        };
    }
Q_SIGNALS:
    // Emitted by the test itself. A QObject with signals declared in a .cpp needs the .moc include
    // at the end of the file.
    void release();
};

} // namespace

TEST(WithdrawalDialogTest, TheSupportedSetAndTheFirstPick)
{
    // A missing, empty or non-array list falls back to AUD, CNY and HKD. The expected picks fit
    // one rule: the first supported row in the offered order, or the first row of all when none is
    // supported. So {"USD", "EUR"} picks EUR, which is offered before USD, and {"XAU", "BTC"}
    // picks AED. Codes are put in upper case, and those outside the table stay in the supported
    // set.
    struct Case {
        const char* name;
        Rules rules;
        const char* first;
        const char* supported;
    } cases[] = {
        {"no list", Rules::object(), "AUD", "AUD,CNY,HKD"},
        {"an empty list", {{"supported_currencies", Rules::array()}}, "AUD", "AUD,CNY,HKD"},
        {"not a list", {{"supported_currencies", "EUR"}}, "AUD", "AUD,CNY,HKD"},
        {"lower case", {{"supported_currencies", {"aud", "cny"}}}, "AUD", "AUD,CNY"},
        {"CNY only", {{"supported_currencies", {"CNY"}}}, "CNY", "CNY"},
        {"EUR and USD", {{"supported_currencies", {"USD", "EUR"}}}, "EUR", "EUR,USD"},
        {"codes outside the table", {{"supported_currencies", {"XAU", "BTC"}}}, "AED", "BTC,XAU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = formWith(50000, c.rules);
        EXPECT_EQ(form->selectedCode(), QString::fromLatin1(c.first));
        QStringList supported(form->supportedCodes().begin(), form->supportedCodes().end());
        // Sorted, so that the check does not depend on the order in which the set hands out its
        // codes.
        supported.sort();
        EXPECT_EQ(supported.join(QLatin1Char(',')), QString::fromLatin1(c.supported));
        QStringList order;
        for (const auto& row : form->currencies())
            order.append(row.code);
        // The offer does not depend on the rules: all 21 currencies appear in each case, supported
        // or not. The order runs alphabetically up to USD, followed by CNY and VND, and so differs
        // from the table's own.
        EXPECT_EQ(order.join(QLatin1Char(',')),
            QStringLiteral("AED,AUD,BDT,CAD,EUR,GBP,HKD,IDR,INR,JPY,MXN,MYR,NZD,PHP,PKR,SGD,THB,TRY,USD,CNY,VND"));
    }
    // The fallback pick AED is not in the set {"XAU"}, so a form can open on a currency it does
    // not support.
    EXPECT_FALSE(formWith(50000, {{"supported_currencies", {"XAU"}}})->isSupported());
}

TEST(WithdrawalDialogTest, TheSummaryInCents)
{
    // Amounts and fees are in cents, and the fee comes off before the rate applies. For the first
    // case 50000 - 200 = 49800, times 0.97 is 48306, shown as 483.06. The result is written in AUD
    // even when EUR is selected.
    struct Case {
        const char* name;
        std::int64_t amount;
        Rules rules;
        const char* code;
        // A fractional fee is rounded to whole cents, 199.6 to 200. The string "200" is not parsed
        // and counts as no fee.
        const char* fee;
        // What the rate leaves out, as a whole percentage: 0.97 gives 3%. A rate of 1.000001
        // leaves -0.0001%, which must read "0%" without a minus sign. A missing rate counts as
        // one.
        const char* percent;
        // Rounded a single time, at the end: 50001 × 0.5 = 25000.5 cents becomes 25001, shown as
        // 250.01. A negative remainder shows as 0.00, as with 100 - 200.
        const char* result;
        // True also when the fee equals the amount, since nothing is left to pay out.
        bool feeTakesAll;
    } cases[] = {
        {"EUR with its rate", 50000, {{"withdrawal_fee_config", 200}, {"rate_fee_config", {{"EUR", 0.97}}}}, "EUR",
            "- A$2.00", "3%", "≈ 483.06 AUD", false},
        {"no rate entry", 50000, {{"withdrawal_fee_config", 200}, {"rate_fee_config", {{"AUD", 0.9}}}}, "EUR",
            "- A$2.00", "0%", "≈ 498.00 AUD", false},
        {"no fee", 50000, {{"rate_fee_config", {{"EUR", 0.97}}}}, "EUR", "- A$0.00", "3%", "≈ 485.00 AUD", false},
        {"a rate of one never reads -0%", 50000, {{"rate_fee_config", {{"AUD", 1.0}}}}, "AUD", "- A$0.00", "0%",
            "≈ 500.00 AUD", false},
        {"a rate a hair above one", 50000, {{"rate_fee_config", {{"AUD", 1.000001}}}}, "AUD", "- A$0.00", "0%",
            "≈ 500.00 AUD", false},
        {"rounded once, half up", 50001, {{"rate_fee_config", {{"AUD", 0.5}}}}, "AUD", "- A$0.00", "50%",
            "≈ 250.01 AUD", false},
        {"fee above the amount", 100, {{"withdrawal_fee_config", 200}}, "AUD", "- A$2.00", "0%", "≈ 0.00 AUD", true},
        {"fee equal to the amount", 200, {{"withdrawal_fee_config", 200}}, "AUD", "- A$2.00", "0%", "≈ 0.00 AUD", true},
        {"values of the wrong kind count as missing", 50000,
            {{"withdrawal_fee_config", "200"}, {"rate_fee_config", {{"AUD", "0.5"}}}}, "AUD", "- A$0.00", "0%",
            "≈ 500.00 AUD", false},
        {"a rate table that is not a map", 50000, {{"rate_fee_config", {1, 2}}}, "AUD", "- A$0.00", "0%",
            "≈ 500.00 AUD", false},
        {"a fractional fee", 50000, {{"withdrawal_fee_config", 199.6}}, "AUD", "- A$2.00", "0%", "≈ 498.00 AUD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the case is const and both codes have to be added as supported.
        Rules rules = c.rules;
        rules["supported_currencies"] = {"AUD", "EUR"};
        const auto form = formWith(c.amount, rules);
        form->selectCurrency(QString::fromLatin1(c.code));
        EXPECT_EQ(form->feeText(), QString::fromUtf8(c.fee));
        EXPECT_EQ(form->feePercentText(), QString::fromUtf8(c.percent));
        EXPECT_EQ(form->netPayoutText(), QString::fromUtf8(c.result));
        EXPECT_EQ(form->feeTakesAll(), c.feeTakesAll);
    }
}

TEST(WithdrawalDialogTest, AFeeThatTakesTheWholeAmountIsNotSubmitted)
{
    HeldSubmit held;
    // Should the form call the callback by mistake, it ends at once and the test fails on `calls`
    // instead of waiting for a release.
    held.released = true;
    const auto form = formWith(100, {{"withdrawal_fee_config", 200}}, held.callback());
    // With every field filled, the fee is the only reason left to stop. It is reported through
    // summaryError(), apart from the errors kept by field.
    fillAll(*form);
    auto submit = form->submit();
    EXPECT_TRUE(testing_support::runTask(std::move(submit)));
    EXPECT_TRUE(held.calls.empty());
    EXPECT_EQ(form->summaryError(), QStringLiteral("Insufficient balance"));
    EXPECT_TRUE(form->errors().isEmpty());
}

TEST(WithdrawalDialogTest, ValidatorLimitsAndBlanks)
{
    const auto form = formWith(50000, Rules::object());
    // Each limit is tried at its last accepted length and one above it. nullopt means the text is
    // accepted.
    const auto chars = [](int n) { return QString(n, QLatin1Char('x')); };
    // 104 characters with the spaces, 100 without: it passes because the length is taken after
    // trimming.
    const QString padded = QStringLiteral("  ") + chars(100) + QStringLiteral("  ");
    EXPECT_EQ(form->validateHolderName(QStringLiteral("   ")), QStringLiteral("Enter account holder name"));
    EXPECT_EQ(form->validateHolderName(padded), std::nullopt);
    EXPECT_EQ(form->validateHolderName(chars(101)), QStringLiteral("Name is too long (max 100 characters)"));
    EXPECT_EQ(form->validateSingleBankField(chars(100)), std::nullopt);
    EXPECT_EQ(
        form->validateSingleBankField(chars(101)), QStringLiteral("Account number is too long (max 100 characters)"));
    EXPECT_EQ(form->validateSingleBankField(QStringLiteral(" ")), QStringLiteral("Enter account number"));
    // The plain required check sets no limit that 5000 characters would reach; it refuses blanks,
    // and a tab counts as one.
    EXPECT_EQ(form->validateRequired(chars(5000)), std::nullopt);
    EXPECT_EQ(form->validateRequired(QStringLiteral("\t")), QStringLiteral("Required"));
    EXPECT_EQ(form->validateAddress(chars(200)), std::nullopt);
    EXPECT_EQ(form->validateAddress(chars(201)), QStringLiteral("Address is too long (max 200 characters)"));
    EXPECT_EQ(form->validateAddress(QString()), QStringLiteral("Enter street address"));
    EXPECT_EQ(form->validateCity(chars(100)), std::nullopt);
    EXPECT_EQ(form->validateCity(chars(101)), QStringLiteral("City name is too long (max 100 characters)"));
    EXPECT_EQ(form->validateCity(QString()), QStringLiteral("Enter city"));
    EXPECT_EQ(form->validatePostal(chars(20)), std::nullopt);
    EXPECT_EQ(form->validatePostal(chars(21)), QStringLiteral("Postal code is too long (max 20 characters)"));
    EXPECT_EQ(form->validatePostal(QString()), QStringLiteral("Enter postal code"));
    // Characters, not UTF-16 units: 100 CJK characters outside the BMP pass.
    QString wide;
    for (int i = 0; i < 100; ++i)
        wide += QString::fromUtf8("𠀀");
    // The string holds 200 UTF-16 units, so a limit applied to QString::size() would refuse it.
    EXPECT_EQ(form->validateHolderName(wide), std::nullopt);

    // The validators depend on the selected currency: CNY asks for the name in pinyin and accepts
    // an empty address and city, which AUD refused above.
    form->selectCurrency(QStringLiteral("CNY"));
    EXPECT_EQ(form->validateHolderName(QString()), QStringLiteral("Enter name (pinyin)"));
    EXPECT_EQ(form->validateAddress(QString()), std::nullopt);
    EXPECT_EQ(form->validateCity(QString()), std::nullopt);
}

TEST(WithdrawalDialogTest, TheTextsHandedOnForAudJpyAndCny)
{
    // The six texts are name, account, address, city, postal and code. Several bank fields are
    // joined with one space into the account, and AUD's two postal boxes likewise, so "NSW" and
    // "2000" become "NSW 2000".
    struct Case {
        const char* code;
        WithdrawalTexts texts;
    } cases[] = {
        {"AUD", {"Ann Lee", "062000 12345678", "1 George St", "Sydney", "NSW 2000", "AUD"}},
        {"JPY", {"Ann Lee", "0005 123 7654321", "1 George St", "Sydney", "100-0001", "JPY"}},
        {"CNY", {"Ann Lee", "ann@quorval.test", "", "", "", "CNY"}},
        {"EUR", {"Ann Lee", "DE89370400440532013000", "1 George St", "Sydney", "10115", "EUR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HeldSubmit held;
        held.released = true;
        const auto form = formWith(50000, {{"supported_currencies", {"AUD", "JPY", "CNY", "EUR"}}}, held.callback());
        // The currency comes first, since changing it later would empty the fields set below.
        form->selectCurrency(QString::fromLatin1(c.code));
        form->setHolderName(QStringLiteral("  Ann Lee "));
        const QString code = QString::fromLatin1(c.code);
        if (code == QLatin1String("AUD")) {
            // The stray spaces sit on the outer and inner edges of the parts, so each part must be
            // trimmed before joining to give "062000 12345678".
            form->setBank1(QStringLiteral(" 062000"));
            form->setBank2(QStringLiteral("12345678 "));
            form->setPostal(QStringLiteral(" NSW "));
            form->setPostal2(QStringLiteral("2000"));
        } else if (code == QLatin1String("JPY")) {
            // The codes are text and not numbers, so the leading zeros of "0005" have to survive.
            form->setBank1(QStringLiteral("0005"));
            form->setBank2(QStringLiteral(" 123"));
            form->setBank3(QStringLiteral("7654321"));
            form->setPostal(QStringLiteral("100-0001"));
        } else if (code == QLatin1String("CNY")) {
            form->setBank1(QStringLiteral(" ann@quorval.test "));
            // Hidden fields are not sent even when they hold text.
            form->setAddress(QStringLiteral("ignored"));
        } else {
            form->setBank1(QStringLiteral("DE89370400440532013000"));
            form->setPostal(QStringLiteral("10115"));
        }
        if (code != QLatin1String("CNY")) {
            form->setAddress(QStringLiteral("1 George St"));
            form->setCity(QStringLiteral("Sydney"));
        }
        EXPECT_TRUE(form->isComplete());
        auto submit = form->submit();
        EXPECT_TRUE(testing_support::runTask(std::move(submit)));
        // Asserted, because the next line reads the first call.
        ASSERT_EQ(held.calls.size(), 1u);
        EXPECT_EQ(held.calls[0], c.texts);
    }
}

TEST(WithdrawalDialogTest, MissingFieldsStopTheSubmissionWithTheirMessages)
{
    HeldSubmit held;
    const auto form = formWith(50000, Rules::object(), held.callback());
    // Under AUD this leaves five shown fields empty. bank3 is empty too but must not be reported,
    // as AUD has only two bank fields.
    form->setHolderName(QStringLiteral("Ann"));
    form->setBank1(QStringLiteral("062000"));
    EXPECT_FALSE(form->isComplete());
    auto submit = form->submit();
    EXPECT_TRUE(testing_support::runTask(std::move(submit)));
    EXPECT_TRUE(held.calls.empty());
    EXPECT_FALSE(form->submitting());
    const QVariantMap errors = form->errors();
    // QVariantMap keeps its keys sorted, so the expected names stand in alphabetical order and not
    // in that of the form.
    EXPECT_EQ(QStringList(errors.keys()), (QStringList {"address", "bank2", "city", "postal", "postal2"}));
    // AUD's first postal box gets the general message of validateRequired(), not the "Enter postal
    // code" that validatePostal() gives.
    EXPECT_EQ(errors.value("postal").toString(), QStringLiteral("Required"));
}

TEST(WithdrawalDialogTest, ChangingTheCurrencyEmptiesAllButTheHolderName)
{
    const auto form = formWith(50000, {{"supported_currencies", {"AUD", "EUR"}}});
    // Attached after the form has made its first pick, so only later changes count. The one signal
    // expected below also means that filling the fields sends none.
    QSignalSpy cleared(form.get(), &WithdrawalDialog::fieldsCleared);
    fillAll(*form);
    form->selectCurrency(QStringLiteral("EUR"));
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(form->holderName(), QStringLiteral("Ann Lee"));
    for (const QString& field :
        {form->bank1(), form->bank2(), form->bank3(), form->address(), form->city(), form->postal(), form->postal2()})
        EXPECT_TRUE(field.isEmpty());
    // Going back to AUD does not bring its earlier texts back.
    form->selectCurrency(QStringLiteral("AUD"));
    EXPECT_TRUE(form->bank1().isEmpty());
    EXPECT_TRUE(form->postal2().isEmpty());
}

TEST(WithdrawalDialogTest, TheMenuKeepsTheLastRoomMeasuredAboveEighty)
{
    const auto form = formWith(50000, Rules::object());
    // Zero stands for no usable measurement yet.
    EXPECT_EQ(form->menuMaxHeight(), 0);
    // Measurements in turn, and the limit after each.
    const std::pair<double, double> steps[] = {
        {80, 0},
        {-40, 0},
        {80.5, 80.5},
        {81.5, 80.5},
        {300, 300},
        {60, 300},
        {299, 300},
        {301.5, 301.5},
        {120, 120},
    };
    // Each step starts from the limit the one before it left, so their order matters. A space
    // counts only above 80 and when it differs from the limit by more than 1: 81.5 after 80.5 and
    // 299 after 300 are ignored, 301.5 is taken. The last step shows that the limit can also
    // shrink, from 301.5 to 120.
    for (const auto& [space, limit] : steps) {
        SCOPED_TRACE(space);
        form->measureMenuSpace(space);
        EXPECT_EQ(form->menuMaxHeight(), limit);
    }
}

TEST(WithdrawalDialogTest, ASecondTapWhileTheCallbackRunsDoesNothing)
{
    HeldSubmit held;
    const auto form = formWith(50000, Rules::object(), held.callback());
    fillAll(*form);
    // A QCoro task runs at once up to its first suspension, so when submit() returns the callback
    // has been entered and is waiting for release().
    auto first = form->submit();
    EXPECT_TRUE(form->submitting());
    EXPECT_TRUE(form->busy());
    auto second = form->submit();
    EXPECT_TRUE(testing_support::runTask(std::move(second)));
    EXPECT_EQ(held.calls.size(), 1u);
    // Resumes the held callback; after it the first submission can finish and clear submitting().
    Q_EMIT held.release();
    EXPECT_TRUE(testing_support::runTask(std::move(first)));
    EXPECT_FALSE(form->submitting());
    // Held busy by the page: still no second submission.
    form->setHeldBusy(true);
    // submitting() is false again at this point, so the page's busy flag alone has to stop this
    // one.
    auto third = form->submit();
    EXPECT_TRUE(testing_support::runTask(std::move(third)));
    EXPECT_EQ(held.calls.size(), 1u);
}

TEST(WithdrawalDialogTest, UnsupportedCurrencyOffersNoSubmission)
{
    HeldSubmit held;
    held.released = true;
    const auto form = formWith(50000, {{"supported_currencies", {"AUD"}}}, held.callback());
    // A currency outside the supported set can still be selected; the form then reports itself as
    // unsupported.
    form->selectCurrency(QStringLiteral("GBP"));
    EXPECT_FALSE(form->isSupported());
    // Filled completely and after the selection, so that no empty field could be what stops the
    // submission.
    fillAll(*form);
    auto submit = form->submit();
    EXPECT_TRUE(testing_support::runTask(std::move(submit)));
    EXPECT_TRUE(held.calls.empty());
}

#include "withdrawal_dialog_test.moc"
