#include "host_window.h"

HostWindow::HostWindow(engine::EngineProject project) : project_(std::move(project)) {}

HostWindow::~HostWindow()
{
    controller_.reset();
    window_.reset();
}

bool HostWindow::create(const QString& title, QPoint origin, QSize size)
{
    window_ = std::make_unique<QQuickWindow>();
    window_->setTitle(title);
    window_->setGeometry(QRect(origin, size));
    window_->setColor(Qt::white);
    return afterCreate();
}

bool HostWindow::afterCreate()
{
    controller_ = std::make_unique<engine::ViewController>(window_->width(), window_->height(), project_);
    if (!controller_->engine() || !controller_->view())
        return false;
    controller_->view()->attachTo(window_.get());
    auto* window = window_.get();
    controller_->engine()->callAfterNextFrame([window] { window->showNormal(); });
    controller_->forceRedraw();
    return true;
}
