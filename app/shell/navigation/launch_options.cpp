/*
 * Turns the launch arguments into options and applies them in stages. parseLaunchOptions only
 * collects text; applyBackendOption checks the backend values and installs them as build settings;
 * applyLaunchOptions is a coroutine that sets the look, then the session, then goes to the asked
 * route if the app is elsewhere. Providers can vanish while a coroutine is suspended, so they are
 * held in QPointers. The settled property is set last, also when an earlier step gave up.
 */
#include "launch_options.h"
#include "router.h"

#include "core/theme_mode.h"
#include "shell/providers.h"
#include "shell/shell_logging.h"

#include "api/api_provider.h"
#include "api/api_service.h"
#include "api/build_settings.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QUrl>

namespace quorval {

LaunchOptions parseLaunchOptions(const std::vector<std::string>& arguments)
{
    LaunchOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        QString name = QString::fromStdString(arguments[i]);
        std::optional<QString> value;
        // "--route=/shop" splits at the first "=" into "--route" and "/shop"; a value may
        // therefore contain further "=" signs, as "--trusted-key=id=key" does.
        if (const qsizetype equals = name.indexOf(QLatin1Char('='));
            name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        } else if (i + 1 < arguments.size()) {
            // Only a candidate: the next argument counts as the value if the name turns out to be
            // a known option.
            value = QString::fromStdString(arguments[i + 1]);
        }
        const std::pair<QLatin1String, std::optional<QString>*> fields[] = {
            {QLatin1String("--route"), &options.route},
            {QLatin1String("--theme"), &options.theme},
            {QLatin1String("--locale"), &options.locale},
            {QLatin1String("--backend"), &options.backend},
            {QLatin1String("--extra-ca"), &options.extraCa},
            {QLatin1String("--trusted-key"), &options.trustedKey},
            {QLatin1String("--card-processor"), &options.cardProcessor},
            {QLatin1String("--user"), &options.user},
            {QLatin1String("--dashboard-state"), &options.dashboardState},
        };
        std::optional<QString>* field = nullptr;
        for (const auto& [optionName, target] : fields)
            if (name == optionName)
                field = target;
        // An unknown argument, or a known one at the very end without a value, is skipped alone;
        // the argument after it is still read as a possible option.
        if (!field || !value)
            continue;
        *field = *value;
        // The value was the following argument, so step over it, or it would be read as an option
        // name itself. When an option is repeated, the last value wins.
        if (arguments[i].find('=') == std::string::npos)
            ++i;
    }
    return options;
}

std::optional<LaunchAccount> launchAccount(const QString& user, const QString& password)
{
    if (!user.startsWith(QLatin1String("account:")))
        return std::nullopt;
    // 8 is the length of "account:".
    const QString login = user.mid(8);
    if (login.isEmpty() || login.contains(QLatin1Char(':')) || password.isEmpty())
        return std::nullopt;
    return LaunchAccount {login, password};
}

#ifdef QUORVAL_DEV_SEAMS
bool applyBackendOption(const LaunchOptions& options)
{
    // Without a backend the CA, key and card processor options are not looked at either.
    if (!options.backend)
        return true;
    const QUrl origin(*options.backend);
    if (!origin.isValid() || origin.scheme() != QLatin1String("https") || origin.host().isEmpty()
        || !origin.path().isEmpty()) {
        qCWarning(lcRouter).noquote() << "[Router] --backend wants an https origin, got" << *options.backend;
        return false;
    }
    // Changes are gathered in a local object and installed only at the end, so a malformed later
    // option leaves the current settings as they were.
    BuildSettings settings = BuildSettings::current();
    settings.buildEndpoint = origin.toString() + QStringLiteral("/v1");
    if (options.extraCa)
        settings.extraCaFile = *options.extraCa;
    if (options.trustedKey) {
        const qsizetype equals = options.trustedKey->indexOf(QLatin1Char('='));
        // Refuses both a missing "=" (-1) and an empty key id (0). Only the first "=" separates,
        // so "k1=abc=" gives the id "k1" and the key "abc=".
        if (equals <= 0) {
            qCWarning(lcRouter).noquote() << "[Router] --trusted-key wants keyId=key";
            return false;
        }
        settings.trustedKeys = {{options.trustedKey->left(equals), options.trustedKey->mid(equals + 1)}};
    }
    if (options.cardProcessor) {
        const QUrl processor(*options.cardProcessor);
        if (!processor.isValid() || processor.scheme() != QLatin1String("https") || processor.host().isEmpty()
            || !processor.path().isEmpty()) {
            qCWarning(lcRouter).noquote() << "[Router] --card-processor wants an https origin";
            return false;
        }
        settings.cardProcessorOrigin = processor.toString();
    }
    BuildSettings::overrideForTesting(std::move(settings));
    qCInfo(lcRouter).noquote() << "[Router] Launched against" << origin.toString();
    return true;
}
#else
bool applyBackendOption(const LaunchOptions& options)
{
    // Without the development seams a backend cannot be applied, so asking for one is reported as
    // failure.
    return !options.backend;
}
#endif

namespace {

// The options are taken by value: the coroutine keeps its own copy across its waits, where a
// reference could outlive the caller's object.
QCoro::Task<> applyLook(LaunchOptions options)
{
    QPointer<SettingsProvider> settings = Providers::instance().settings();
    if (!settings)
        co_return;
    auto loaded = settings->loaded();
    co_await loaded;
    if (!settings)
        co_return;
    if (options.theme) {
        auto setTheme = settings->setThemeMode(themeModeFromName(*options.theme));
        co_await std::move(setTheme);
    }
    // Tested again because the store may have been destroyed while the theme was being set.
    if (options.locale && settings) {
        auto setLanguage = settings->setLanguage(*options.locale);
        co_await std::move(setLanguage);
    }
    qCInfo(lcRouter).noquote() << "[Router] Launched with theme" << options.theme.value_or(QStringLiteral("-"))
                               << "and locale" << options.locale.value_or(QStringLiteral("-"));
}

QCoro::Task<> settleSession(QString session)
{
    // The running sequence, or a finished one's ready future.
    auto startup = ApiService::instance().runStartupSequence();
    co_await std::move(startup);
    // The root view builds the provider tree after its first frame.
    Providers& providers = Providers::instance();
    // At most 20 waits of up to 500 ms, so about 10 seconds. A treeChanged signal ends a wait
    // early and the loop then looks for the provider again.
    for (int attempt = 0; attempt < 20 && !providers.api(); ++attempt)
        co_await qCoro(&providers, &Providers::treeChanged, std::chrono::milliseconds(500));
    QPointer<ApiProvider> api = providers.api();
    if (!api) {
        qCWarning(lcRouter).noquote() << "[Router] No provider to settle the launch session with";
        co_return;
    }
    if (session == QLatin1String("signed-out")) {
        // Each session kind acts only when the state differs, so launching into a state that
        // already holds makes no request.
        if (api->isLoggedIn()) {
            auto signOut = api->logout(true);
            co_await std::move(signOut);
        }
    } else if (session == QLatin1String("guest")) {
        if (!api->isLoggedIn()) {
            auto guest = api->bootstrapGuestSilently();
            co_await std::move(guest);
        }
    } else if (session.startsWith(QLatin1String("account:"))) {
        const QString password = qEnvironmentVariable(launchPasswordVariable);
        // Removed before the value is checked, so the password leaves the environment even when
        // the account is refused below.
        qunsetenv(launchPasswordVariable);
        const std::optional<LaunchAccount> account = launchAccount(session, password);
        if (!account) {
            qCWarning(lcRouter).noquote()
                << "[Router] --user account: wants <login>, with the password in" << launchPasswordVariable;
            co_return;
        }
        auto login = api->login(account->login, account->password);
        const bool signedIn = co_await std::move(login);
        if (!signedIn)
            qCWarning(lcRouter).noquote() << "[Router] Launch sign-in failed for" << account->login;
    } else {
        qCWarning(lcRouter).noquote() << "[Router] Unknown --user" << session;
        co_return;
    }
    // The provider may have gone during the waits, hence the null test; the line logs the state
    // reached, not the one asked for.
    qCInfo(lcRouter).noquote() << "[Router] Launched" << (api && api->isLoggedIn() ? "signed in" : "signed out");
}

} // namespace

QCoro::Task<> applyLaunchOptions(LaunchOptions options)
{
    if (options.theme || options.locale) {
        auto settled = applyLook(options);
        co_await std::move(settled);
    }
    if (options.user) {
        auto settled = settleSession(*options.user);
        co_await std::move(settled);
        // The first route was judged before the launch user was signed in:
        // a signed-in-only page asked for was sent to the sign-in page.
        Router& router = Router::instance();
        // With "--route /wallet" and no user yet, the guard leaves the app at "/login"; that
        // differs from "/wallet", so the route is asked for once more. If the app is already
        // there, nothing is repeated.
        if (options.route && router.location().toString() != *options.route)
            router.go(*options.route);
    }
    // The screenshot tool shares the process and waits for this before it
    // lets the page settle.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->setProperty(launchSettledProperty, true);
}

} // namespace quorval
