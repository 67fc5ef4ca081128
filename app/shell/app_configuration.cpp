/*
 * Turns the stored settings and the platform's brightness into the theme, locale and title that
 * views bind to. build() does it in one pass: it reads the settings, resolves the active locale,
 * loads that language's texts for the title and the currency labels, then shows the theme and
 * signals the change. The labels live in AppConstants, shared by the whole process, and the label
 * getters read them from there.
 */
#include "shell/app_configuration.h"

#include "core/app_constants.h"
#include "core/settings_provider.h"
#include "core/theme_state.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/app_title.h"

namespace quorval {

AppConfiguration::AppConfiguration(QObject* parent)
    : QObject(parent)
    , light_(quorval::lightTheme())
    , darkTheme_(quorval::darkTheme())
    , supportedLocales_(quorval::supportedLocales())
{
}

void AppConfiguration::build(const SettingsProvider& settings, bool platformIsDark)
{
    light_ = quorval::lightTheme();
    darkTheme_ = quorval::darkTheme();
    themeMode_ = settings.themeMode();
    dark_ = settings.isDarkMode(platformIsDark);
    locale_ = settings.locale();
    // A stored locale goes into the resolution first; the platform's counts only without one.
    activeLocale_
        = resolveActiveLocale(locale_ ? locale_ : std::optional<AppLocale>(platformLocale()), supportedLocales_);

    // The active language's texts; the localisation scope of the root view
    // loads the same set for the views below it.
    const AppLocalizationsDelegate& delegate = AppLocalizations::delegate();
    // Stays null for an unsupported locale; the currency labels then fall back to their codes.
    const std::unique_ptr<AppLocalizations> messages
        = delegate.supports(activeLocale_) ? delegate.load(activeLocale_) : nullptr;
    generatedTitle_ = quorval::generatedTitle(messages.get());
    updateCurrencyLabels(messages.get());

    ThemeState::instance().show(dark_ ? darkTheme_ : light_);
    // Comes last, so that bindings woken by it read the finished state, labels included.
    Q_EMIT changed();
}

QString AppConfiguration::audLabel() const
{
    return AppConstants::audLabel;
}

QString AppConfiguration::usdLabel() const
{
    return AppConstants::usdLabel;
}

void updateCurrencyLabels(const AppLocalizations* messages)
{
    AppConstants::audName = messages ? messages->aud() : QStringLiteral("AUD");
    AppConstants::usdName = messages ? messages->usd() : QStringLiteral("USD");
    AppConstants::audLabel = currencyLabel(AppConstants::audName, QStringLiteral("A$"), QStringLiteral("AUD"));
    AppConstants::usdLabel = currencyLabel(AppConstants::usdName, QStringLiteral("US$"), QStringLiteral("USD"));
}

} // namespace quorval
