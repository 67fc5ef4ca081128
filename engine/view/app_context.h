#pragma once

// What the app module receives from the engine at its entry point. The
// host never sees this: it is the app's side of the engine.

#include "channels/binary_messenger.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QQmlEngine;
class QQuickItem;

namespace engine {

class AppContext {
public:
    virtual ~AppContext() = default;

    virtual QQmlEngine& qmlEngine() = 0;
    // The app's end of the channels.
    virtual BinaryMessenger& messenger() = 0;
    virtual const std::vector<std::string>& arguments() const = 0;
    virtual QString assetsPath() const = 0;

    // Attaches the app's root view, replacing any earlier one; the engine
    // owns it from here. Until this is called nothing of the app is drawn.
    virtual void runApp(std::unique_ptr<QQuickItem> root) = 0;
    virtual QQuickItem* rootView() const = 0;

    // Runs before the engine shuts down, while the messenger still works.
    virtual void addShutdownCallback(std::function<void()> callback) = 0;
};

// Signature of the app module's exported entry point.
using AppEntryPoint = void (*)(AppContext& context);

} // namespace engine

#define QUORVAL_APP_ENTRY_POINT extern "C" __attribute__((visibility("default")))
