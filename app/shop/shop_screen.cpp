/*
 * Builds the shop tab's membership, plan and bonus cards from the provider's records and decides
 * when those records are fetched again. The first frame, a resume, a return to the tab and a pull
 * lead to refreshIfNeeded(), which may find nothing to do; resumes and route changes count only
 * once the first frame has run. The counter reloadsRunning_ is shared by these reloads and by
 * pressed plan retries, and makes an empty list read as loading. While the plan list stays empty
 * with an error, settlePlansRetry() arms a delayed quiet reload. Coroutines check a QPointer or a
 * ticket after a wait before they touch the screen again. Plan and bonus taps end in the plan
 * sheet, a dialog request or a claim.
 */
#include "shop/shop_screen.h"

#include "api/catalogue/product_catalogue.h"
#include "api/catalogue/variant_json.h"
#include "api/failure_texts.h"
#include "api/records/bonus.h"
#include "api/records/membership.h"
#include "connection/app_lifecycle_watch.h"
#include "core/money_format.h"
#include "core/services/tap_throttle.h"
#include "core/share_bonus_refresh.h"
#include "core/utc_date.h"
#include "l10n/app_localizations.h"
#include "shop/bonus_texts.h"
#include "shop/membership_status.h"
#include "shop/shop_json.h"
#include "shop/shop_logging.h"
#include "ui/views/pull_to_refresh_state.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace quorval {

namespace {

using namespace std::chrono;

using shop_json::fieldOf;
using shop_json::numberAt;
using shop_json::textAt;
using shop_json::variantMap;

// The first of the three fields that is present and not null wins: with a null id and a set uuid,
// the uuid is the identity. A missing user, or one with none of the fields, gets the fixed word.
QString shopIdentityOf(const std::optional<Json>& user)
{
    if (!user || !user->is_object())
        return QStringLiteral("authenticated");
    for (const char* key : {"id", "uuid", "email"}) {
        const Json* value = fieldOf(*user, key);
        if (value && !value->is_null())
            return QString::fromStdString(jsonTextForm(*value));
    }
    return QStringLiteral("authenticated");
}

} // namespace

ShopScreen::ShopScreen(QObject* parent)
    : ShopScreen(std::nullopt, parent)
{
}

ShopScreen::ShopScreen(ShopScreenDependencies dependencies, QObject* parent)
    : ShopScreen(std::optional<ShopScreenDependencies>(std::move(dependencies)), parent)
{
}

ShopScreen::ShopScreen(std::optional<ShopScreenDependencies> dependencies, QObject* parent)
    : ShopPageState(std::move(dependencies), parent)
{
    // The connection is kept so that dispose() can cut it while the object still lives on.
    routeChanges_ = connect(&ShopRoute::instance(), &ShopRoute::locationChanged, this,
        [this](const QString& location) { onRouteChanged(location); });
    // Both the platform's resume and the window's return from the task bar
    // lead here; a resume may so arrive twice, and only the first sees a set
    // share flag.
    lifecycle_ = std::make_unique<AppLifecycleWatch>([this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            onAppResumed();
    });
}

ShopScreen::~ShopScreen()
{
    dispose();
}

// May be called early and again from the destructor: unmount() is false the second time, so the
// release runs once. The retry, the watch and the route connection hold callbacks that capture
// this, so they must go before the screen does.
void ShopScreen::dispose()
{
    if (!unmount())
        return;
    plansRetry_.reset();
    lifecycle_.reset();
    disconnect(routeChanges_);
}

bool ShopScreen::signedIn() const
{
    const ApiProvider* provider = api();
    return provider && provider->isLoggedIn();
}

// The catalogue's own loads raise no provider flag; while this tab's reload
// fetches a list it has none of, the list shows progress, not its empty text.
bool ShopScreen::plansLoading() const
{
    const ApiProvider* provider = api();
    return provider && (provider->isLoading() || (reloadsRunning_ > 0 && provider->products().empty()));
}

// Empty unless nothing is loading, the list is empty and the provider holds a load error. Plans
// already there thus hide a later failure. settlePlansRetry() takes an empty text as no reason to
// retry.
QString ShopScreen::plansError() const
{
    const ApiProvider* provider = api();
    if (!provider || plansLoading() || !provider->products().empty() || !provider->productsLoadError())
        return QString();
    return readableFailureText(*provider->productsLoadError(), view());
}

bool ShopScreen::bonusesLoading() const
{
    const ApiProvider* provider = api();
    // As with the plans, a reload over bonuses already there does not count as loading, so the
    // cards can stay.
    return provider && (provider->isLoadingBonuses() || (reloadsRunning_ > 0 && provider->bonuses().empty()));
}

// --- What the cards show ------------------------------------------------------

QVariantMap ShopScreen::membershipCard()
{
    // The "state" entry tells which others are present: loading and empty come alone, expired adds
    // a title and an expiry text, and the running forms add subtitle, progress, time left and
    // urgency. Without a provider the map is empty.
    QVariantMap card;
    const ApiProvider* provider = api();
    if (!provider)
        return card;
    // Not known yet (just signed in, its answer on the way) is no expiry.
    if (provider->isRefreshingMembership() || provider->isMembershipUnknown()) {
        card.insert(QStringLiteral("state"), QStringLiteral("loading"));
        return card;
    }
    const std::optional<Json>& map = provider->membership();
    // An account that never had a membership has none to show, not an
    // expired one.
    if (!map || map->is_null() || membershipNeverHeld(*map)) {
        card.insert(QStringLiteral("state"), QStringLiteral("empty"));
        return card;
    }
    AppLocalizations& t = texts();
    Membership membership;
    try {
        membership = Membership::fromJson(*map);
    } catch (...) {
        // A map that does not read is no membership to show as running.
        membership = Membership {};
    }
    // Read from the raw map, so a record that failed to parse above still gets its title.
    card.insert(QStringLiteral("title"), membershipStatusTitle(t, *map));
    const QString expiry = formatExpiryDate(membership.expiresAt());
    if (membershipIsExpired(membership)) {
        card.insert(QStringLiteral("state"), QStringLiteral("expired"));
        // Without a readable expiry there is no day to name: "Expired on
        // 1/1/1970" would be the epoch, not the account's.
        const bool dated = tryParseUtcDate(std::string_view(membership.expiredAt)).has_value();
        card.insert(QStringLiteral("expiryText"), dated ? t.expiredOn(expiry) : t.expired());
        return card;
    }
    const bool trial = membershipIsTrial(membership);
    const QString form = trial ? QStringLiteral("trial") : QStringLiteral("active");
    card.insert(QStringLiteral("state"), form);
    // A label sent with the record wins if it is a string; otherwise the text follows from the
    // form, trial or active.
    const Json* label = fieldOf(*map, "status_label");
    card.insert(QStringLiteral("subtitle"),
        label && label->is_string() ? QString::fromStdString(label->get<std::string>())
                                    : membershipStatusLabel(t, form));
    card.insert(QStringLiteral("progress"),
        membershipPeriodProgress(
            QString::fromStdString(membership.updatedAt), QString::fromStdString(membership.expiredAt)));
    card.insert(QStringLiteral("expiryText"), t.validUntil(expiry));
    const auto daysLeft = membershipDaysLeft(membership);
    // Days alone would not do: with 0 days and 5 hours left the text is still shown. It is empty
    // only when days, hours and minutes are all used up.
    const bool anyLeft = daysLeft > 0 || membershipHoursLeft(membership) > 0 || membershipMinutesLeft(membership) > 0;
    card.insert(QStringLiteral("timeLeftText"), anyLeft ? membershipTimeLeftText(t, membership) : QString());
    // The shorter limit is tested first: 7 days gives error, 8 to 14 warning, 15 accent.
    card.insert(QStringLiteral("urgency"),
        daysLeft <= 7        ? QStringLiteral("error")
            : daysLeft <= 14 ? QStringLiteral("warning")
                             : QStringLiteral("accent"));
    return card;
}

// Works on a copy, so the provider's entry stays as it is. The display price comes from
// displayPriceFor(), else from the entry's own price cut to a whole number (59.9 becomes 59), else
// it is 0. purchaseMembership() later charges by this field, so a change here changes what is
// paid.
Json ShopScreen::toDisplayPlan(const Json& entry)
{
    Json plan = entry;
    const QString name = textAt(entry, "name");
    if (const auto code = storeProductCodes(name))
        plan["apple_sku"] = code->toStdString();
    plan["billing"] = "onetime";
    if (const auto display = displayPriceFor(name))
        plan["display_price"] = *display;
    else if (const auto price = numberAt(entry, "price"))
        plan["display_price"] = static_cast<std::int64_t>(*price);
    else
        plan["display_price"] = 0;
    if (const auto usd = displayPriceUsdFor(name))
        plan["displayPriceUsd"] = *usd;
    // Set for every plan, to null where there is no badge: plans() reads the key with operator[]
    // on a const object, which requires it to exist.
    plan["badge"] = name == QLatin1String("Annual") ? Json("MOST_POPULAR") : Json(nullptr);
    return plan;
}

QVariantList ShopScreen::plans()
{
    QVariantList cards;
    const ApiProvider* provider = api();
    if (!provider)
        return cards;
    AppLocalizations& t = texts();
    for (const Json& entry : normalizeProducts(provider->products())) {
        // onPlanTap() runs the same conversion, so the sheet gets the same figures as the card.
        const Json plan = toDisplayPlan(entry);
        const QString badge = localizeBadge(t,
            plan["badge"].is_string() ? std::optional<QString>(QString::fromStdString(plan["badge"].get<std::string>()))
                                      : std::nullopt);
        QVariantMap card;
        card.insert(QStringLiteral("id"), textAt(plan, "id"));
        card.insert(QStringLiteral("plan"), variantMap(plan));
        card.insert(QStringLiteral("title"), ProductHelper::getProductName(t, textAt(plan, "name")));
        // A plan without a period counts as 30 days.
        card.insert(QStringLiteral("subtitle"), formatPeriodDuration(t, numberAt(plan, "period").value_or(30.0)));
        card.insert(QStringLiteral("badge"), badge);
        card.insert(QStringLiteral("highlighted"), !badge.isEmpty());
        // In the price entries an empty text stands for a price that is not known or, for the
        // original price, no discount.
        card.insert(QStringLiteral("usdAnchorPrice"), formatUsdAnchorPrice(plan).value_or(QString()));
        const auto usd = numberAt(plan, "displayPriceUsd");
        card.insert(QStringLiteral("usdPrice"), usd ? formatUsd(*usd) : QString());
        card.insert(QStringLiteral("audOriginalPrice"), planHasDiscount(plan) ? formatOriginalPrice(plan) : QString());
        card.insert(QStringLiteral("audPrice"), formatPrice(plan));
        cards.push_back(card);
    }
    return cards;
}

QVariantList ShopScreen::bonuses()
{
    QVariantList cards;
    const ApiProvider* provider = api();
    if (!provider)
        return cards;
    AppLocalizations& t = texts();
    std::vector<Json> shown;
    for (const Json& bonus : provider->bonuses()) {
        if (textAt(bonus, "name") != QLatin1String("refer_bonus"))
            shown.push_back(bonus);
    }
    // Moves the share bonus to the front and keeps the others in order: a, share_bonus, b becomes
    // share_bonus, a, b. An unstable partition could shuffle the cards between two reads.
    std::stable_partition(shown.begin(), shown.end(),
        [](const Json& bonus) { return textAt(bonus, "name") == QLatin1String("share_bonus"); });
    for (const Json& map : shown) {
        Bonus bonus;
        try {
            bonus = Bonus::fromJson(map);
        } catch (...) {
            // A record that does not parse keeps its card with the name alone; the other fields
            // stay at their defaults.
            bonus.name = textAt(map, "name").toStdString();
        }
        const QString name = QString::fromStdString(bonus.name);
        const bool available = bonus.available.value_or(false);
        // Available wins: a bonus flagged both claimed and available can be claimed again and
        // shows as available.
        const bool claimed = bonus.claimed.value_or(false) && !available;
        QVariantMap card;
        card.insert(QStringLiteral("name"), name);
        card.insert(QStringLiteral("bonus"), variantMap(map));
        card.insert(QStringLiteral("title"), bonusTitle(t, name));
        card.insert(QStringLiteral("duration"), bonusDurationText(t, bonus.days));
        card.insert(QStringLiteral("state"),
            available     ? QStringLiteral("available")
                : claimed ? QStringLiteral("claimed")
                          : QStringLiteral("locked"));
        card.insert(QStringLiteral("share"), name == QLatin1String("share_bonus"));
        card.insert(QStringLiteral("claiming"), claiming_.contains(name));
        cards.push_back(card);
    }
    return cards;
}

// --- Hooks ------------------------------------------------------------------

void ShopScreen::onFirstFrame()
{
    if (!isMounted())
        return;
    // Comes before the reload, so that changes the reload causes already reach the page.
    followProvider();
    // The reload asks for the rules as well.
    auto reload = refreshIfNeeded(false);
    Q_UNUSED(reload);
    // Opens the way for onAppResumed() and onRouteChanged(), which return at once until then and
    // so cannot start a reload ahead of the first.
    initialLoadDone_ = true;
    // onRouteChanged() needs an earlier location to recognise a return; without this the first
    // change could not count as one.
    if (!lastLocation_ && !ShopRoute::instance().location().isEmpty())
        lastLocation_ = ShopRoute::instance().location();
    Q_EMIT changed();
}

void ShopScreen::onAppResumed()
{
    if (!initialLoadDone_ || !isMounted())
        return;
    // After a share just the bonuses are loaded, and the general reload is left out for this
    // resume.
    if (takePendingShareBonusRefresh()) {
        auto bonuses = refreshBonusesAfterShare();
        Q_UNUSED(bonuses);
        return;
    }
    auto reload = refreshIfNeeded(false);
    Q_UNUSED(reload);
}

void ShopScreen::onRouteChanged(const QString& location)
{
    if (!initialLoadDone_ || !isMounted())
        return;
    // Both locations are compared by prefix: coming from elsewhere into the shop counts, moving
    // between two locations under the shop's prefix does not.
    const bool returned
        = location.startsWith(shopLocation) && lastLocation_ && !lastLocation_->startsWith(shopLocation);
    lastLocation_ = location;
    if (returned) {
        auto reload = refreshIfNeeded(false);
        Q_UNUSED(reload);
    }
}

void ShopScreen::startPullToRefresh(const QJSValue& done)
{
    PullToRefreshState::resolveWhenDone(onPullToRefresh(), done);
}

QString ShopScreen::currentIdentity(const ApiProvider& api)
{
    return shopIdentityOf(api.user());
}

// Two early returns guard the load. The first applies when plans and bonuses are there and nothing
// asks for more. The second limits reloads for an empty list to one per reloadThrottle. A forced
// call, a changed identity or a missing two-year plan passes both.
QCoro::Task<> ShopScreen::refreshIfNeeded(bool force)
{
    const QPointer<ShopScreen> self(this);
    const QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    // Stands before the early returns, so the rules are asked for even when the lists need no
    // reload.
    askRulesIfMissing();
    const bool isSignedIn = provider->isLoggedIn();
    // Forgotten on sign-out, so that the next sign-in is not compared with the account before it.
    if (!isSignedIn)
        lastIdentity_.reset();
    const QString identity = currentIdentity(*provider);
    const bool identityChanged = shopIdentityChanged(identity, force, isSignedIn, lastIdentity_);
    const std::vector<Json> planList = provider->products();
    const bool plansPresent = !planList.empty();
    const bool bonusesPresent = !provider->bonuses().empty();
    // An empty list is not a missing plan: it stays under the throttle, whereas a list that lacks
    // the two-year plan goes past it.
    const bool planMissing = plansPresent && !hasTwoYearPlan(planList);
    if (!force && !identityChanged && !planMissing && plansPresent && bonusesPresent)
        co_return;

    const milliseconds now = deps_.clock->now();
    if (!force && !identityChanged && !planMissing && lastReloadAt_ && now - *lastReloadAt_ < reloadThrottle)
        co_return;
    // Set before the first wait: reloads started meanwhile see it.
    lastReloadAt_ = now;

    ++reloadsRunning_;
    Q_EMIT changed();
    // Runs on each way out from here, a throwing load included, so the counter cannot stay raised
    // and leave the page loading forever. The screen may be gone by then, hence the test of its
    // pointer.
    const auto running = qScopeGuard([self] {
        if (!self)
            return;
        // Must fall before settlePlansRetry(): while the counter is raised an empty list reads as
        // loading, plansError() is then empty and no retry would be armed.
        --self->reloadsRunning_;
        self->settlePlansRetry();
        Q_EMIT self->changed();
    });
    co_await provider->loadShop();
    if (!self || !provider)
        co_return;
    if (planMissing) {
        // Named before it is awaited: GCC 12 runs the destructor of a
        // lambda written inside a co_await twice, and the second release of
        // its QPointer frees the provider's guard block under the others.
        auto loading = loadShopDataIfPlanMissing(planList, [provider]() -> QCoro::Task<> {
            if (provider)
                co_await provider->loadShopData(false);
        });
        co_await std::move(loading);
        if (!self || !provider)
            co_return;
    }
    if (identityChanged) {
        co_await provider->refreshMembership();
        if (!self)
            co_return;
        // Stored only after the membership has come. If the refresh throws, the old value remains
        // and the next call still sees a changed account.
        lastIdentity_ = identity;
    }
    rebuild();
}

void ShopScreen::retryPlans()
{
    Q_EMIT feedbackRequested();
    auto reload = reloadPlans();
    Q_UNUSED(reload);
}

// One plan reload runs at a time. A pressed one raises reloadsRunning_ and so shows progress; a
// quiet one leaves the counter alone and the card as it is.
QCoro::Task<> ShopScreen::reloadPlans(PlansReload how)
{
    const AnswerRound::Ticket shown = shownTicket();
    const QPointer<ApiProvider> provider = api();
    const bool pressed = how == PlansReload::pressed;
    if (!shown || !provider || plansLoading())
        co_return;
    if (plansReloading_) {
        // A press while a quiet retry is on its way joins it, shown from now.
        if (pressed && !plansReloadShown_) {
            plansReloadShown_ = true;
            ++reloadsRunning_;
            Q_EMIT changed();
        }
        co_return;
    }
    // Drops a retry still waiting for its time, since this reload takes its place.
    plansRetry_.reset();
    plansReloading_ = true;
    plansReloadShown_ = pressed;
    if (pressed) {
        ++reloadsRunning_;
        Q_EMIT changed();
    }
    const QString errorBefore = plansError();
    co_await provider->loadShop();
    if (!shown)
        co_return;
    // The backend that was missed may have missed the rules as well.
    askRulesIfMissing();
    plansReloading_ = false;
    // Asks the member, not the parameter: a quiet reload joined by a press has had the counter
    // raised on the way and must lower it here. Quiet start, press (+1), end (-1) leaves it where
    // it was.
    const bool wasShown = std::exchange(plansReloadShown_, false);
    if (wasShown)
        --reloadsRunning_;
    // Comes after the flag and the counter are reset, because either of them would keep the next
    // retry from being armed.
    settlePlansRetry();
    // A retry that found the backend as it was leaves the card as it was;
    // what the provider did change it has told already.
    if (wasShown || plansError() != errorBefore)
        rebuild();
}

// Called when a reload ends. Plans that arrived drop the waiting retry and set the delay back to
// the first; an error with an empty list arms one more retry. With a first delay of 5 s and a
// longest of 60 s the waits would be 5, 10, 20, 40, 60 and then 60 again.
void ShopScreen::settlePlansRetry()
{
    if (!isMounted())
        return;
    const ApiProvider* provider = api();
    if (!provider || !provider->products().empty()) {
        plansRetry_.reset();
        plansRetryDelay_ = plansRetryFirst;
        return;
    }
    // A reload on its way settles when it ends.
    if (plansRetry_ || plansReloading_ || plansError().isEmpty())
        return;
    // Taken before the doubling, so this retry waits the current delay and the next one the
    // longer.
    const std::chrono::milliseconds delay = plansRetryDelay_;
    plansRetryDelay_ = std::min(plansRetryDelay_ * 2, plansRetryLongest);
    plansRetry_ = deps_.clock->callAfter(delay, [this] {
        // Cleared first, because reloadPlans() may return early, and a handle left here would keep
        // settlePlansRetry() from arming another.
        plansRetry_.reset();
        auto reload = reloadPlans(PlansReload::quiet);
        Q_UNUSED(reload);
    });
}

// Tells whether the loader ran. An empty list returns false: with no plans at all there is nothing
// to call incomplete.
QCoro::Task<bool> ShopScreen::loadShopDataIfPlanMissing(std::vector<Json> plans, std::function<QCoro::Task<>()> loader)
{
    if (plans.empty() || hasTwoYearPlan(plans))
        co_return false;
    co_await loader();
    co_return true;
}

QCoro::Task<> ShopScreen::refreshBonusesAfterShare()
{
    const QPointer<ShopScreen> self(this);
    const QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    co_await provider->loadBonuses(true);
    if (self)
        rebuild();
}

// Until the rules have come (they carry the US$ prices), every reload asks
// for them: a first ask that failed, offline or before the endpoint was
// known, would leave the prices out for the whole run.
void ShopScreen::askRulesIfMissing()
{
    const ApiProvider* provider = api();
    if (!provider || provider->hasRules() || rulesAsked_)
        return;
    // The coroutine runs up to its first wait within this call, so rulesAsked_ is already set when
    // a second caller gets here.
    auto rules = refreshRules();
    Q_UNUSED(rules);
}

QCoro::Task<> ShopScreen::refreshRules()
{
    const QPointer<ShopScreen> self(this);
    const QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    // One ask at a time: a resume and a return to the tab come together.
    rulesAsked_ = true;
    // A failure is swallowed so that the flag below is cleared; otherwise one failed ask would
    // block all later ones.
    try {
        co_await provider->loadRules();
    } catch (...) {
    }
    if (!self)
        co_return;
    rulesAsked_ = false;
    rebuild();
}

QCoro::Task<> ShopScreen::onPullToRefresh()
{
    const QPointer<ShopScreen> self(this);
    const QPointer<ApiProvider> provider = api();
    if (provider)
        co_await provider->loadShopData(true);
    if (!self)
        co_return;
    // Forced, so neither full lists nor a recent reload stop it. The pull ends only when this has
    // ended too.
    co_await refreshIfNeeded(true);
}

// --- Taps -------------------------------------------------------------------

void ShopScreen::togglePlans()
{
    Q_EMIT feedbackRequested();
    plansExpanded_ = !plansExpanded_;
    Q_EMIT changed();
}

void ShopScreen::toggleBonuses()
{
    Q_EMIT feedbackRequested();
    bonusesExpanded_ = !bonusesExpanded_;
    Q_EMIT changed();
}

// The view passes just an id, and the plan is looked up in the provider's current list. If a
// reload has removed it meanwhile, no sheet opens.
void ShopScreen::onPlanTap(const QString& planId)
{
    const ApiProvider* provider = api();
    if (!provider || !tapThrottle(QStringLiteral("product_card_") + planId))
        return;
    Q_EMIT feedbackRequested();
    for (const Json& entry : normalizeProducts(provider->products())) {
        if (textAt(entry, "id") == planId) {
            auto sheet = openPlanSheet(toDisplayPlan(entry));
            Q_UNUSED(sheet);
            return;
        }
    }
}

void ShopScreen::onBonusTap(const QString& name)
{
    // The busy test comes first, so a tap on a card whose claim is under way does not reach the
    // throttle.
    if (claiming_.contains(name) || !tapThrottle(QStringLiteral("bonus_card_") + name))
        return;
    Q_EMIT feedbackRequested();
    // The share bonus is not claimed here: its record goes out with the signal, and the claim path
    // below is for the other bonuses.
    if (name == QLatin1String("share_bonus")) {
        const ApiProvider* provider = api();
        if (!provider)
            return;
        for (const Json& bonus : provider->bonuses()) {
            if (textAt(bonus, "name") == name) {
                Q_EMIT shareBonusDialogRequested(variantMap(bonus));
                return;
            }
        }
        return;
    }
    auto claim = claimBonusAction(name);
    Q_UNUSED(claim);
}

void ShopScreen::onSignedOutBonusTap(const QString& name)
{
    // Uses the same key as onBonusTap(), so both taps on one bonus share a throttle.
    if (!tapThrottle(QStringLiteral("bonus_card_") + name))
        return;
    Q_EMIT feedbackRequested();
    deps_.navigation.push(registerLocation);
}

// None without a provider or with an empty list, in which case the upgrade and renew taps open no
// sheet.
std::optional<Json> ShopScreen::dearestPlan() const
{
    const ApiProvider* provider = api();
    if (!provider || provider->products().empty())
        return std::nullopt;
    return pickDearestPlan(normalizeProducts(provider->products()));
}

void ShopScreen::onUpgradeTap()
{
    if (!tapThrottle(QStringLiteral("trial_upgrade_button")))
        return;
    Q_EMIT feedbackRequested();
    // The plain plan entry: no rule price, store code or billing.
    if (const auto plan = dearestPlan()) {
        auto sheet = openPlanSheet(*plan);
        Q_UNUSED(sheet);
    }
}

void ShopScreen::onRenewTap()
{
    Q_EMIT feedbackRequested();
    auto renew = onRenewPressed();
    Q_UNUSED(renew);
}

void ShopScreen::signIn()
{
    Q_EMIT feedbackRequested();
    deps_.navigation.push(loginLocation);
}

QString ShopScreen::bonusTitleOf(const QVariantMap& bonus)
{
    return bonusTitle(texts(), bonus.value(QStringLiteral("name")).toString());
}

QString ShopScreen::bonusDurationOf(const QVariantMap& bonus)
{
    // A map without days counts as 0.
    return bonusDurationText(texts(), bonus.value(QStringLiteral("days")).toDouble());
}

QCoro::Task<> ShopScreen::onRenewPressed()
{
    if (!tapThrottle(QStringLiteral("renew_membership_button")))
        co_return;
    Q_EMIT feedbackRequested();
    if (const auto plan = dearestPlan())
        co_await openPlanSheet(*plan);
}

QCoro::Task<> ShopScreen::claimBonusAction(QString name)
{
    const AnswerRound::Ticket shown = shownTicket();
    const QPointer<ApiProvider> provider = api();
    if (!provider || claiming_.contains(name))
        co_return;
    const QPointer<ShopScreen> self(this);
    // Entered before the wait: the card turns busy at once, and a second claim of the same bonus
    // returns above.
    claiming_.insert(name);
    Q_EMIT changed();
    // Past the limit the card stays busy; the late answer is told when it
    // comes.
    auto guarded = untilAnswered([name](ApiProvider& api) { return api.claimBonus(name); });
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!self)
        co_return;
    // Done before the checks on page and session, so that the card does not stay busy when the
    // outcome is not told. Only the screen itself must still exist for this.
    claiming_.remove(name);
    Q_EMIT changed();
    // The session that asked ended on the way: its outcome is told to
    // nobody, the page shows nothing of it.
    if (!shown || result.sessionEnded)
        co_return;
    // Needs both an answer and a true in it: a successful request that carries false, or no data,
    // is told as a failure.
    const bool claimed = result.success && result.data.value_or(false);
    if (claimed) {
        Q_EMIT feedbackRequested();
        show(ShopMessageKind::success, texts().bonusClaimedSuccessfully());
    } else {
        show(ShopMessageKind::error, texts().failedToClaimBonus());
    }
}

} // namespace quorval
