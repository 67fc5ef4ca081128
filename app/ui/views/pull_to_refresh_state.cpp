/*
 * Turns one pointer's pull into the height of a strip, starts a reload when the strip is released
 * far enough open, and closes it when the reload ends. The pointer calls set the offset directly
 * during a drag; afterwards timed runs, advanced by tick, move it. A reload is either a C++ task
 * or a QML function that may return a promise, and both finish in refreshEnded. Each change to the
 * offset, refresh flag or spin has to pass through updateIndicator before views see it. Late
 * reload answers are guarded by QPointer, since the state may be gone by then.
 */
#include "pull_to_refresh_state.h"

#include "motion_curves.h"
#include "ui/ui_logging.h"

#include <QElapsedTimer>
#include <QJSEngine>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace quorval {

namespace {

PullToRefreshState::Clock steadyClock()
{
    // Copies of the returned function share this timer and so count from the same moment.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return std::chrono::milliseconds(timer->elapsed()); };
}

void reportFailure(const QString& failure)
{
    // Nobody awaits the refresh run: the failure ends here, logged, and the
    // strip is ready for the next pull.
    qCWarning(lcPull).noquote() << "[PullToRefresh] Refresh failed:" << failure;
}

// Runs a reload to its end; its failure, if any, as text.
QCoro::Task<std::optional<QString>> runToEnd(QCoro::Task<> reload)
{
    // Exceptions become text here, so the waiting coroutines have one path for success and
    // failure.
    try {
        co_await std::move(reload);
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    } catch (...) {
        co_return QStringLiteral("unknown error");
    }
    co_return std::nullopt;
}

QCoro::Task<> awaitReload(QPointer<PullToRefreshState> state, PullToRefreshState::RefreshTask task)
{
    // `task` is a by-value parameter, so the coroutine frame keeps the callable and its captures
    // alive until the reload ends. The state may die during the wait, hence the check after it.
    const std::optional<QString> failure = co_await runToEnd(task());
    if (state)
        state->refreshEnded(failure);
    else if (failure)
        reportFailure(*failure);
}

QCoro::Task<> resolveAfter(QCoro::Task<> refresh, QJSValue done)
{
    const std::optional<QString> failure = co_await runToEnd(std::move(refresh));
    if (failure)
        reportFailure(*failure);
    // Called after a failure as well: `done` means that the run is over, not that it succeeded.
    if (done.isCallable())
        done.call();
}

} // namespace

// Receives the end of a promise that a QML reload returned. It outlives
// the strip, so a late answer finds nothing to touch.
class ReloadWaiter : public QObject {
    Q_OBJECT
public:
    explicit ReloadWaiter(PullToRefreshState* state)
        : state_(state)
    {
    }

    Q_INVOKABLE void resolve(const QJSValue&) { end(std::nullopt); }
    Q_INVOKABLE void reject(const QJSValue& reason) { end(reason.toString()); }

private:
    void end(const std::optional<QString>& failure)
    {
        // The first answer counts. startReload may also reject by hand when chaining fails, and a
        // second end would start another closing run.
        if (done_)
            return;
        done_ = true;
        if (state_)
            state_->refreshEnded(failure);
        else if (failure)
            reportFailure(*failure);
        // Deletion waits for the event loop because the script engine may still be inside a call
        // on this object.
        deleteLater();
    }

    QPointer<PullToRefreshState> state_;
    bool done_ = false;
};

PullToRefreshState::PullToRefreshState(QObject* parent)
    : QObject(parent)
    , clock_(steadyClock())
{
    input_.primary = QColor(0x00, 0x8C, 0xA8);
    input_.secondary = QColor(0x45, 0xDA, 0xE9);
    input_.tertiary = input_.secondary;
    frames_.setTimerType(Qt::PreciseTimer);
    // About 60 frames a second. Positions come from the clock, not from counting ticks, so a late
    // tick does not slow a run.
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, &PullToRefreshState::tick);
    indicator_ = PullIndicator::at(input_);
}

// A reload still running is not cancelled; its end finds the state gone.
PullToRefreshState::~PullToRefreshState() = default;

void PullToRefreshState::setClock(Clock clock)
{
    // An empty function restores the steady clock. Running animations hold start times from the
    // old clock, so change it while nothing moves.
    clock_ = clock ? std::move(clock) : steadyClock();
}

void PullToRefreshState::pointerDown(int pointer, qreal y)
{
    if (isRefreshing_)
        return;
    // The newest press takes over; moves and releases of an earlier pointer are then ignored.
    activePointer_ = pointer;
    dragStartY_ = y;
    isDragging_ = false;
}

void PullToRefreshState::pointerMove(int pointer, qreal y)
{
    if (isRefreshing_ || activePointer_ != pointer)
        return;
    if (!isDragging_ && isAtTop_ && y - dragStartY_ > kStartThreshold) {
        // The strip opens from nothing where the threshold was passed.
        isDragging_ = true;
        // Measuring anew from here keeps the strip from jumping open by the distance already
        // travelled.
        dragStartY_ = y;
        Q_EMIT changed();
    }
    if (!isDragging_)
        return;
    const double d = y - dragStartY_;
    if (d > 0)
        setDragOffset(std::clamp(d * kDragFactor, 0.0, kMaximumOffset));
}

void PullToRefreshState::pointerUp(int pointer)
{
    if (activePointer_ != pointer)
        return;
    activePointer_.reset();
    if (!isDragging_)
        return;
    isDragging_ = false;
    Q_EMIT changed();
    // The offset decides, not the finger's distance, since the two differ by kDragFactor.
    if (dragOffset_ >= kTriggerOffset)
        runRefresh();
    else if (dragOffset_ > 0)
        animateOffsetTo(0);
}

void PullToRefreshState::pointerCancel(int pointer)
{
    if (activePointer_ != pointer)
        return;
    activePointer_.reset();
    const bool wasDragging = isDragging_;
    isDragging_ = false;
    if (wasDragging)
        Q_EMIT changed();
    // During a refresh the offset belongs to the hold or closing run, and a new run here would
    // drop the completion that ends the refresh.
    if (dragOffset_ > 0 && !isRefreshing_)
        animateOffsetTo(0);
}

void PullToRefreshState::scrollUpdate(qreal pixels)
{
    isAtTop_ = pixels <= 0;
}

void PullToRefreshState::setDragOffset(double offset)
{
    if (offset == dragOffset_)
        return;
    dragOffset_ = offset;
    Q_EMIT changed();
    updateIndicator();
}

void PullToRefreshState::animateOffsetTo(double target, std::function<void()> completed)
{
    // A new run stops the one still going; the stopped run never completes.
    offsetRun_ = OffsetRun {dragOffset_, target, clock_(), std::move(completed)};
    keepTicking();
}

void PullToRefreshState::runRefresh()
{
    // Set first, so that pointer calls are ignored and the indicator switches to its refreshing
    // look.
    isRefreshing_ = true;
    Q_EMIT changed();
    animateOffsetTo(kHoldOffset);
    spinStart_ = clock_();
    spin_ = 0;
    updateIndicator();
    keepTicking();
    // Must stay last: a C++ task can finish before it returns, and its closing run must then
    // replace the hold run and clear the spin, not be overwritten by them.
    startReload();
}

void PullToRefreshState::startReload()
{
    if (refreshTask_) {
        // The C++ task takes precedence over a QML function. The returned task is dropped, but a
        // QCoro coroutine runs on without it.
        awaitReload(QPointer<PullToRefreshState>(this), refreshTask_);
        return;
    }
    // A reload that answers at once still ends in a later turn, as a
    // promise would.
    auto endSoon = [this](std::optional<QString> failure) {
        // With `this` as context, the queued call is discarded if the state is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, failure] { refreshEnded(failure); }, Qt::QueuedConnection);
    };
    if (!refresh_.isCallable()) {
        endSoon(std::nullopt);
        return;
    }
    QJSValue reload = refresh_;
    const QJSValue result = reload.call();
    if (result.isError()) {
        endSoon(result.toString());
        return;
    }
    QJSEngine* engine = qjsEngine(this);
    // Any object with a callable `then` is treated as a promise; other results count as a finished
    // reload.
    QJSValue then = result.isObject() ? result.property(QStringLiteral("then")) : QJSValue();
    if (!engine || !then.isCallable()) {
        endSoon(std::nullopt);
        return;
    }
    auto* waiter = new ReloadWaiter(this);
    // The script collector must not free the waiter while the promise is pending; it deletes
    // itself once answered.
    QJSEngine::setObjectOwnership(waiter, QJSEngine::CppOwnership);
    const QJSValue handle = engine->newQObject(waiter);
    const QJSValue chained = then.callWithInstance(
        result, {handle.property(QStringLiteral("resolve")), handle.property(QStringLiteral("reject"))});
    // If `then` throws, no answer may ever come, so the refresh is ended here.
    if (chained.isError())
        waiter->reject(chained);
}

void PullToRefreshState::resolveWhenDone(QCoro::Task<> refresh, QJSValue done)
{
    auto run = resolveAfter(std::move(refresh), std::move(done));
    Q_UNUSED(run);
}

void PullToRefreshState::refreshEnded(const std::optional<QString>& failure)
{
    // The spin stops now, but isRefreshing_ stays true until the strip has closed, which blocks a
    // new pull and keeps the label during the closing run.
    spinStart_.reset();
    spin_ = 0;
    updateIndicator();
    animateOffsetTo(0, [this, failure] {
        isRefreshing_ = false;
        Q_EMIT changed();
        updateIndicator();
        if (failure)
            reportFailure(*failure);
    });
}

void PullToRefreshState::keepTicking()
{
    // Starting an active timer would restart its interval and delay the next frame.
    if (isAnimating() && !frames_.isActive())
        frames_.start();
}

void PullToRefreshState::tick()
{
    const std::chrono::milliseconds now = clock_();
    if (spinStart_) {
        const double turns = static_cast<double>((now - *spinStart_).count()) / kSpinDuration.count();
        // Keeps the fraction of a turn: 2.25 turns become 0.25.
        spin_ = turns - std::floor(turns);
    }
    if (offsetRun_) {
        const double t
            = std::clamp(static_cast<double>((now - offsetRun_->start).count()) / kOffsetDuration.count(), 0.0, 1.0);
        const double eased = curves::easeOutCubic.valueForProgress(t);
        // Works on a copy because the completion may start a new run, which would overwrite the
        // stored function while it executes. The member is reset before the completion for the
        // same reason: a run started there must survive.
        const OffsetRun run = *offsetRun_;
        if (t >= 1.0)
            offsetRun_.reset();
        setDragOffset(run.from + eased * (run.target - run.from));
        if (t >= 1.0 && run.completed)
            run.completed();
    }
    updateIndicator();
    // Checked after the completion, so a run it started keeps the timer going.
    if (!isAnimating())
        frames_.stop();
}

void PullToRefreshState::updateIndicator()
{
    // The palette, dark flag and logo box already sit in input_; just the moving values are copied
    // in here.
    input_.dragOffset = dragOffset_;
    input_.refreshing = isRefreshing_;
    input_.spin = spin_;
    indicator_ = PullIndicator::at(input_);
    Q_EMIT indicatorChanged();
}

void PullToRefreshState::setRefresh(const QJSValue& refresh)
{
    refresh_ = refresh;
    Q_EMIT refreshChanged();
}

void PullToRefreshState::setDark(bool dark)
{
    input_.dark = dark;
    updateIndicator();
}

void PullToRefreshState::setPrimary(const QColor& color)
{
    input_.primary = color;
    updateIndicator();
}

void PullToRefreshState::setSecondary(const QColor& color)
{
    input_.secondary = color;
    updateIndicator();
}

void PullToRefreshState::setTertiary(const QColor& color)
{
    input_.tertiary = color;
    updateIndicator();
}

void PullToRefreshState::setLogoBox(qreal box)
{
    // The box height also sets when logo and label appear, so the indicator is recomputed at once.
    input_.logoBox = box;
    updateIndicator();
}

qreal PullToRefreshState::logoRotationDegrees() const
{
    // The indicator counts in radians and QML rotates in degrees: 0.5 becomes about 28.6.
    return indicator_.logoRotation * 180.0 / std::numbers::pi;
}

QVariantList PullToRefreshState::shadows() const
{
    QVariantList list;
    for (const PullIndicator::Shadow& shadow : indicator_.shadows) {
        // Views read these keys by name, so a renamed key fails at run time, not when compiling.
        list.push_back(QVariantMap {{QStringLiteral("shown"), shadow.shown}, {QStringLiteral("color"), shadow.color},
            {QStringLiteral("offsetX"), shadow.offsetX}, {QStringLiteral("offsetY"), shadow.offsetY},
            {QStringLiteral("blurRadius"), shadow.blurRadius}, {QStringLiteral("spreadRadius"), shadow.spreadRadius}});
    }
    return list;
}

} // namespace quorval

#include "pull_to_refresh_state.moc"
