/*
 * Connects the account screens to the app's real services. Each dependency the caller left empty
 * gets a default that calls the app's own clock, provider lookup, messenger, router, clipboard or
 * browser, while those already set are kept, so a test can replace just one. Most defaults look
 * their target up when called, not when they are filled in. The texts come from the view's
 * localisation scope, with a cached English set as the fallback.
 */
#include "account/account_screen_support.h"

#include "api/build_settings.h"
#include "core/app_locale.h"
#include "core/provider_tree.h"
#include "core/services/url_launcher.h"
#include "ui/messenger/vmx_messenger.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorval {

AccountScreenDependencies AccountScreenDependencies::resolved() const
{
    // Works on a copy, so the caller's set keeps its gaps.
    AccountScreenDependencies deps = *this;
    if (!deps.clock)
        deps.clock = Clock::system();
    if (!deps.findApi)
        deps.findApi = [] { return findApiProvider(); };
    if (!deps.showMessage)
        deps.showMessage = &VmxMessenger::showOfType;
    // Read at the moment of navigating: the shell installs its router
    // after the types are registered.
    if (!deps.navigation.go)
        deps.navigation.go = [](const QString& location) {
            if (const auto& go = AccountNavigation::installed().go)
                go(location);
        };
    if (!deps.navigation.push)
        deps.navigation.push = [](const QString& location) {
            if (const auto& push = AccountNavigation::installed().push)
                push(location);
        };
    if (!deps.navigation.pop)
        deps.navigation.pop = [](const QVariant& result) {
            const auto& pop = AccountNavigation::installed().pop;
            // Without a router the answer is false, the same as for nothing to close, so
            // AccountScreen::back goes on to its own fallback.
            return pop ? pop(result) : false;
        };
    if (!deps.navigation.canPop)
        deps.navigation.canPop = [] {
            const auto& canPop = AccountNavigation::installed().canPop;
            return canPop ? canPop() : false;
        };
    if (!deps.navigation.pathBelow)
        deps.navigation.pathBelow = [] {
            const auto& pathBelow = AccountNavigation::installed().pathBelow;
            return pathBelow ? pathBelow() : QString();
        };
    if (!deps.findSettings)
        deps.findSettings = [] { return findSettingsProvider(); };
    if (!deps.copyText)
        deps.copyText = [](const QString& text) {
            // The clipboard pointer is tested first; without a clipboard the copy does nothing.
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                clipboard->setText(text);
        };
    if (!deps.openUrl)
        deps.openUrl = [](QUrl url) { return openExternalUrl(std::move(url)); };
    if (!deps.websiteAddress)
        deps.websiteAddress = [] { return BuildSettings::current().productWebAddress; };
    if (!deps.showInfoWithAction)
        deps.showInfoWithAction = [](QQuickItem* view, const QString& text, std::chrono::milliseconds duration,
                                      const QString& label, std::function<void()> action) {
            std::optional<SnackBarAction> button;
            // A button needs both parts: with a label but no action, or an action but no label,
            // the snack bar shows the text alone.
            if (!label.isEmpty() && action)
                button = SnackBarAction {label, std::move(action)};
            VmxMessenger::showInfo(view, text, duration, std::move(button));
        };
    return deps;
}

AppLocalizations& ScreenTexts::of(const QQuickItem* view)
{
    if (AppLocalizations* messages = view ? AppLocalizations::forContext(view) : nullptr)
        return *messages;
    // Loaded on first need and kept, so the returned reference stays valid as long as this object
    // lives.
    if (!english_)
        english_ = AppLocalizations::forLocale(AppLocale(QStringLiteral("en")));
    return *english_;
}

} // namespace quorval
