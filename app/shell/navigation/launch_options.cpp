#include "launch_options.h"

#include "core/theme_mode.h"
#include "shell/providers.h"
#include "shell/shell_logging.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace quorval {

LaunchOptions parseLaunchOptions(const std::vector<std::string>& arguments)
{
    LaunchOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        QString name = QString::fromStdString(arguments[i]);
        std::optional<QString> value;
        if (const qsizetype equals = name.indexOf(QLatin1Char('='));
            name.startsWith(QLatin1String("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        } else if (i + 1 < arguments.size()) {
            value = QString::fromStdString(arguments[i + 1]);
        }
        std::optional<QString>* field = name == QLatin1String("--route") ? &options.route
            : name == QLatin1String("--theme")                           ? &options.theme
            : name == QLatin1String("--locale")                          ? &options.locale
            : name == QLatin1String("--dashboard-state")                 ? &options.dashboardState
                                                                         : nullptr;
        if (!field || !value)
            continue;
        *field = *value;
        if (arguments[i].find('=') == std::string::npos)
            ++i;
    }
    return options;
}

QCoro::Task<> applyLaunchOptions(LaunchOptions options)
{
    if (!options.theme && !options.locale)
        co_return;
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
    if (options.locale && settings) {
        auto setLanguage = settings->setLanguage(*options.locale);
        co_await std::move(setLanguage);
    }
    qCInfo(lcRouter).noquote() << "[Router] Launched with theme" << options.theme.value_or(QStringLiteral("-"))
                               << "and locale" << options.locale.value_or(QStringLiteral("-"));
}

} // namespace quorval
