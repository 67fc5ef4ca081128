#pragma once

#include "core/settings_provider.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

// What the layers below the shell ask of the root view's provider tree: the
// settings store, made on first use. The tree itself is the shell's; it
// implements this and the lookups the areas above state beside their
// providers.
class SettingsSource {
public:
    virtual SettingsProvider& settingsProvider() = 0;

protected:
    ~SettingsSource() = default;
};

// Where code below the shell finds the root view's provider tree, which the
// shell puts here and takes away again. Each area states the lookup of its
// own provider as an interface (SettingsSource here); the tree answers
// those it implements. Without a tree every lookup answers null.
class ProviderTree : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(quorval::SettingsProvider* settings READ settings NOTIFY treeChanged)

public:
    static ProviderTree& instance();
    static ProviderTree* create(QQmlEngine*, QJSEngine*);

    void setTree(QObject* tree);
    // The views of a tree that goes away go with it; they are not told.
    void clearTree(const QObject* tree);

    // The tree as the lookup a layer states, or null.
    template <typename Source> Source* source() const { return dynamic_cast<Source*>(tree_.data()); }

    SettingsProvider* settings() const;

Q_SIGNALS:
    void treeChanged();

private:
    ProviderTree() = default;

    QPointer<QObject> tree_;
};

// A provider handed to QML from a lookup stays the tree's: a parentless
// object a method returns would otherwise become the script engine's to
// delete.
QObject* keptByTree(QObject* provider);

template <typename Provider> Provider* keptByTree(Provider* provider)
{
    keptByTree(static_cast<QObject*>(provider));
    return provider;
}

// The settings store of the tree, or null without one. It registers no
// dependency: a binding that calls it is not re-evaluated when the store
// changes.
SettingsProvider* findSettingsProvider();

} // namespace quorval
