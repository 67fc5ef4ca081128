/*
 * Runs a page's life from attach to dispose, with the round's tickets deciding whether late work
 * still counts.
 */
#include "ui/pages/page_lifecycle.h"

#include "ui/messenger/after_next_frame.h"

#include <QQuickWindow>

namespace quorval {

void PageLifecycle::attach(QObject* owner, QQuickItem* view, std::function<void()> firstLoad)
{
    if (attached_ || !mounted())
        return;
    attached_ = true;
    view_ = view;
    if (!firstLoad)
        return;
    // The ticket is taken now and asked after the frame, so a dispose in between drops the load.
    callAfterNextFrame(view ? view->window() : nullptr, owner, [shown = ticket(), firstLoad = std::move(firstLoad)] {
        if (shown)
            firstLoad();
    });
}

bool PageLifecycle::dispose()
{
    if (!mounted())
        return false;
    life_.close();
    for (const Followed& entry : followed_)
        QObject::disconnect(entry.connection);
    followed_.clear();
    return true;
}

PageLifecycle::Followed& PageLifecycle::followed(const QMetaMethod& signal)
{
    for (Followed& entry : followed_) {
        if (entry.signal == signal)
            return entry;
    }
    // The reference is valid only until another new signal grows the vector, so use it at once.
    return followed_.emplace_back(Followed {signal, {}, {}});
}

} // namespace quorval
