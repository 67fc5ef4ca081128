/*
 * Holds a weak pointer to the shell's root tree and answers lookups by casting it to the interface
 * a layer asks for, so a tree that is unset, destroyed or lacks that interface gives null.
 */
#include "core/provider_tree.h"

#include <QQmlEngine>

namespace quorval {

ProviderTree& ProviderTree::instance()
{
    static ProviderTree tree;
    return tree;
}

ProviderTree* ProviderTree::create(QQmlEngine*, QJSEngine*)
{
    ProviderTree* tree = &instance();
    QQmlEngine::setObjectOwnership(tree, QQmlEngine::CppOwnership);
    return tree;
}

void ProviderTree::setTree(QObject* tree)
{
    if (tree_ == tree)
        return;
    tree_ = tree;
    Q_EMIT treeChanged();
}

void ProviderTree::clearTree(const QObject* tree)
{
    // A late clear from an old tree must not drop a newer one already set.
    if (tree_ == tree)
        tree_.clear();
}

SettingsProvider* ProviderTree::settings() const
{
    SettingsSource* tree = source<SettingsSource>();
    return tree ? &tree->settingsProvider() : nullptr;
}

QObject* keptByTree(QObject* provider)
{
    if (provider)
        QQmlEngine::setObjectOwnership(provider, QQmlEngine::CppOwnership);
    return provider;
}

SettingsProvider* findSettingsProvider()
{
    return keptByTree(ProviderTree::instance().settings());
}

} // namespace quorval
