/*
 * Holds what a shop page works with: resolved dependencies, the view, the texts and the API
 * provider it follows. A change in the provider runs through rebuild() and comes out as this
 * object's own changed(), as long as the page is mounted. Requests go through untilAnswered(),
 * which can tell the user that an outcome is unknown.
 */
#include "shop/shop_page_state.h"

#include "api/api_provider.h"
#include "api/guarded_call.h"
#include "l10n/app_localizations.h"

namespace quorval {

namespace {

std::optional<ShopScreenDependencies>& defaultDependencies()
{
    static std::optional<ShopScreenDependencies> dependencies;
    return dependencies;
}

} // namespace

// Dependencies passed in win over the defaults, and resolved() fills the gaps of either. Defaults
// are read here once, so setting new ones later does not alter an existing page.
ShopPageState::ShopPageState(std::optional<ShopScreenDependencies> dependencies, QObject* parent)
    : QObject(parent)
    , deps_((dependencies ? *dependencies : defaultDependencies().value_or(ShopScreenDependencies {})).resolved())
{
    followProvider();
}

ShopPageState::~ShopPageState() = default;

void ShopPageState::setDefaultDependencies(std::optional<ShopScreenDependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

void ShopPageState::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    view_ = view;
    followProvider();
    Q_EMIT viewChanged();
    Q_EMIT changed();
}

void ShopPageState::setMessages(QObject* messages)
{
    if (messages_ == messages)
        return;
    messages_ = messages;
    Q_EMIT changed();
}

ApiProvider* ShopPageState::api() const
{
    return deps_.findApi ? deps_.findApi() : nullptr;
}

void ShopPageState::followProvider()
{
    page_.follow(api(), &ApiProvider::changed, this, [this] { rebuild(); });
}

bool ShopPageState::unmount()
{
    return page_.dispose();
}

AppLocalizations& ShopPageState::texts()
{
    // An explicitly set message object comes first; null or an object of another type falls back
    // to the view's texts.
    if (auto* messages = qobject_cast<AppLocalizations*>(messages_.data()))
        return *messages;
    return texts_.of(view_);
}

void ShopPageState::show(ShopMessageKind kind, const QString& text)
{
    if (deps_.showMessage)
        deps_.showMessage(view_, kind, text);
}

void ShopPageState::rebuild()
{
    if (page_.mounted())
        Q_EMIT changed();
}

QCoro::Task<RequestResult<bool>> ShopPageState::untilAnswered(std::function<QCoro::Task<bool>(ApiProvider&)> operation)
{
    // Held weakly, since the provider may be gone when the action runs; the operation is then
    // skipped and the answer is false.
    const QPointer<ApiProvider> provider = api();
    const QPointer<ShopPageState> self(this);
    const AnswerRound::Ticket shown = shownTicket();
    auto action = [provider, operation = std::move(operation)]() -> QCoro::Task<bool> {
        if (!provider)
            co_return false;
        co_return co_await operation(*provider);
    };
    // The callback checks both that the page exists and that its ticket holds, so no message
    // appears for a page already left.
    auto guarded = runUntilAnswered(std::move(action), ViewContext(), false, [self, shown] {
        if (self && shown)
            self->show(ShopMessageKind::error, self->texts().requestOutcomeUnknown());
    });
    co_return co_await std::move(guarded);
}

} // namespace quorval
