#pragma once

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "shell/landing/landing_services.h"
#include "ui/pages/page_lifecycle.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The landing screen's state: the boot checks that light up while the
// services main started come up, then the exit fade and the way to the
// dashboard. Every wait is bounded; what the landing stops waiting for goes
// on in the background, and its marks are dropped once the screen is gone.
class LandingScreen : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LandingScreenState)
    Q_PROPERTY(QStringList doneChecks READ doneChecks NOTIFY doneChecksChanged)
    Q_PROPERTY(qreal exitFade READ exitFade NOTIFY exitFadeChanged)
    Q_PROPERTY(QVariantList checks READ checks CONSTANT)

public:
    struct Dependencies {
        std::shared_ptr<Clock> clock;
        // Looked up when the checks run, as the view's providers would be.
        std::function<LandingServices()> services;
        // Whether the landing is still the page shown: a page that replaced
        // it during the fade (the session dialog's sign-in) is not left
        // for the dashboard. The router's own location by default.
        std::function<bool()> isCurrent;
    };

    static constexpr std::chrono::milliseconds fadeDuration {420};
    static constexpr std::chrono::milliseconds fadeStep {16};
    static constexpr std::chrono::milliseconds settingsWait {1500};
    static constexpr std::chrono::milliseconds startupWait {8000};
    static constexpr std::chrono::milliseconds authWait {8000};
    static constexpr std::chrono::milliseconds guestWait {10000};
    static constexpr std::chrono::milliseconds shopWait {8000};
    static inline const QString dashboardLocation = QStringLiteral("/dashboard");

    // From QML: the default dependencies (the system clock and the root
    // view's providers) unless a test has put others in.
    explicit LandingScreen(QObject* parent = nullptr);
    LandingScreen(Dependencies dependencies, QObject* parent = nullptr);
    ~LandingScreen() override;

    static void setDefaultDependencies(std::optional<Dependencies> dependencies);

    // Runs the boot checks once, after the window's next frame.
    Q_INVOKABLE void attachToWindow(QQuickWindow* window);
    // The first frame's hook: marks the trace and starts the boot checks.
    void onFirstFrame();
    // The boot sequence, started and not awaited.
    void startBootChecks();

    void markDone(const QString& id);
    Q_INVOKABLE bool isDone(const QString& id) const;
    // Schedules the exit: the fade, then "/dashboard" while still mounted.
    void finish();
    // Ends the screen's life before it is destroyed: no more marks, no
    // fade, no navigation.
    Q_INVOKABLE void dispose();

    bool isMounted() const { return page_.mounted(); }
    // Counts while the screen is shown.
    AnswerRound::Ticket pageTicket() const { return page_.ticket(); }
    bool isFinishPending() const { return finishTimer_ != nullptr; }
    bool isFading() const { return fadeTimer_ != nullptr; }

    QStringList doneChecks() const { return doneChecks_; }
    qreal exitFade() const { return exitFade_; }
    QVariantList checks() const;
    Q_INVOKABLE QString labelFor(const QString& id, quorval::AppLocalizations* messages) const;

    const std::shared_ptr<Clock>& clock() const { return dependencies_.clock; }
    LandingServices lookUpServices() const;

Q_SIGNALS:
    void doneChecksChanged();
    void exitFadeChanged();
    // The screen's way out; the view hands it to the router.
    void navigate(const QString& location);

private:
    void runFinishTimer();
    void stepFade();

    Dependencies dependencies_;
    // The screen's life; its first frame is the window's, hooked below.
    PageLifecycle page_;
    bool bootStarted_ = false;
    bool navigated_ = false;
    QStringList doneChecks_;
    qreal exitFade_ = 0;
    std::chrono::milliseconds fadeStartedAt_ {0};
    std::unique_ptr<ClockTimer> finishTimer_;
    std::unique_ptr<ClockTimer> fadeTimer_;
    QMetaObject::Connection firstFrame_;
};

} // namespace quorval
