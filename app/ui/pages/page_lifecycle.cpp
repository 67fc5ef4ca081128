#include "ui/pages/page_lifecycle.h"

#include "ui/messenger/after_next_frame.h"

#include <QQuickWindow>

namespace quorval {

void PageLifecycle::attach(QObject* owner, QQuickItem* view, std::function<void()> firstLoad)
{
    if (attached_ || !mounted_)
        return;
    attached_ = true;
    view_ = view;
    callAfterNextFrame(view ? view->window() : nullptr, owner, [this, firstLoad = std::move(firstLoad)] {
        if (mounted_ && firstLoad)
            firstLoad();
    });
}

void PageLifecycle::dispose()
{
    mounted_ = false;
    QObject::disconnect(sourceConnection_);
}

} // namespace quorval
