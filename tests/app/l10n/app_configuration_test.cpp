// The app configuration's localised parts: the generated title and the
// currency names and labels that money formatting puts before amounts.

#include "core/app_constants.h"
#include "l10n/app_localizations.h"
#include "l10n/app_title.h"
#include "shell/app_configuration.h"

#include <gtest/gtest.h>

using namespace quorval;

// Each row overwrites the static labels and reads them back. The row without messages comes last,
// so it also proves that the Chinese texts of the row before give way to the defaults.
TEST(AppConfigurationTexts, CurrencyLabelsFollowTheLanguage)
{
    struct Case {
        const char* code; // nullptr: no message set
        const char* audName;
        const char* audLabel;
        const char* usdLabel;
    };
    // The labels go directly before an amount, so the word labels end in a space while A$ and US$
    // do not; the name never has one. zh_SG and zh use different words for the Australian dollar.
    const Case cases[] = {
        {"en", "AUD", "A$", "US$"},
        {"de", "AUD", "A$", "US$"},
        {"ja", "豪ドル", "豪ドル ", "米ドル "},
        {"zh_SG", "澳元", "澳元 ", "美元 "},
        {"zh", "澳幣", "澳幣 ", "美元 "},
        {nullptr, "AUD", "A$", "US$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "none");
        const auto messages = c.code ? AppLocalizations::forLocale(localeFromCode(QString::fromLatin1(c.code)))
                                     : std::unique_ptr<AppLocalizations>();
        // The messages are only lent for this call and are destroyed at the end of each round.
        updateCurrencyLabels(messages.get());
        EXPECT_EQ(AppConstants::audName, QString::fromUtf8(c.audName));
        EXPECT_EQ(AppConstants::audLabel, QString::fromUtf8(c.audLabel));
        EXPECT_EQ(AppConstants::usdLabel, QString::fromUtf8(c.usdLabel));
    }
    // The labels are static, so later tests would otherwise see the last row's values.
    AppConstants::reset();
}

TEST(AppConfigurationTexts, GeneratedTitleIsTheNameOrTheProduct)
{
    // Without messages the title falls back to the product name; Bengali gives the same text from
    // its own messages.
    EXPECT_EQ(generatedTitle(nullptr), QStringLiteral("Quorval"));
    EXPECT_EQ(
        generatedTitle(AppLocalizations::forLocale(AppLocale(QStringLiteral("zh"))).get()), QStringLiteral("夸沃瓦尔"));
    EXPECT_EQ(
        generatedTitle(AppLocalizations::forLocale(AppLocale(QStringLiteral("ru"))).get()), QStringLiteral("Кворвал"));
    EXPECT_EQ(
        generatedTitle(AppLocalizations::forLocale(AppLocale(QStringLiteral("bn"))).get()), QStringLiteral("Quorval"));
}
