/*
 * Drives the referral tabs: it loads each tab's data through a replaceable loader, reads the
 * results back from the API provider and turns them into maps and list rows for the view. A change
 * in the provider refills the two list models where their source differs, then tells the view to
 * read the rest again. Loads are coroutines sharing a set of loaded tabs and a count of running
 * code loads, which holds the downline back until the code load has ended. The copy, share and
 * save actions report through the view, and those that wait test a page ticket before they go on.
 */
#include "referral/referral_screen.h"

#include "api/api_provider.h"
#include "core/record_list_model.h"
#include "core/services/gallery_saver.h"
#include "core/services/share_sheet.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "referral/referral_figures.h"
#include "referral/referral_links.h"
#include "referral/referral_money.h"
#include "ui/messenger/vmx_messenger.h"
#include "ui/views/pull_to_refresh_state.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QJSValue>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QScopeGuard>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace quorval {

namespace {

// The provider's own loads.
class ProviderLoads final : public ReferralLoads {
public:
    explicit ProviderLoads(ApiProvider* api)
        : api_(api)
    {
    }
    bool isLoggedIn() const override { return api_ && api_->isLoggedIn(); }
    QCoro::Task<> loadReferralCode() override { return run(&ApiProvider::loadReferralCode); }
    QCoro::Task<> loadReferralShortDomains() override { return run(&ApiProvider::loadReferralShortDomains); }
    QCoro::Task<> loadReferralRules() override { return run(&ApiProvider::loadReferralRules); }
    QCoro::Task<> loadDownline() override { return run(&ApiProvider::loadDownline); }
    QCoro::Task<> loadCommissionData(bool force) override
    {
        QPointer<ApiProvider> api = api_;
        if (api)
            co_await api->loadCommissionData(force);
    }

private:
    // Takes the load as a member pointer so that the loads without arguments share one null check.
    // With the provider gone the task ends normally without loading anything.
    QCoro::Task<> run(QCoro::Task<> (ApiProvider::*load)())
    {
        QPointer<ApiProvider> api = api_;
        if (api)
            co_await (api.data()->*load)();
    }
    QPointer<ApiProvider> api_;
};

// A static inside a function is built at its first use, so it does not depend on the order in
// which other files set up their globals. While it is empty, a new screen starts from a blank set
// that resolved() fills.
std::optional<ReferralScreen::Dependencies>& defaultDependencies()
{
    static std::optional<ReferralScreen::Dependencies> dependencies;
    return dependencies;
}

// The capture boundary's pixels at one image pixel per logical pixel.
QCoro::Task<std::optional<QImage>> grabAtOnePixel(QQuickItem* item)
{
    QPointer<QQuickItem> target(item);
    // An item can only be grabbed while it belongs to a window. The lower limit of 1 also keeps
    // the rounded size below from becoming 0; a width of 359.6 asks for 360 pixels.
    if (!target || !target->window() || !target->isVisible() || target->width() < 1 || target->height() < 1)
        co_return std::nullopt;
    const QSize size(qRound(target->width()), qRound(target->height()));
    QSharedPointer<QQuickItemGrabResult> grab = target->grabToImage(size);
    if (!grab)
        co_return std::nullopt;
    // A window that never renders gives no image rather than a wait for ever.
    const auto ready = co_await qCoro(grab.data(), &QQuickItemGrabResult::ready, std::chrono::seconds(5));
    if (!ready)
        co_return std::nullopt;
    QImage image = grab->image();
    if (image.isNull())
        co_return std::nullopt;
    // Makes the image's logical size equal its pixel size, whatever ratio the grab gave it.
    image.setDevicePixelRatio(1);
    co_return image;
}

// Fills only the parts left unset, so a caller can replace one dependency and keep the rest. The
// class calls these functions without testing them for emptiness, so a new dependency needs a
// default here too.
ReferralScreen::Dependencies resolved(ReferralScreen::Dependencies dependencies)
{
    if (!dependencies.api)
        dependencies.api = [] { return findApiProvider(); };
    if (!dependencies.loads)
        dependencies.loads
            = [](ApiProvider* api) -> std::unique_ptr<ReferralLoads> { return std::make_unique<ProviderLoads>(api); };
    if (!dependencies.showMessage)
        dependencies.showMessage = [](QQuickItem* view, bool error, const QString& text) {
            if (error)
                VmxMessenger::showError(view, text);
            else
                VmxMessenger::showSuccess(view, text);
        };
    if (!dependencies.copyText)
        dependencies.copyText = [](const QString& text) {
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                clipboard->setText(text);
        };
    if (!dependencies.capture)
        dependencies.capture = &grabAtOnePixel;
    if (!dependencies.nowMs)
        dependencies.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return dependencies;
}

// Built on first use and then kept; texts() falls back to it when the view offers no messages, for
// example before a view is attached.
AppLocalizations& english()
{
    static const std::unique_ptr<AppLocalizations> messages = AppLocalizations::forLocale(localeFromCode("en"));
    return *messages;
}

// The item's rectangle in scene coordinates, which tells the share sheet where it was opened from.
// A missing or zero-sized item gives a 1 by 1 rectangle at the origin rather than an empty one.
QRectF anchorOf(QQuickItem* item)
{
    if (!item || item->width() <= 0 || item->height() <= 0)
        return QRectF(0, 0, 1, 1);
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QVariantList toVariant(const std::vector<QString>& list)
{
    QVariantList out;
    for (const QString& entry : list)
        out << entry;
    return out;
}

// A failed write may leave some bytes in the buffer, so the result is then empty instead of
// partial. Callers take empty to mean that no image could be made.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

ReferralScreen::ReferralScreen(QObject* parent)
    : ReferralScreen(defaultDependencies().value_or(Dependencies {}), parent)
{
}

ReferralScreen::ReferralScreen(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(resolved(std::move(dependencies)))
    , team_(new RecordListModel(QStringLiteral("id"), this))
    , commissions_(new RecordListModel(QStringLiteral("id"), this))
{
    // A provider lookup that throws counts as having no provider: the screen still exists, with
    // empty lists and available() false.
    try {
        api_ = dependencies_.api();
    } catch (...) {
        api_ = nullptr;
    }
    if (api_) {
        loads_ = dependencies_.loads(api_);
        // The lists are fed before the signal goes out, so whoever handles changed() finds the
        // models already up to date.
        page_.follow(api_.data(), &ApiProvider::changed, this, [this] {
            feedLists(false);
            Q_EMIT changed();
        });
    }
    feedLists(true);
}

ReferralScreen::~ReferralScreen()
{
    dispose();
}

// The default constructor copies this set, so a change here reaches only screens created
// afterwards.
void ReferralScreen::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

void ReferralScreen::attach(QQuickItem* view)
{
    page_.attach(this, view, [this] {
        // The load is not awaited. A QCoro task starts at once and runs on after its handle is
        // dropped.
        auto load = loadTab(0);
        Q_UNUSED(load);
    });
    // The rows now speak the view's language.
    feedLists(true);
}

// The rows hold finished texts such as dates with month names, so they are rebuilt even though
// their source data is the same. The signal then renews the values the view reads directly.
void ReferralScreen::retranslate()
{
    feedLists(true);
    Q_EMIT changed();
}

// The destructor runs this as well, so after an explicit call it runs a second time.
void ReferralScreen::dispose()
{
    page_.dispose();
}

// Loads a tab's data unless it is already marked as loaded; force skips that check. The index is
// marked only after its loads end, so one that throws is tried again on the next visit. Without a
// login nothing is marked either, and the tab loads once the user has signed in and selects it
// again.
QCoro::Task<> ReferralScreen::loadTab(int index, bool force)
{
    QPointer<ReferralScreen> self(this);
    if (!api_ || !loads_ || !loads_->isLoggedIn())
        co_return;
    if (!force && loadedTabs_.contains(index))
        co_return;
    ReferralLoads* loads = loads_.get();
    switch (index) {
    case 0: {
        // Both loads start when they are called and so overlap; the awaits below only wait for
        // their ends.
        auto code = loadCode(loads);
        auto domains = loads->loadReferralShortDomains();
        co_await std::move(code);
        co_await std::move(domains);
        break;
    }
    case 1: {
        // This tab also needs the data of tabs 0 and 2. They are marked as soon as their loads
        // start, so that switching to one of them meanwhile does not fetch the same data twice. A
        // fresh screen starts four loads here; with both tabs already marked, only the rules are
        // loaded.
        std::vector<QCoro::Task<>> running;
        if (!loadedTabs_.contains(0)) {
            running.push_back(loadCode(loads));
            running.push_back(loads->loadReferralShortDomains());
            loadedTabs_.insert(0);
        }
        running.push_back(loads->loadReferralRules());
        if (!loadedTabs_.contains(2)) {
            // Has to come after loadCode() above, which has by then raised the count that this
            // load waits on.
            running.push_back(loadDownlineAfterCode(loads));
            loadedTabs_.insert(2);
        }
        for (auto& task : running)
            co_await std::move(task);
        break;
    }
    case 2:
        co_await loadDownlineAfterCode(loads);
        break;
    case 3:
        // Only this load is told about force; the others take no such argument.
        co_await loads->loadCommissionData(force);
        break;
    default:
        break;
    }
    // The screen may have been destroyed during a wait, so its members are touched only through
    // the guarded pointer.
    if (self)
        self->loadedTabs_.insert(index);
}

// Counts the running code loads for loadDownlineAfterCode(). The guard lowers the count on a
// normal end and on an exception alike, so a failed code load still releases the downline. With
// two loads running, only the end of the last one emits the signal.
QCoro::Task<> ReferralScreen::loadCode(ReferralLoads* loads)
{
    QPointer<ReferralScreen> self(this);
    ++codeLoadsRunning_;
    const auto settled = qScopeGuard([self] {
        if (self && --self->codeLoadsRunning_ == 0)
            Q_EMIT self->codeLoadSettled();
    });
    co_await loads->loadReferralCode();
}

// Holds the downline request back while a code load is running. The count is read again after each
// wake-up, so a code load started in the meantime is waited for too.
QCoro::Task<> ReferralScreen::loadDownlineAfterCode(ReferralLoads* loads)
{
    QPointer<ReferralScreen> self(this);
    // The code's own guard ends it within its time; the limit here only
    // keeps a lost signal from holding the tab for good.
    while (self && self->codeLoadsRunning_ > 0)
        co_await qCoro(self.data(), &ReferralScreen::codeLoadSettled, std::chrono::seconds(35));
    // After the wait the raw pointer is used only if the screen still exists and still owns that
    // loader.
    if (!self || !self->loads_ || self->loads_.get() != loads)
        co_return;
    co_await loads->loadDownline();
}

QCoro::Task<> ReferralScreen::refreshTabs()
{
    const AnswerRound::Ticket shown = page_.ticket();
    // Has to happen before the load: a forced load of tab 1 still skips the parts whose tabs are
    // marked, and would leave the code, domains and downline as they were. The other tabs reload
    // when they are next selected.
    loadedTabs_.clear();
    co_await loadTab(currentTab_, true);
    // The ticket is tested before anything of the screen is used, because the page may have been
    // disposed of during the load.
    if (shown)
        Q_EMIT changed();
}

void ReferralScreen::refresh()
{
    auto run = refreshTabs();
    Q_UNUSED(run);
}

void ReferralScreen::pullRefresh(const QJSValue& done)
{
    PullToRefreshState::resolveWhenDone(refreshTabs(), done);
}

void ReferralScreen::setCurrentTab(int index)
{
    // Selecting the current tab again neither signals nor loads.
    if (index == currentTab_)
        return;
    currentTab_ = index;
    // The signal goes out before the load starts, so the view can switch tabs without waiting for
    // data.
    Q_EMIT currentTabChanged();
    auto load = loadTab(index);
    Q_UNUSED(load);
}

void ReferralScreen::setEarningsPeriod(const QString& period)
{
    // Only "month" and "year" are accepted; any other text leaves the current period in place.
    if (period == earningsPeriod_ || (period != QLatin1String("month") && period != QLatin1String("year")))
        return;
    earningsPeriod_ = period;
    Q_EMIT changed();
}

bool ReferralScreen::useWideInviteLayout() const
{
    // The variable's presence decides, not its value: even when set to "0" or to nothing it turns
    // the wide layout off.
    return !qEnvironmentVariableIsSet("QUORVAL_TEST_RUN");
}

bool ReferralScreen::available() const
{
    return !api_.isNull();
}

bool ReferralScreen::showTabs() const
{
    if (!api_)
        return false;
    // The tabs stay hidden only while a load runs and there is neither a code nor a referral to
    // show. Once one of them is there, a reload does not make the tabs disappear.
    return !api_->isLoading() || !api_->referralCode().isEmpty() || !api_->referrals().empty();
}

QString ReferralScreen::code() const
{
    return api_ ? api_->referralCode() : QString();
}

QVariantMap ReferralScreen::tierBadge() const
{
    // Without a provider the badge shows tier 1. The index is clamped to the five styles, so the
    // lookup below stays in range for any tier number.
    const int index = tierStyleIndex(api_ ? api_->referralTier() : 1);
    const TierStyle& style = tierStyles()[static_cast<size_t>(index)];
    return {{QStringLiteral("name"), style.name}, {QStringLiteral("icon"), tierIconForName(style.icon)},
        {QStringLiteral("color"), style.color}};
}

QString ReferralScreen::shortLink() const
{
    if (!api_ || !isUsableReferralCode(code()))
        return {};
    // Only one domain is tried. For the entries " ", "a b" and a valid host, the blank is skipped,
    // "a b" is chosen and fails the host check, and the link is empty.
    const auto domain = firstShortDomain(toVariant(api_->referralShortDomains()));
    return domain ? shortReferralLink(code(), *domain) : QString();
}

QString ReferralScreen::mainLink() const
{
    return isUsableReferralCode(code()) ? referralLink(code()) : QString();
}

// Prefers the short link. Unlike mainLink(), which is empty for an unusable code, this falls back
// to the bare web address, so the poster still has something to point to.
QString ReferralScreen::posterLink() const
{
    const QString link = shortLink();
    return link.isEmpty() ? referralLink(code()) : link;
}

double ReferralScreen::bonusDays() const
{
    return api_ ? referBonusDays(api_->bonuses()) : 1.0;
}

// Gathers the provider's figures and the localised level names, has buildTiersView() do the
// arithmetic and formats the result for the view. The map is empty without a provider, and it has
// no "next" entry when there is no next tier.
QVariantMap ReferralScreen::tiers() const
{
    QVariantMap out;
    if (!api_)
        return out;
    const AppLocalizations& t = texts();
    TiersInput input;
    input.tier = api_->referralTier();
    input.rewards = api_->referralRewards();
    input.firstCommissionPercent = api_->firstCommissionRatePercent();
    input.commissionStats = api_->commissionStats();
    input.levelCounts = api_->downlineLevelCounts();
    input.newThisMonth = api_->downlineNewThisMonth();
    input.levelNames = {
        t.directReferral(), t.secondaryReferral(), t.tertiaryReferral(), t.quaternaryReferral(), t.quinaryReferral()};
    const TiersView view = buildTiersView(input);
    out[QStringLiteral("hasRules")] = view.hasRules;
    // An unknown percentage goes out as an invalid value, which the view can tell apart from a
    // real 0.
    out[QStringLiteral("firstPercent")]
        = view.firstCommissionPercent ? QVariant(qint64(*view.firstCommissionPercent)) : QVariant();
    QVariantList levels;
    for (const ReferralLevelView& level : view.levels) {
        levels << QVariantMap {{QStringLiteral("position"), level.position}, {QStringLiteral("name"), level.name},
            {QStringLiteral("members"), qint64(level.members)},
            {QStringLiteral("newThisMonth"), qint64(level.newThisMonth)},
            {QStringLiteral("commission"), formatReferralAud(level.commissionCents)},
            {QStringLiteral("commissionRate"), qint64(level.commissionRate)}, {QStringLiteral("icon"), level.icon},
            {QStringLiteral("color"), level.color}};
    }
    out[QStringLiteral("levels")] = levels;
    if (view.next) {
        const NextTierView& next = *view.next;
        const TierStyle& style = tierStyles()[static_cast<size_t>(next.styleIndex)];
        // The figures are finished texts: 30 members against a threshold of 50 read "30 / 50". The
        // progress values stay numbers for the bars.
        out[QStringLiteral("next")] = QVariantMap {{QStringLiteral("name"), tierDisplayName(t, next.name)},
            {QStringLiteral("icon"), tierIconForName(style.icon)}, {QStringLiteral("color"), style.color},
            {QStringLiteral("membersFigure"),
                QString::number(next.totalMembers) + QStringLiteral(" / ") + QString::number(next.memberThreshold)},
            {QStringLiteral("commissionFigure"),
                formatReferralAud(next.totalEarned) + QStringLiteral(" / ")
                    + formatReferralAud(next.commissionThreshold)},
            {QStringLiteral("membersMet"), next.membersMet}, {QStringLiteral("commissionMet"), next.commissionMet},
            {QStringLiteral("memberProgress"), next.memberProgress},
            {QStringLiteral("commissionProgress"), next.commissionProgress}};
    }
    return out;
}

QAbstractItemModel* ReferralScreen::team() const
{
    return team_;
}

QAbstractItemModel* ReferralScreen::commissionRecords() const
{
    return commissions_;
}

// Sets a model's rows only when its source differs from the copy kept at the last feed, so an
// unrelated provider change does not reset the lists. Passing true skips the comparison, which a
// change of language needs because the source stays the same.
void ReferralScreen::feedLists(bool always)
{
    if (!api_) {
        team_->clear();
        commissions_->clear();
        return;
    }
    // The downline is ranked whole; only its first ten commission records
    // are shown.
    if (always || api_->downlineData() != fedDownline_) {
        // The copy has to be stored before the rows are built, since teamRows() reads the copy and
        // not the provider. The commission records below follow the same order.
        fedDownline_ = api_->downlineData();
        team_->setRows(teamRows());
    }
    const std::vector<ReferralJson>& history = api_->commissionHistory();
    // The smaller of size and 10 keeps the end inside the history: 25 records give 10, 3 records
    // give 3. A change beyond the tenth record therefore does not rebuild the list.
    std::vector<ReferralJson> shown(
        history.begin(), history.begin() + std::ptrdiff_t(std::min<std::size_t>(history.size(), 10)));
    if (always || shown != fedCommissions_) {
        fedCommissions_ = std::move(shown);
        commissions_->setRows(commissionRows());
    }
}

QVariantList ReferralScreen::teamRows() const
{
    QVariantList rows;
    for (const TeamEntry& entry : rankDownline(fedDownline_)) {
        rows << QVariantMap {{QStringLiteral("id"), entry.id}, {QStringLiteral("distance"), qint64(entry.distance)},
            {QStringLiteral("color"), levelColor(entry.distance)}, {QStringLiteral("count"), qint64(entry.count)},
            {QStringLiteral("commission"), formatReferralAud(entry.commission)}};
    }
    return rows;
}

QVariantMap ReferralScreen::earnings() const
{
    QVariantMap out;
    // Without a provider an empty object stands in, and both amounts below take their fallback of
    // 0.
    const ReferralJson stats = api_ ? api_->commissionStats() : ReferralJson::object();
    const double total = jsonNumberAt(stats, "total_earned", 0);
    const double month = jsonNumberAt(stats, "this_month", 0);
    // For "year" the amount is the total earned, shown under the summary caption.
    const bool monthly = earningsPeriod_ == QLatin1String("month");
    const AppLocalizations& t = texts();
    out[QStringLiteral("amount")] = formatReferralAud(monthly ? month : total);
    out[QStringLiteral("caption")] = monthly ? t.thisMonth() : t.earningsSummary();
    // Counts the whole history, so 25 records give 25 although the list shows ten.
    out[QStringLiteral("count")] = qint64(api_ ? api_->commissionHistory().size() : 0);
    return out;
}

QVariantList ReferralScreen::commissionRows() const
{
    const AppLocalizations& t = texts();
    const QStringList months = {t.monthJan(), t.monthFeb(), t.monthMar(), t.monthApr(), t.monthMay(), t.monthJun(),
        t.monthJul(), t.monthAug(), t.monthSep(), t.monthOct(), t.monthNov(), t.monthDec()};
    QVariantList rows;
    for (const ReferralJson& record : fedCommissions_) {
        const CommissionRow row = commissionRow(record, months);
        rows << QVariantMap {{QStringLiteral("id"), recordId(record)}, {QStringLiteral("badge"), row.badge},
            {QStringLiteral("color"), row.color}, {QStringLiteral("date"), row.date},
            {QStringLiteral("amount"), QStringLiteral("+") + formatReferralAud(row.amount)}};
    }
    return rows;
}

void ReferralScreen::setPoster(QQuickItem* poster)
{
    if (poster == poster_)
        return;
    poster_ = poster;
    Q_EMIT posterChanged();
}

// The code "AB12" at 1700000000000 ms gives the prefix followed by "AB12_1700000000000". The time
// keeps repeated saves of one code apart.
QString ReferralScreen::galleryFileName(const QString& code, qint64 ms)
{
    return QLatin1String(kGalleryPrefix) + code + u'_' + QString::number(ms);
}

// Looked up at each call instead of being stored, so a message shown after a wait uses the
// language the view has by then. English serves when there is no view, no scope or no messages in
// it.
const AppLocalizations& ReferralScreen::texts() const
{
    LocalizationScope* scope = page_.view() ? LocalizationScope::nearest(page_.view()) : nullptr;
    return scope && scope->messages() ? *scope->messages() : english();
}

QString ReferralScreen::text(const char* id) const
{
    // An id that names no property gives an empty text.
    return texts().property(id).toString();
}

// Does nothing unless the page is mounted, so callers need not check for a view before they
// report.
void ReferralScreen::message(bool error, const QString& text) const
{
    if (page_.mounted())
        dependencies_.showMessage(page_.view(), error, text);
}

void ReferralScreen::copyCode()
{
    dependencies_.copyText(code());
    hapticFeedback();
    message(false, texts().codeCopied());
}

void ReferralScreen::copyLink(const QString& link)
{
    dependencies_.copyText(link);
    hapticFeedback();
    message(false, texts().linkCopied());
}

void ReferralScreen::tapShareText(QQuickItem* anchor, const QString& link)
{
    hapticFeedback();
    auto run = shareReferralText(anchor, code(), link);
    Q_UNUSED(run);
}

void ReferralScreen::tapSharePoster(QQuickItem* anchor)
{
    hapticFeedback();
    // The link and the code are read at the moment of the tap, so a provider change during the
    // capture does not alter what is sent.
    auto run = sharePoster(anchor, posterLink(), code());
    Q_UNUSED(run);
}

void ReferralScreen::tapSavePoster()
{
    hapticFeedback();
    auto run = savePosterToGallery(code());
    Q_UNUSED(run);
}

// Gives the poster's image, or nothing after telling the user why. Callers therefore add no
// message of their own when the image is missing. Once the ticket no longer holds, it ends
// silently.
QCoro::Task<std::optional<QImage>> ReferralScreen::capturePoster()
{
    const AnswerRound::Ticket shown = page_.ticket();
    if (!poster_ || !poster_->window() || !poster_->isVisible()) {
        message(true, texts().unableToCaptureQrCode());
        co_return std::nullopt;
    }
    std::optional<QImage> image = co_await dependencies_.capture(poster_);
    if (!shown)
        co_return std::nullopt;
    if (!image || image->isNull()) {
        message(true, texts().failedToGenerateImage());
        co_return std::nullopt;
    }
    co_return image;
}

// The texts are taken by value: the caller does not wait for the coroutine, and references could
// outlive what they point to.
QCoro::Task<> ReferralScreen::shareReferralText(QQuickItem* anchor, QString code, QString link)
{
    const AnswerRound::Ticket shown = page_.ticket();
    const QString body = texts().referralCodeLabel() + u' ' + code + u'\n' + link;
    const ShareOutcome outcome = co_await shareSheet().share(body, {}, anchorOf(anchor));
    if (shown)
        tellShareOutcome(outcome);
}

// An outcome that neither failed nor is of the kind "shared" shows no message.
void ReferralScreen::tellShareOutcome(const ShareOutcome& outcome)
{
    if (outcome.failed())
        message(true, texts().failedToShare(outcome.error));
    // A desktop has no share sheet of its own to show: the share went to
    // the clipboard, and the user is told so.
    else if (outcome.kind == ShareOutcome::Kind::shared)
        message(false, texts().copiedToClipboard());
}

QCoro::Task<> ReferralScreen::sharePoster(QQuickItem* anchor, QString link, QString code)
{
    Q_UNUSED(code);
    const AnswerRound::Ticket shown = page_.ticket();
    // The capture below waits, and the tapped item may be destroyed meanwhile. The guarded pointer
    // then reads as null and anchorOf() falls back to its small rectangle.
    QPointer<QQuickItem> anchorItem(anchor);
    const std::optional<QImage> image = co_await capturePoster();
    if (!shown || !image)
        co_return;
    const QByteArray png = pngOf(*image);
    if (png.isEmpty()) {
        message(true, texts().failedToGenerateImage());
        co_return;
    }
    // A literal inside a coroutine's braced list trips the compiler: the
    // file is built first.
    QList<SharedFile> files;
    files.append(SharedFile {png, QString::fromLatin1("image/png")});
    const ShareOutcome outcome = co_await shareSheet().share(link, files, anchorOf(anchorItem));
    if (shown)
        tellShareOutcome(outcome);
}

// Settles the permission before the capture, so a refusal costs no rendering. The ticket is tested
// again after each wait, because any of them can outlast the page.
QCoro::Task<> ReferralScreen::savePosterToGallery(QString code)
{
    const AnswerRound::Ticket shown = page_.ticket();
    GallerySaver& saver = gallerySaver();
    bool granted = co_await saver.hasAccess();
    // Asks only when access is missing and the page is still there, so that no permission prompt
    // appears for a page the user has left.
    if (!granted && shown)
        granted = co_await saver.requestAccess();
    if (!shown)
        co_return;
    if (!granted) {
        message(true, texts().permissionDeniedToSaveImages());
        co_return;
    }
    const std::optional<QImage> image = co_await capturePoster();
    if (!shown || !image)
        co_return;
    const QByteArray png = pngOf(*image);
    if (png.isEmpty()) {
        message(true, texts().failedToGenerateImage());
        co_return;
    }
    // The time is taken after the capture, just before the file is saved.
    const QString name = galleryFileName(code, dependencies_.nowMs());
    const GallerySaveResult result = co_await saver.save(png, name, QLatin1String(kGalleryAlbum));
    if (!shown)
        co_return;
    if (result.saved())
        message(false, texts().qrCodeSavedToGallery());
    else
        message(true, texts().failedToSave(result.error));
}

// The comparison is exact and case sensitive: "Gold" is translated, while "gold" or a provider's
// own tier name comes back as it is. A new standard tier has to be added here as well as in
// isStandardTierName().
QString tierDisplayName(const AppLocalizations& texts, const QString& name)
{
    if (name == QLatin1String("Bronze"))
        return texts.bronze();
    if (name == QLatin1String("Silver"))
        return texts.silver();
    if (name == QLatin1String("Gold"))
        return texts.gold();
    if (name == QLatin1String("Platinum"))
        return texts.platinum();
    if (name == QLatin1String("Diamond"))
        return texts.diamond();
    return name;
}

} // namespace quorval
