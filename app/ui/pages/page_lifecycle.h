#pragma once

#include "core/answer_round.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <functional>
#include <vector>

namespace quorval {

// What a page's state object does around its view: it follows its data
// sources' changes, attaches to one view once, starts its first load after
// that view's next frame, and after dispose shows, changes and loads
// nothing more.
//
// Its round is the page's life: a ticket taken before a wait counts after
// it only while the page is shown and its owner (which holds this object)
// is alive, so it is the one check such a wait needs. A flow the user can
// leave inside the page (Cancel, back) keeps a round of its own besides.
class PageLifecycle {
public:
    PageLifecycle() = default;
    PageLifecycle(const PageLifecycle&) = delete;
    PageLifecycle& operator=(const PageLifecycle&) = delete;

    // `owner` emits `signal` on every `changed` of `source` until dispose.
    template <typename Source, typename Owner>
    bool follow(Source* source, void (Source::*changed)(), Owner* owner, void (Owner::*signal)())
    {
        return follow(source, changed, static_cast<QObject*>(owner), [owner, signal] { Q_EMIT(owner->*signal)(); });
    }

    // `onChange` runs on every `changed` of `source` until dispose. One
    // source per signal: another source in its place replaces the old one,
    // the same one again changes nothing. True when `source` is newly
    // followed (or none is any more).
    template <typename Source, typename... Args, typename Handler>
    bool follow(Source* source, void (Source::*changed)(Args...), QObject* context, Handler onChange)
    {
        if (!mounted())
            return false;
        Followed& entry = followed(QMetaMethod::fromSignal(changed));
        if (entry.source == source)
            return false;
        QObject::disconnect(entry.connection);
        entry.source = source;
        entry.connection
            = source ? QObject::connect(source, changed, context, std::move(onChange)) : QMetaObject::Connection();
        return true;
    }

    // The first call only: `firstLoad` runs after the view's next frame,
    // unless the page is disposed by then or `owner` is gone.
    void attach(QObject* owner, QQuickItem* view, std::function<void()> firstLoad = {});
    // The view is gone: no ticket counts and no source is followed any
    // more. False when that had already happened.
    bool dispose();

    bool mounted() const { return !life_.isClosed(); }
    bool attached() const { return attached_; }
    // A ticket of the page's life, to ask after a wait.
    AnswerRound::Ticket ticket() const { return life_.ticket(); }
    QQuickItem* view() const { return view_; }

private:
    struct Followed {
        QMetaMethod signal;
        QPointer<QObject> source;
        QMetaObject::Connection connection;
    };
    Followed& followed(const QMetaMethod& signal);

    AnswerRound life_;
    QPointer<QQuickItem> view_;
    std::vector<Followed> followed_;
    bool attached_ = false;
};

} // namespace quorval
