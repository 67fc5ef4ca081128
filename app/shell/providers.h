#pragma once

#include "api/api_provider.h"
#include "connection/vmx_provider.h"
#include "core/settings_provider.h"
#include "shell/app_configuration.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace quorval {

class RootAppState;

// The one way views reach the long-lived providers: each lookup answers
// the provider of the root view's tree, made on first use, or null when
// there is no tree.
class Providers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(quorval::SettingsProvider* settings READ settings NOTIFY treeChanged)
    Q_PROPERTY(quorval::VmxProvider* vmx READ vmx NOTIFY treeChanged)
    Q_PROPERTY(quorval::ApiProvider* api READ api NOTIFY treeChanged)
    Q_PROPERTY(quorval::AppConfiguration* configuration READ configuration NOTIFY treeChanged)

public:
    static Providers& instance();
    static Providers* create(QQmlEngine*, QJSEngine*);

    SettingsProvider* settings() const;
    VmxProvider* vmx() const;
    ApiProvider* api() const;
    AppConfiguration* configuration() const;

    // The lookups of views: the provider of the tree, or null without one.
    // They register no dependency: a binding that calls them is not
    // re-evaluated when the provider changes.
    Q_INVOKABLE quorval::ApiProvider* findApiProvider() const;
    Q_INVOKABLE quorval::SettingsProvider* findSettingsProvider() const;
    Q_INVOKABLE quorval::VmxProvider* findVmxProvider() const;

    // The root view's state puts its tree here and takes it away again.
    void setTree(RootAppState* tree);
    void clearTree(const RootAppState* tree);

Q_SIGNALS:
    void treeChanged();

private:
    Providers() = default;

    QPointer<RootAppState> tree_;
};

// The same lookups for C++ are findSettingsProvider (core/provider_tree.h),
// findApiProvider (api/api_provider.h) and findVmxProvider
// (connection/vmx_provider.h), one beside each provider.

} // namespace quorval
