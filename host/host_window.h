#pragma once

#include "view/engine_project.h"
#include "view/view_controller.h"

#include <QPoint>
#include <QQuickWindow>
#include <QSize>

#include <memory>

// The main window: it owns the top-level window the engine renders into,
// and shows it only once the engine has a frame to show.
class HostWindow {
public:
    explicit HostWindow(engine::EngineProject project);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool create(const QString& title, QPoint origin, QSize size);
    QQuickWindow* window() const { return window_.get(); }
    engine::ViewController* viewController() const { return controller_.get(); }

private:
    bool afterCreate();

    engine::EngineProject project_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<engine::ViewController> controller_;
};
