#pragma once

#include "pull_indicator.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace quorval {

// The state of a pull-to-refresh strip: the pointer it tracks, the strip's
// height, the refresh run and the logo's spin, fed by pointer events and
// the scroll positions of the wrapped content. Animated changes follow a
// clock that tests can set.
class PullToRefreshState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal dragOffset READ dragOffset NOTIFY changed)
    Q_PROPERTY(qreal dragStartY READ dragStartY NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY changed)
    Q_PROPERTY(bool isAtTop READ isAtTop NOTIFY changed)
    Q_PROPERTY(int activePointer READ activePointerId NOTIFY changed)
    Q_PROPERTY(qreal spinValue READ spinValue NOTIFY indicatorChanged)
    // The reload: a function that may return a promise (anything with a
    // "then"); its end, or its failure, closes the strip.
    Q_PROPERTY(QJSValue refresh READ refresh WRITE setRefresh NOTIFY refreshChanged)

    // What the indicator reads from the theme and the metrics.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY indicatorChanged)
    Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY indicatorChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY indicatorChanged)
    Q_PROPERTY(QColor tertiary READ tertiary WRITE setTertiary NOTIFY indicatorChanged)
    Q_PROPERTY(qreal logoBox READ logoBox WRITE setLogoBox NOTIFY indicatorChanged)

    // The indicator, recomputed at every change and every spin tick.
    Q_PROPERTY(qreal progress READ progress NOTIFY indicatorChanged)
    Q_PROPERTY(bool indicatorVisible READ indicatorVisible NOTIFY indicatorChanged)
    Q_PROPERTY(bool showsLogo READ showsLogo NOTIFY indicatorChanged)
    Q_PROPERTY(bool showsLabel READ showsLabel NOTIFY indicatorChanged)
    Q_PROPERTY(qreal logoScale READ logoScale NOTIFY indicatorChanged)
    Q_PROPERTY(qreal logoOpacity READ logoOpacity NOTIFY indicatorChanged)
    Q_PROPERTY(qreal logoRotationDegrees READ logoRotationDegrees NOTIFY indicatorChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY indicatorChanged)
    Q_PROPERTY(QString label READ label NOTIFY indicatorChanged)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY indicatorChanged)
    Q_PROPERTY(qreal labelOpacity READ labelOpacity NOTIFY indicatorChanged)
    Q_PROPERTY(QVariantList shadows READ shadows NOTIFY indicatorChanged)

public:
    using Clock = std::function<std::chrono::milliseconds()>;
    using RefreshTask = std::function<QCoro::Task<>()>;

    static constexpr double kStartThreshold = 10;
    static constexpr double kDragFactor = 0.5;
    static constexpr double kMaximumOffset = 160;
    static constexpr double kTriggerOffset = 120;
    static constexpr double kHoldOffset = 100;
    static constexpr std::chrono::milliseconds kOffsetDuration {400};
    static constexpr std::chrono::milliseconds kSpinDuration {1200};

    explicit PullToRefreshState(QObject* parent = nullptr);
    ~PullToRefreshState() override;

    // Pointer events, with the pointer's vertical window position.
    Q_INVOKABLE void pointerDown(int pointer, qreal y);
    Q_INVOKABLE void pointerMove(int pointer, qreal y);
    Q_INVOKABLE void pointerUp(int pointer);
    Q_INVOKABLE void pointerCancel(int pointer);
    // A scroll start or update of any scrollable inside the content, with
    // its position (0 at its start).
    Q_INVOKABLE void scrollUpdate(qreal pixels);

    // A C++ reload instead of the QML one.
    void setRefreshTask(RefreshTask task) { refreshTask_ = std::move(task); }
    // A screen's answer to a pull from QML (the promise's `done`): calls it
    // once `refresh` has run its course, good or failed, so the strip stays
    // open exactly as long as the reload and a second pull finds it busy.
    static void resolveWhenDone(QCoro::Task<> refresh, QJSValue done);
    // Time for the animations; the frame ticks read it.
    void setClock(Clock clock);
    // One frame: advances the animations to the clock's time.
    void tick();

    qreal dragOffset() const { return dragOffset_; }
    qreal dragStartY() const { return dragStartY_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool isDragging() const { return isDragging_; }
    bool isAtTop() const { return isAtTop_; }
    std::optional<int> activePointer() const { return activePointer_; }
    int activePointerId() const { return activePointer_.value_or(-1); }
    qreal spinValue() const { return spin_; }
    bool isAnimating() const { return offsetRun_.has_value() || spinStart_.has_value(); }

    const QJSValue& refresh() const { return refresh_; }
    void setRefresh(const QJSValue& refresh);

    bool dark() const { return input_.dark; }
    void setDark(bool dark);
    QColor primary() const { return input_.primary; }
    void setPrimary(const QColor& color);
    QColor secondary() const { return input_.secondary; }
    void setSecondary(const QColor& color);
    QColor tertiary() const { return input_.tertiary; }
    void setTertiary(const QColor& color);
    qreal logoBox() const { return input_.logoBox; }
    void setLogoBox(qreal box);

    const PullIndicator& indicator() const { return indicator_; }
    qreal progress() const { return indicator_.progress; }
    bool indicatorVisible() const { return indicator_.visible; }
    bool showsLogo() const { return indicator_.showsLogo; }
    bool showsLabel() const { return indicator_.showsLabel; }
    qreal logoScale() const { return indicator_.logoScale; }
    qreal logoOpacity() const { return indicator_.logoOpacity; }
    qreal logoRotationDegrees() const;
    QColor accentColor() const { return indicator_.accent; }
    QString label() const { return indicator_.label; }
    QColor labelColor() const { return indicator_.labelColor; }
    qreal labelOpacity() const { return indicator_.labelOpacity; }
    QVariantList shadows() const;

    // The end of a reload, good or failed; called by the reload's waiters.
    void refreshEnded(const std::optional<QString>& failure);

Q_SIGNALS:
    void changed();
    void indicatorChanged();
    void refreshChanged();

private:
    struct OffsetRun {
        double from = 0;
        double target = 0;
        std::chrono::milliseconds start {0};
        std::function<void()> completed;
    };

    void setDragOffset(double offset);
    void animateOffsetTo(double target, std::function<void()> completed = {});
    void runRefresh();
    void startReload();
    void updateIndicator();
    void keepTicking();

    double dragOffset_ = 0;
    double dragStartY_ = 0;
    bool isRefreshing_ = false;
    bool isAtTop_ = true;
    bool isDragging_ = false;
    std::optional<int> activePointer_;

    std::optional<OffsetRun> offsetRun_;
    std::optional<std::chrono::milliseconds> spinStart_;
    double spin_ = 0;

    QJSValue refresh_;
    RefreshTask refreshTask_;
    PullIndicator::Input input_;
    PullIndicator indicator_;
    Clock clock_;
    QTimer frames_;
};

} // namespace quorval
