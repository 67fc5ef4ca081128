// Locale resolution, locale codes, currency labels and theme values.

#include "l10n/language_names.h"
#include "shell/app_constants.h"
#include "shell/app_locale.h"
#include "shell/theme.h"

#include <gtest/gtest.h>

using quorval::AppLocale;

namespace {

// Compares plain functions with tables of inputs and expected results. Locales are resolved in two
// steps: the first knows only Chinese and returns nothing for other languages, the second turns
// that into one of the supported locales. Stored codes and currency labels are checked for how
// they are split and trimmed. The theme tests start with the colours of each scheme and go on to
// the component values built from them. Failure messages name a locale as code and script with a
// slash between, or "none".
std::string describe(const std::optional<AppLocale>& locale)
{
    return locale ? locale->code().toStdString() + "/" + locale->scriptCode().toStdString() : "none";
}

} // namespace

TEST(ResolveAppLocale, ChineseBySciptAndCountry)
{
    struct Case {
        std::optional<AppLocale> in;
        // An empty result is no failure: it leaves the choice to the standard matching tested
        // below.
        std::optional<AppLocale> out;
    };
    // Simplified Chinese has one form, zh_SG, whatever country or script led to it: zh_CN and zh
    // with the script Hans both come out as zh_SG.
    const AppLocale simplified("zh", "SG");
    const AppLocale traditional("zh");
    // The script outweighs the country, so zh with TW and "hans" is simplified. Without a script,
    // CN, SG and MY give simplified and the rest, also no country at all, traditional. Letter case
    // does not matter: "cn" and "HANS" count like the usual spellings.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {AppLocale("zh", "TW"), traditional},
        {AppLocale("zh", "HK"), traditional},
        {AppLocale("zh"), traditional},
        {AppLocale("zh", "CN"), simplified},
        {AppLocale("zh", "SG"), simplified},
        {AppLocale("zh", "MY"), simplified},
        {AppLocale("zh", "cn"), simplified},
        {AppLocale("zh", "", "Hans"), simplified},
        {AppLocale("zh", "TW", "hans"), simplified},
        {AppLocale("zh", "", "HANS"), simplified},
        {AppLocale("zh", "", "Hant"), traditional},
        {AppLocale("en", "GB"), std::nullopt},
        {AppLocale("pt", "BR"), std::nullopt},
        {AppLocale("sw"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorval::resolveAppLocale(c.in), c.out) << describe(c.in);
}

TEST(ResolveAppLocale, TheStandardMatchingDecidesTheRest)
{
    const QList<AppLocale> supported = quorval::supportedLocales();
    struct Case {
        std::optional<AppLocale> in;
        QString active;
    };
    // Each result is a code from the supported list. A country the list lacks is dropped, so en_GB
    // gives "en"; a language it lacks, such as "sw", gives "en", as does having no locale.
    const std::vector<Case> cases = {
        {AppLocale("en", "GB"), "en"},
        {AppLocale("pt", "BR"), "pt"},
        {AppLocale("sw"), "en"},
        {AppLocale("in"), "id"}, // a deprecated code
        {AppLocale("fil", "PH"), "fil"},
        {AppLocale("zh", "TW"), "zh"},
        {AppLocale("zh", "CN"), "zh_SG"},
        // A chosen language stays as chosen.
        {quorval::localeFromCode("zh_SG"), "zh_SG"},
        {quorval::localeFromCode("zh"), "zh"},
        {std::nullopt, "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorval::resolveActiveLocale(c.in, supported).code(), c.active) << describe(c.in);
}

TEST(LocaleCodes, SplitAtUnderscores)
{
    EXPECT_EQ(quorval::localeFromCode("en"), AppLocale("en"));
    EXPECT_EQ(quorval::localeFromCode("zh_SG").languageCode(), "zh");
    EXPECT_EQ(quorval::localeFromCode("zh_SG").countryCode(), "SG");
    // Parts after the second are dropped: "a_b_c" keeps language "a" and country "b".
    EXPECT_EQ(quorval::parseStoredLocale("a_b_c"), AppLocale("a", "b"));
    // Parsing does not check against the supported list, so an unknown code comes through
    // unchanged and is dealt with at resolution.
    EXPECT_EQ(quorval::parseStoredLocale("xx"), AppLocale("xx"));
    // Language and country are each brought up to date on their own: "jw" becomes "jv" and "ZR"
    // becomes "CD".
    EXPECT_EQ(quorval::parseStoredLocale("jw_ZR").code(), "jv_CD");
    QStringList codes = quorval::supportedLocaleCodes();
    EXPECT_EQ(codes.size(), 27);
    EXPECT_EQ(codes.first(), "en");
    // removeDuplicates() returns how many entries it took out, so 0 means that each code is listed
    // once.
    EXPECT_EQ(codes.removeDuplicates(), 0);
}

TEST(CurrencyLabel, TheNameAndASpaceUnlessItIsEmptyOrTheCode)
{
    struct Case {
        QString name;
        QString fallback;
        QString code;
        QString label;
    };
    // The name is trimmed before it is judged. Empty, or equal to the code, it gives way to the
    // fallback, which gets no space; otherwise it gets exactly one. " USD " trims to the code and
    // yields "US$", while "usd" differs in case and yields "usd ".
    const std::vector<Case> cases = {
        {"AUD", "A$", "AUD", "A$"},
        {"", "A$", "AUD", "A$"},
        {"   ", "A$", "AUD", "A$"},
        {" \t澳元 \n", "A$", "AUD", "澳元 "},
        {"Dólar australiano", "A$", "AUD", "Dólar australiano "},
        {"USD", "US$", "USD", "US$"},
        {"usd", "US$", "USD", "usd "},
        {" USD ", "US$", "USD", "US$"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorval::currencyLabel(c.name, c.fallback, c.code), c.label) << c.name.toStdString();
}

TEST(Theme, SchemesCarryEveryListedRole)
{
    const auto light = quorval::lightColorScheme();
    const auto dark = quorval::darkColorScheme();
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    // Each row pairs the colours read from both schemes with the values expected of them, so a new
    // role needs one row with two values.
    struct Role {
        const char* name;
        QColor light;
        QColor dark;
        QColor lightValue;
        QColor darkValue;
    };
    const std::vector<Role> roles = {
        {"primary", light.primary, dark.primary, "#008CA8", "#4BDCEC"},
        {"onPrimary", light.onPrimary, dark.onPrimary, "#FFFFFF", "#002D37"},
        {"primaryContainer", light.primaryContainer, dark.primaryContainer, "#D2F6FC", "#07527A"},
        {"onPrimaryContainer", light.onPrimaryContainer, dark.onPrimaryContainer, "#061F35", "#D6F7FF"},
        {"secondary", light.secondary, dark.secondary, "#45DAE9", "#8BE9F5"},
        {"onSecondary", light.onSecondary, dark.onSecondary, "#061F35", "#062635"},
        {"secondaryContainer", light.secondaryContainer, dark.secondaryContainer, "#E0F8FC", "#153D55"},
        {"onSecondaryContainer", light.onSecondaryContainer, dark.onSecondaryContainer, "#061F35", "#D9F7FC"},
        {"error", light.error, dark.error, "#C73D51", "#FFB4AB"},
        {"onError", light.onError, dark.onError, "#FFFFFF", "#000000"},
        {"surface", light.surface, dark.surface, "#FFFFFF", "#0A263A"},
        {"onSurface", light.onSurface, dark.onSurface, "#102F46", "#EAF8FF"},
        {"surfaceContainerHigh", light.surfaceContainerHigh, dark.surfaceContainerHigh, "#EBF7FC", "#102F45"},
        {"surfaceContainerHighest", light.surfaceContainerHighest, dark.surfaceContainerHighest, "#DDEFF7", "#173B52"},
        {"onSurfaceVariant", light.onSurfaceVariant, dark.onSurfaceVariant, "#677F90", "#9CB5C6"},
        {"outline", light.outline, dark.outline, "#7AA7BA", "#789AAD"},
        {"outlineVariant", light.outlineVariant, dark.outlineVariant, "#DCE7EE", "#264255"},
        {"background", light.background, dark.background, "#FFFFFF", "#121212"},
        {"onBackground", light.onBackground, dark.onBackground, "#000000", "#FFFFFF"},
    };
    for (const Role& r : roles) {
        EXPECT_EQ(r.light, r.lightValue) << r.name;
        EXPECT_EQ(r.dark, r.darkValue) << r.name;
        // Roles are opaque; translucency comes in only when the theme derives component colours
        // from them.
        EXPECT_EQ(r.light.alpha(), 255) << r.name;
    }
}

// A role the schemes leave unset follows the toolkit's derivation: the
// tertiary colour is the secondary one.
TEST(Theme, TheUnsetTertiaryColourIsTheSecondary)
{
    // The scheme is taken by value, so setting its tertiary colour below changes this copy alone.
    for (quorval::ColorScheme scheme : {quorval::lightColorScheme(), quorval::darkColorScheme()}) {
        EXPECT_EQ(scheme.tertiary(), scheme.secondary);
        EXPECT_NE(scheme.tertiary(), scheme.primary);
        // An explicit tertiary colour wins over the derived one.
        scheme.explicitTertiary = QColor("#7D5260");
        EXPECT_EQ(scheme.tertiary(), QColor("#7D5260"));
    }
}

TEST(Theme, ComponentValuesAreBuiltFromTheScheme)
{
    const auto scheme = quorval::darkColorScheme();
    const quorval::ThemeData t = quorval::buildTheme(scheme);
    // The expected colour takes the same route as a derived one. QColor keeps alpha in 16 bits, so
    // 0.15 is stored as 9830 of 65535; an 8-bit 38 of 255 would be stored as 9766 and compare
    // unequal.
    auto at = [](QColor c, qreal a) {
        c.setAlphaF(static_cast<float>(a));
        return c;
    };
    EXPECT_EQ(t.divider.color, at(scheme.outline, 0.15));
    EXPECT_EQ(t.card.borderColor, at(scheme.primary, 0.14));
    EXPECT_EQ(t.card.shadowColor, at(QColor("#07527A"), 0.11));
    EXPECT_EQ(t.card.radius, 18);
    EXPECT_EQ(t.input.fillColor, at(scheme.surface, 0.94));
    EXPECT_EQ(t.input.focusedBorderWidth, 1.5);
    EXPECT_EQ(t.input.focusedBorderColor, scheme.primary);
    EXPECT_EQ(t.input.errorBorderColor, scheme.error);
    EXPECT_EQ(t.outlinedButton.borderColor, at(scheme.primary, 0.38));
    EXPECT_EQ(t.textButton.radius, 14);
    EXPECT_EQ(t.elevatedButton.elevation, 0);
    // The two track states draw on different roles: on is primary at one half, off is outline at
    // about a quarter.
    EXPECT_EQ(t.switches.trackOn, at(scheme.primary, 0.5));
    EXPECT_EQ(t.switches.trackOff, at(scheme.outline, 0.26));
    EXPECT_EQ(t.switches.thumbOff, scheme.surface);
    EXPECT_EQ(t.progress.trackColor, at(scheme.primary, 0.11));
    EXPECT_EQ(t.chip.background, at(scheme.primary, 0.07));
    EXPECT_EQ(t.chip.selectedBackground, at(scheme.primary, 0.15));
    EXPECT_EQ(t.chip.labelColor, scheme.onSurface);
    EXPECT_EQ(t.densityHorizontal, 0);
    EXPECT_EQ(t.densityVertical, 0);

    // The finished themes are held to literal colours, so a change to a scheme value shows up here
    // even where the derivation is unchanged.
    const quorval::ThemeData light = quorval::lightTheme();
    const quorval::ThemeData dark = quorval::darkTheme();
    EXPECT_EQ(light.scaffoldBackground, QColor("#F2F7FB"));
    EXPECT_EQ(dark.scaffoldBackground, QColor("#091A28"));
    EXPECT_EQ(light.snackBar.background, QColor("#061F35"));
    // The dark snack bar writes in the dark scaffold's own colour.
    EXPECT_EQ(dark.snackBar.foreground, QColor("#091A28"));
    // The literals are the primary colours of the light and the dark scheme, both at alpha 0.2.
    EXPECT_EQ(light.dialog.borderColor, at(QColor("#008CA8"), 0.2));
    EXPECT_EQ(dark.dialog.borderColor, at(QColor("#4BDCEC"), 0.2));
    // The bottom sheet and the card colour both take the dark scheme's surface value.
    EXPECT_EQ(dark.bottomSheet.background, QColor("#0A263A"));
    EXPECT_EQ(dark.cardColor, QColor("#0A263A"));
    EXPECT_EQ(light.appBar.foreground, QColor("#102F46"));
    // Light system icons belong to the dark theme, where dark ones would be lost against the bar.
    EXPECT_TRUE(dark.appBar.lightSystemIcons);
    EXPECT_FALSE(light.appBar.lightSystemIcons);
}
