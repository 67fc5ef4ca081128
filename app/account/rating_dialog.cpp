/*
 * Loads the user's stored rating once, then sends a tapped star count and reports the outcome.
 * Both requests run as coroutines that hold a page ticket and stop after the wait if the dialog
 * has gone. A thrown error is logged and then treated as no rating or as a failed submit.
 * beginSubmit and endSubmit bracket a submit, and submitting_ refuses further taps in between.
 */
#include "account/rating_dialog.h"

#include "account/account_logging.h"

#include <algorithm>

namespace quorval {

RatingDialog::RatingDialog(QObject* parent)
    : RatingDialog(defaultDependencies(), parent)
{
}

RatingDialog::RatingDialog(AccountScreenDependencies dependencies, QObject* parent)
    : QObject(parent)
    , AccountStateBase(dependencies)
{
}

RatingDialog::~RatingDialog()
{
    dispose();
}

void RatingDialog::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
}

void RatingDialog::loadCurrentRating()
{
    // loadStarted_ is never cleared, so a load that failed is not repeated by a second call.
    if (loadStarted_ || !page_.mounted())
        return;
    loadStarted_ = true;
    auto task = runLoad();
    Q_UNUSED(task);
}

QCoro::Task<> RatingDialog::runLoad()
{
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        loading_ = false;
        Q_EMIT stateChanged();
        co_return;
    }
    std::optional<std::int64_t> stored;
    try {
        stored = co_await provider->loadRating();
    } catch (const std::exception& error) {
        qCDebug(lcAccountScreens) << "Loading the rating failed:" << error.what();
    }
    if (!shown)
        co_return;
    // Kept within the five stars: a stored 7 shows as 5, a negative number as 0, and a missing
    // rating also as 0, which submit would refuse.
    stars_ = std::clamp<std::int64_t>(stored.value_or(0), 0, 5);
    loading_ = false;
    Q_EMIT stateChanged();
}

void RatingDialog::submit(int stars)
{
    if (submitting_ || !page_.mounted() || stars < 1 || stars > 5)
        return;
    auto task = runSubmit(stars);
    Q_UNUSED(task);
}

void RatingDialog::beginSubmit(std::int64_t stars)
{
    stars_ = stars;
    submitting_ = true;
    Q_EMIT stateChanged();
}

void RatingDialog::endSubmit()
{
    submitting_ = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> RatingDialog::runSubmit(std::int64_t stars)
{
    const AnswerRound::Ticket shown = page_.ticket();
    Q_EMIT feedbackRequested();
    beginSubmit(stars);
    QPointer<ApiProvider> provider = api();
    if (!provider) {
        endSubmit();
        show(AccountMessageKind::error, texts().failedToSubmitRating());
        co_return;
    }
    bool stored = false;
    try {
        stored = co_await provider->submitRating(stars);
    } catch (const std::exception& error) {
        qCDebug(lcAccountScreens) << "Submitting the rating failed:" << error.what();
    }
    if (!shown)
        co_return;
    // endSubmit is skipped on success: submitting_ stays true, so no other star can be sent while
    // the dialog closes.
    if (stored) {
        Q_EMIT feedbackRequested();
        // The thanks outlive the dialog: shown without its view.
        const QString thanks = texts().thanksForRating();
        Q_EMIT closeRequested();
        deps_.showMessage(nullptr, AccountMessageKind::success, thanks);
        co_return;
    }
    endSubmit();
    show(AccountMessageKind::error, texts().failedToSubmitRating());
}

void RatingDialog::dispose()
{
    page_.dispose();
}

} // namespace quorval
