#pragma once

// The engine's side of the app's entry, without an engine: a QML engine,
// the app's end of a messenger link, and a record of what the app attached.

#include "view/app_context.h"

#include <QQmlEngine>
#include <QQuickItem>

#include <functional>
#include <memory>
#include <vector>

namespace shell_testing {

class FakeAppContext : public engine::AppContext {
public:
    explicit FakeAppContext(engine::BinaryMessenger& messenger)
        : messenger_(messenger)
    {
        engine_.addImportPath(QStringLiteral("qrc:/"));
    }
    ~FakeAppContext() override { shutdown(); }

    QQmlEngine& qmlEngine() override { return engine_; }
    engine::BinaryMessenger& messenger() override { return messenger_; }
    const std::vector<std::string>& arguments() const override { return arguments_; }
    // The host's command line after the program path.
    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    QString assetsPath() const override { return {}; }
    void runApp(std::unique_ptr<QQuickItem> root) override
    {
        root_ = std::move(root);
        ++runs;
    }
    QQuickItem* rootView() const override { return root_.get(); }
    void addShutdownCallback(std::function<void()> callback) override { shutdown_.push_back(std::move(callback)); }

    // As the engine does: the app's callbacks, then its view.
    void shutdown()
    {
        auto callbacks = std::exchange(shutdown_, {});
        for (auto& callback : callbacks)
            callback();
        root_.reset();
    }

    int runs = 0;

private:
    QQmlEngine engine_;
    engine::BinaryMessenger& messenger_;
    std::vector<std::string> arguments_;
    std::unique_ptr<QQuickItem> root_;
    std::vector<std::function<void()>> shutdown_;
};

} // namespace shell_testing
