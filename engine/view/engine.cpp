#include "view/engine.h"
#include "engine_logging.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace engine {

class Engine::Context final : public AppContext {
public:
    explicit Context(Engine& engine)
        : engine_(engine)
    {
    }

    QQmlEngine& qmlEngine() override { return *engine_.qmlEngine_; }
    BinaryMessenger& messenger() override { return engine_.link_.appSide(); }
    const std::vector<std::string>& arguments() const override { return engine_.project_.entryPointArguments; }
    QString assetsPath() const override { return engine_.project_.assetsPath; }
    void runApp(std::unique_ptr<QQuickItem> root) override { engine_.view_->setRoot(std::move(root)); }
    QQuickItem* rootView() const override { return engine_.view_->root(); }
    void addShutdownCallback(std::function<void()> callback) override
    {
        shutdownCallbacks_.push_back(std::move(callback));
    }

    void shutdown()
    {
        auto callbacks = std::exchange(shutdownCallbacks_, {});
        for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it)
            (*it)();
    }

private:
    Engine& engine_;
    std::vector<std::function<void()>> shutdownCallbacks_;
};

Engine::Engine(EngineProject project, int width, int height)
    : project_(std::move(project))
    , qmlEngine_(std::make_unique<QQmlEngine>())
    , view_(std::make_unique<EngineView>(width, height))
    , context_(std::make_unique<Context>(*this))
{
    // Module QML files live under the resource root (qrc:/<URI>/...).
    qmlEngine_->addImportPath(QStringLiteral("qrc:/"));
}

Engine::~Engine()
{
    context_->shutdown();
    registrars_.clear();
    view_.reset();
    qmlEngine_.reset();
}

bool Engine::load()
{
    if (entry_)
        return true;
    const QString path = project_.appModulePath;
    if (!QFileInfo::exists(path)) {
        error_ = QStringLiteral("app module not found: %1").arg(path);
        return false;
    }
    // Never unloaded: the app's code and statics stay until the process ends.
    // Its symbols bind at their first call: resolving all of them up front
    // holds the first frame for calls most runs never make.
    QLibrary library(path);
    if (!library.load()) {
        error_ = QStringLiteral("cannot load app module %1: %2").arg(path, library.errorString());
        return false;
    }
    auto* symbol = library.resolve(project_.entryPoint.c_str());
    if (!symbol) {
        error_ = QStringLiteral("app module %1 has no entry point %2")
                     .arg(path, QString::fromStdString(project_.entryPoint));
        return false;
    }
    entry_ = reinterpret_cast<AppEntryPoint>(symbol);
    return true;
}

void Engine::run()
{
    if (!entry_ || started_)
        return;
    started_ = true;
    QTimer::singleShot(0, qmlEngine_.get(), [this] {
        qCInfo(lcEngine) << "running app entry point" << project_.entryPoint.c_str();
        entry_(*context_);
    });
}

PluginRegistrar& Engine::registrarForPlugin(const std::string& registrationName)
{
    auto& slot = registrars_[registrationName];
    if (!slot)
        slot = std::make_unique<PluginRegistrar>(registrationName, link_.platformSide(), platformThread_.runner());
    return *slot;
}

void Engine::reloadSystemFonts()
{
    // Qt's font database follows the system's font list by itself; there is
    // no cache of ours to drop.
}

} // namespace engine
