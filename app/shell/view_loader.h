#pragma once

// Creating a QML view from C++ without trusting that it loads: Qt 6.4
// crashes inside createWithInitialProperties on a component in the Error
// state, and a missing module or a typo must show as its QML error instead.
// The app, the screenshot tool and the tests create their views here.

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QObject;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;

namespace quorval {

template <typename T> struct LoadedObject {
    std::unique_ptr<T> object;
    // Every QML error, one "file:line:column: message" a line; empty on success.
    QString error;

    explicit operator bool() const { return object != nullptr; }
};

using LoadedView = LoadedObject<QQuickItem>;

// Creates the component's object; on any failure logs each error in full
// and returns none.
LoadedObject<QObject> createObject(QQmlComponent& component, const QVariantMap& properties = {});

// The same for a view, which must be an item.
LoadedView createView(QQmlComponent& component, const QVariantMap& properties = {});
LoadedView loadView(QQmlEngine& engine, const QUrl& url, const QVariantMap& properties = {});

} // namespace quorval
