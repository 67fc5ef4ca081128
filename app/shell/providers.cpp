/*
 * Leads views to the providers of the one root tree that setTree registers here and in
 * ProviderTree. Reading settings, vmx or api goes to the tree's own lookup and so can create that
 * provider, while without a tree the answer is null.
 */
#include "shell/providers.h"

#include "api/api_provider.h"
#include "connection/vmx_provider.h"
#include "core/provider_tree.h"
#include "core/settings_provider.h"
#include "shell/app_configuration.h"
#include "shell/root_app.h"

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
    // The object is a function-local static, so the QML engine must not take ownership and delete
    // it.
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
    // The layers below find the same tree through their own lookups.
    ProviderTree::instance().setTree(tree);
    // Setting the same tree again emits nothing, so bindings are not re-evaluated.
    if (tree_ == tree)
        return;
    tree_ = tree;
    Q_EMIT treeChanged();
}

// A root that goes away after another has taken its place leaves the newer tree set.
void Providers::clearTree(const RootAppState* tree)
{
    ProviderTree::instance().clearTree(tree);
    // The views of a tree that goes away go with it; they are not told.
    if (tree_ == tree)
        tree_.clear();
}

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

} // namespace quorval
