#include "shell/providers.h"

#include "api/api_provider.h"
#include "connection/vmx_provider.h"
#include "shell/app_configuration.h"
#include "shell/root_app.h"
#include "shell/settings_provider.h"

#include <QQmlEngine>

namespace quorval {

Providers& Providers::instance()
{
    static Providers providers;
    return providers;
}

Providers* Providers::create(QQmlEngine*, QJSEngine*)
{
    Providers* providers = &instance();
    QQmlEngine::setObjectOwnership(providers, QQmlEngine::CppOwnership);
    return providers;
}

SettingsProvider* Providers::settings() const
{
    return tree_ ? &tree_->settingsProvider() : nullptr;
}

VmxProvider* Providers::vmx() const
{
    return tree_ ? &tree_->vmxProvider() : nullptr;
}

ApiProvider* Providers::api() const
{
    return tree_ ? &tree_->apiProvider() : nullptr;
}

AppConfiguration* Providers::configuration() const
{
    return tree_ ? &tree_->configuration() : nullptr;
}

void Providers::setTree(RootAppState* tree)
{
    if (tree_ == tree)
        return;
    tree_ = tree;
    Q_EMIT treeChanged();
}

void Providers::clearTree(const RootAppState* tree)
{
    // The views of a tree that goes away go with it; they are not told.
    if (tree_ == tree)
        tree_.clear();
}

namespace {

// A parentless object handed to QML from a method would become the script
// engine's to delete; the tree owns these.
template <typename T> T* keptByTree(T* provider)
{
    if (provider)
        QQmlEngine::setObjectOwnership(provider, QQmlEngine::CppOwnership);
    return provider;
}

} // namespace

ApiProvider* Providers::findApiProvider() const
{
    return keptByTree(api());
}

SettingsProvider* Providers::findSettingsProvider() const
{
    return keptByTree(settings());
}

VmxProvider* Providers::findVmxProvider() const
{
    return keptByTree(vmx());
}

ApiProvider* findApiProvider()
{
    return Providers::instance().findApiProvider();
}

SettingsProvider* findSettingsProvider()
{
    return Providers::instance().findSettingsProvider();
}

VmxProvider* findVmxProvider()
{
    return Providers::instance().findVmxProvider();
}

} // namespace quorval
