/*
 * Carries one referral share from the tap in the bonus sheet to the bonus claim. A run finds the
 * referral code, builds the links and message, closes the sheet, opens the chosen target and, once
 * the share went out, claims the bonus. What the run needs from the dialog is copied or read
 * before the sheet closes, because the dialog may be destroyed during a wait. A session ticket
 * taken before the first wait decides whether the bonus is still claimed and its outcome told.
 * Services come in as replaceable functions, with defaults filled in when the dialog is built.
 */
#include "referral/referral_share_dialog.h"

#include "api/api_provider.h"
#include "api/api_service.h"
#include "channels/method_channel.h"
#include "core/app_messenger.h"
#include "core/services/gallery_saver.h"
#include "core/services/share_sheet.h"
#include "core/share_bonus_refresh.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "plugins/platform_plugins.h"
#include "referral/referral_links.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"
#include "ui/messenger/vmx_messenger.h"

#include <QColor>
#include <QQmlEngine>
#include <QQuickWindow>

namespace quorval {

namespace {

const QString kPlaceholder = QStringLiteral("...");
const QUrl kDialogUrl(QStringLiteral("qrc:/Quorval/Referral/invite/ReferralShareDialog.qml"));

// The dialog's view of the provider.
class ProviderShareSource final : public ReferralShareSource {
public:
    explicit ProviderShareSource(ApiProvider* api)
        : api_(api)
    {
    }
    QCoro::Task<> loadReferralCode() override
    {
        // The copy lives in the coroutine's own frame. With the provider gone the task ends at
        // once, and referralCode() then gives an empty string.
        QPointer<ApiProvider> api = api_;
        if (api)
            co_await api->loadReferralCode();
    }
    QString referralCode() const override { return api_ ? api_->referralCode() : QString(); }
    std::optional<nlohmann::ordered_json> currentUser() const override { return api_ ? api_->user() : std::nullopt; }
    QCoro::Task<> loadReferralShortDomains() override
    {
        QPointer<ApiProvider> api = api_;
        if (api)
            co_await api->loadReferralShortDomains();
    }
    QVariantList referralShortDomains() const override
    {
        QVariantList list;
        if (api_)
            for (const QString& domain : api_->referralShortDomains())
                list << domain;
        return list;
    }
    // A missing provider counts as a refused claim, so claimShareBonus() still tells the user that
    // it failed.
    QCoro::Task<bool> claimBonus(QString name) override
    {
        QPointer<ApiProvider> api = api_;
        if (!api)
            co_return false;
        co_return co_await api->claimBonus(std::move(name));
    }

private:
    // A claim can hold this source after the sheet is gone, so the provider may be destroyed
    // first. Each method checks the pointer and falls back to an empty answer.
    QPointer<ApiProvider> api_;
};

// The host's URL launcher, asked directly: http and https only get out.
QCoro::Task<bool> askLauncher(const char* method, QUrl url)
{
    namespace launcher = engine::plugins::url_launcher;
    engine::BinaryMessenger* messenger = appMessenger();
    if (!messenger)
        co_return false;
    // The channel is a local of the coroutine, so it lasts until the reply has arrived.
    engine::MethodChannel channel(*messenger, launcher::kMethodChannel);
    // FullyEncoded keeps the escapes made by encodeUriComponent(): a "%26" inside the message
    // stays "%26" and does not become an "&" that would start a new query pair.
    const engine::MethodResponse response
        = co_await channel.call(method, url.toString(QUrl::FullyEncoded).toStdString());
    const bool* answer = response.value.getIf<bool>();
    // True needs a successful reply that holds a bool with the value true. An error, or an answer
    // of another type, counts as no; the pointer is tested before it is read.
    co_return response.kind == engine::MethodResponse::Kind::success&& answer&&* answer;
}

// Built at first use, so it does not depend on the order in which static objects are initialised.
// While it is empty, resolved() supplies all the functions.
std::optional<ReferralShareDialog::Dependencies>& defaultDependencies()
{
    static std::optional<ReferralShareDialog::Dependencies> dependencies;
    return dependencies;
}

// Kept until the program ends, so a reference to the fallback set stays valid however long a run
// takes.
AppLocalizations& english()
{
    static const std::unique_ptr<AppLocalizations> messages = AppLocalizations::forLocale(localeFromCode("en"));
    return *messages;
}

// Fills only the functions left empty, so a caller can replace one service and keep the defaults
// for the rest.
ReferralShareDialog::Dependencies resolved(ReferralShareDialog::Dependencies dependencies)
{
    // The provider is looked up at each share, not when the dialog is built. Without one the
    // source is null, and resolveReferralCode() answers that with an empty code.
    if (!dependencies.source)
        dependencies.source = []() -> std::unique_ptr<ReferralShareSource> {
            ApiProvider* api = findApiProvider();
            return api ? std::make_unique<ProviderShareSource>(api) : nullptr;
        };
    if (!dependencies.showMessage)
        dependencies.showMessage = [](bool error, const QString& text) {
            if (error)
                VmxMessenger::showError(nullptr, text);
            else
                VmxMessenger::showSuccess(nullptr, text);
        };
    if (!dependencies.canLaunch)
        dependencies.canLaunch = [](QUrl url) { return askLauncher(engine::plugins::url_launcher::kCanLaunch, url); };
    if (!dependencies.openUrl)
        dependencies.openUrl = [](QUrl url) { return askLauncher(engine::plugins::url_launcher::kLaunch, url); };
    if (!dependencies.markShareBonusPending)
        dependencies.markShareBonusPending = [] { setPendingShareBonusRefresh(true); };
    if (!dependencies.texts)
        dependencies.texts = [](const QQuickItem* view) -> ReferralShareDialog::Texts {
            // The scope owns the set and outlives the sheet.
            const QPointer<LocalizationScope> scope = view ? LocalizationScope::nearest(view) : nullptr;
            // The scope is found once from the view, but its messages are read at each call. The
            // guarded pointer turns a destroyed scope into the English set instead of a dangling
            // reference.
            return [scope]() -> const AppLocalizations& {
                return scope && scope->messages() ? *scope->messages() : english();
            };
        };
    return dependencies;
}

// A value of the user record as a code: text or number, trimmed, with the
// placeholder counting as none.
QString cleanedCode(const nlohmann::ordered_json& user, const char* key)
{
    if (!user.is_object())
        return {};
    const auto found = user.find(key);
    if (found == user.end() || found->is_null())
        return {};
    QString text;
    if (found->is_string())
        text = QString::fromStdString(found->get<std::string>());
    else if (found->is_number_integer())
        text = QString::number(found->get<std::int64_t>());
    else if (found->is_number())
        text = QString::number(found->get<double>());
    else
        return {};
    text = text.trimmed();
    return text == kPlaceholder ? QString() : text;
}

// Gives the share sheet a rectangle in scene coordinates that is never empty.
QRectF anchorOf(const QQuickItem* view)
{
    if (view && view->width() > 0 && view->height() > 0)
        return view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    // A view without a size is replaced by a one by one rectangle at the window's centre: a 400 by
    // 800 window gives (200, 400, 1, 1).
    if (view && view->window())
        return QRectF(view->window()->width() / 2.0, view->window()->height() / 2.0, 1, 1);
    return QRectF(0, 0, 1, 1);
}

} // namespace

const std::array<ShareTemplate, 6>& shareTemplates()
{
    const QString message = QStringLiteral("{message}");
    const QString url = QStringLiteral("{url}");
    static const std::array<ShareTemplate, 6> rows = {{
        {QStringLiteral("twitter"), QStringLiteral("X (Twitter)"), QStringLiteral("X"),
            QStringLiteral("https://x.com/intent/tweet"), {{QStringLiteral("text"), message}}},
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp"), QStringLiteral("WhatsApp"),
            QStringLiteral("https://wa.me/"), {{QStringLiteral("text"), message}}},
        {QStringLiteral("telegram"), QStringLiteral("Telegram"), QStringLiteral("Telegram"),
            QStringLiteral("https://t.me/share/url"),
            {{QStringLiteral("url"), url}, {QStringLiteral("text"), message}}},
        {QStringLiteral("wechat"), QStringLiteral("WeChat"), QStringLiteral("WeChat"),
            QStringLiteral("weixin://dl/moments"), {{QStringLiteral("text"), message}}},
        {QStringLiteral("facebook"), QStringLiteral("Facebook"), QStringLiteral("Facebook"),
            QStringLiteral("https://www.facebook.com/sharer/sharer.php"), {{QStringLiteral("u"), url}}},
        {QStringLiteral("reddit"), QStringLiteral("Reddit"), QStringLiteral("Reddit"),
            QStringLiteral("https://www.reddit.com/submit"),
            {{QStringLiteral("url"), url}, {QStringLiteral("title"), QStringLiteral("{title}")}}},
    }};
    return rows;
}

// The pointer leads into a static table, so it may be held across waits. An unknown key gives
// null.
const ShareTemplate* shareTemplate(const QString& key)
{
    for (const ShareTemplate& row : shareTemplates())
        if (row.key == key)
            return &row;
    return nullptr;
}

QString encodeUriComponent(const QString& text)
{
    // The listed characters are kept besides letters, digits and "-._~". So "a b&c" becomes
    // "a%20b%26c" and "é" becomes "%C3%A9". The result is plain ASCII, which makes the Latin-1
    // conversion lossless.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

// Only the query values are filled; the address and the keys go out as the row has them. For the
// WhatsApp row and the message "Hi you", the address is followed by "?text=Hi%20you".
QString fillShareTemplate(const ShareTemplate& row, const QString& message, const QString& url, const QString& title)
{
    QString address = row.address;
    QStringList pairs;
    for (const auto& [key, value] : row.query) {
        QString filled = value;
        // One pass over the placeholders, so a message that itself holds
        // "{url}" is not filled again.
        QString out;
        // The index walks the template value, not the output. The numbers 9, 5 and 7 are the
        // lengths of the three placeholders, so a renamed placeholder needs its comparison length
        // and its step changed together.
        for (qsizetype i = 0; i < filled.size();) {
            if (filled.mid(i, 9) == QLatin1String("{message}")) {
                out += encodeUriComponent(message);
                i += 9;
            } else if (filled.mid(i, 5) == QLatin1String("{url}")) {
                out += encodeUriComponent(url);
                i += 5;
            } else if (filled.mid(i, 7) == QLatin1String("{title}")) {
                out += encodeUriComponent(title);
                i += 7;
            } else {
                // Text outside a placeholder is copied without encoding, so a template value must
                // already be fit for a query.
                out += filled[i];
                ++i;
            }
        }
        pairs << key + u'=' + out;
    }
    return pairs.isEmpty() ? address : address + u'?' + pairs.join(u'&');
}

QString ReferralShareContent::shareMessage(const AppLocalizations& texts) const
{
    return shortLink.isEmpty() ? texts.referralShareText(code, mainLink)
                               : texts.referralShareTextWithDownload(code, shortLink, mainLink);
}

// The source is used again after the wait, so the caller must keep it alive until the task ends,
// as share() does with its shared pointer.
QCoro::Task<QString> resolveReferralCode(ReferralShareSource* source)
{
    if (!source)
        co_return QString();
    // A failed reload is not the end: the code the provider already holds is still tried, and then
    // the user record.
    try {
        co_await source->loadReferralCode();
    } catch (...) {
    }
    QString code = source->referralCode().trimmed();
    if (code == kPlaceholder)
        code.clear();
    if (!code.isEmpty())
        co_return code;
    try {
        const auto user = source->currentUser();
        if (user) {
            // The order matters: "code" wins. If it is missing, null or the placeholder,
            // "referral_code" is tried.
            for (const char* key : {"code", "referral_code"}) {
                const QString fromUser = cleanedCode(*user, key);
                if (!fromUser.isEmpty())
                    co_return fromUser;
            }
        }
    } catch (...) {
    }
    co_return QString();
}

ReferralShareContent buildReferralShareContent(const ReferralShareSource* source, const QString& code)
{
    ReferralShareContent content;
    content.code = code;
    // Without a domain the short link stays empty, and link() and shareMessage() then fall back to
    // the main link alone.
    const auto domain = source ? firstShortDomain(source->referralShortDomains()) : std::nullopt;
    content.shortLink = domain ? shortReferralLink(code, *domain) : QString();
    content.mainLink = referralLink(code);
    return content;
}

QCoro::Task<ReferralShareContent> loadReferralShareContent(ReferralShareSource* source, QString code)
{
    if (source) {
        try {
            // A failure here must not stop the share: the main link needs only the code, and any
            // domains already held are still used.
            co_await source->loadReferralShortDomains();
        } catch (...) {
        }
    }
    co_return buildReferralShareContent(source, code);
}

ReferralShareDialog::ReferralShareDialog(QObject* parent)
    : ReferralShareDialog(defaultDependencies().value_or(Dependencies {}), parent)
{
}

ReferralShareDialog::ReferralShareDialog(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(resolved(std::move(dependencies)))
{
}

ReferralShareDialog::~ReferralShareDialog() = default;

// Applies to dialogs built afterwards; an existing one keeps the functions it resolved in its
// constructor.
void ReferralShareDialog::setDefaultDependencies(std::optional<Dependencies> dependencies)
{
    defaultDependencies() = std::move(dependencies);
}

void ReferralShareDialog::setBonus(const QVariantMap& bonus)
{
    if (bonus == bonus_)
        return;
    bonus_ = bonus;
    Q_EMIT changed();
}

void ReferralShareDialog::setSelectedTarget(int index)
{
    // The indexes follow the order of targets(): 0 is the system sheet, 1 WhatsApp, 2 Telegram. An
    // index such as 3 leaves the selection as it was.
    if (index < 0 || index > 2 || index == selectedTarget_)
        return;
    selectedTarget_ = index;
    Q_EMIT changed();
}

// The position in this list is the index that share() receives, so a reordered or added entry also
// needs changes there and in the range check of setSelectedTarget().
QVariantList ReferralShareDialog::targets() const
{
    return {
        QVariantMap {{QStringLiteral("name"), texts().systemShareSheet()}, {QStringLiteral("icon"), 0xF1E0},
            {QStringLiteral("brand"), false}, {QStringLiteral("color"), QColor(0x9C, 0x27, 0xB0)}},
        QVariantMap {{QStringLiteral("name"), QStringLiteral("WhatsApp")}, {QStringLiteral("icon"), 0xF232},
            {QStringLiteral("brand"), true}, {QStringLiteral("color"), QColor(0x25, 0xD3, 0x66)}},
        QVariantMap {{QStringLiteral("name"), QStringLiteral("Telegram")}, {QStringLiteral("icon"), 0xF2C6},
            {QStringLiteral("brand"), true}, {QStringLiteral("color"), QColor(0x00, 0x88, 0xCC)}},
    };
}

void ReferralShareDialog::attach(QQuickItem* view)
{
    view_ = view;
    // The first target's name depends on the view's language, so the list has to be read again
    // once the view is known.
    Q_EMIT changed();
}

void ReferralShareDialog::dismissed()
{
    // No closeRequested here, unlike close(): the sheet is already going. A waiting run sees the
    // flag after its next wait and stops.
    open_ = false;
}

void ReferralShareDialog::tapTarget(int index)
{
    hapticFeedback();
    setSelectedTarget(index);
}

void ReferralShareDialog::tapShare()
{
    if (!open_)
        return;
    hapticFeedback();
    // Dropping the task does not cancel it: a QCoro coroutine runs on to its end without its Task
    // object.
    auto run = share(selectedTarget_);
    Q_UNUSED(run);
}

// A bonus without a name, or with a null one, is claimed as "share_bonus".
QString ReferralShareDialog::bonusName() const
{
    const QVariant name = bonus_.value(QStringLiteral("name"));
    return name.isValid() && !name.isNull() ? name.toString() : QStringLiteral("share_bonus");
}

const AppLocalizations& ReferralShareDialog::texts() const
{
    return dependencies_.texts(view_)();
}

void ReferralShareDialog::close()
{
    // The flag falls before the signal, so a handler that calls back in finds the sheet closed and
    // tapShare() starts nothing.
    open_ = false;
    Q_EMIT closeRequested();
}

QCoro::Task<> ReferralShareDialog::share(int index)
{
    QPointer<ReferralShareDialog> self(this);
    // The run keeps what it needs: the sheet goes away before it ends.
    const Dependencies dependencies = dependencies_;
    Texts texts = dependencies.texts(view_);
    // Shared ownership lets the source pass into the claim, which may outlast this dialog. The
    // bonus name is read now for the same reason.
    std::shared_ptr<ReferralShareSource> source(dependencies.source());
    const QString name = bonusName();
    // The bonus is the sharing account's: a sign-out or another sign-in
    // while the share sheet is up claims nothing for whoever is there then.
    const AnswerRound::Ticket session = ApiService::instance().sessionTicket();

    const QString code = co_await resolveReferralCode(source.get());
    // The dialog may have been destroyed during the wait, so the pointer is tested before the
    // flag. The second wait below needs the same check.
    if (!self || !self->open_)
        co_return;
    if (code.isEmpty()) {
        self->close();
        dependencies.showMessage(true, texts().couldNotLoadReferralCode());
        co_return;
    }
    const ReferralShareContent content = co_await loadReferralShareContent(source.get(), code);
    if (!self || !self->open_)
        co_return;
    // From where the view stands now; the lookup outlives the view.
    texts = dependencies.texts(self->view_);
    // Everything that depends on the view or the dialog is read before close(); from there on the
    // run uses only its own locals.
    const QString link = content.link();
    const QString message = content.shareMessage(texts());
    const QRectF anchor = anchorOf(self->view_);
    const QString title = texts().joinWithReferralCode(texts().appName());
    self->close();
    hapticFeedback();

    if (index == 1 || index == 2) {
        // Both keys are in the table, so the row is used without a null check. A renamed key there
        // must be renamed here too.
        const ShareTemplate* row = shareTemplate(index == 1 ? QStringLiteral("whatsapp") : QStringLiteral("telegram"));
        // Strict parsing rejects a malformed address instead of repairing it. The launcher is then
        // not asked, and the user is told the target could not be opened.
        const QUrl url(fillShareTemplate(*row, message, link, title), QUrl::StrictMode);
        bool opened = false;
        try {
            bool launchable = false;
            if (url.isValid())
                launchable = co_await dependencies.canLaunch(url);
            if (launchable)
                opened = co_await dependencies.openUrl(url);
        } catch (...) {
            opened = false;
        }
        if (!opened) {
            dependencies.showMessage(true, texts().couldNotOpenTarget(row->errorName));
            co_return;
        }
    } else {
        const ShareOutcome outcome = co_await shareSheet().share(message, {}, anchor);
        if (outcome.failed()) {
            dependencies.showMessage(true, texts().couldNotOpenTarget(texts().systemShareSheet()));
            co_return;
        }
        // A sheet the user closed without sharing ends the run silently, with no message and no
        // claim.
        if (outcome.dismissed())
            co_return;
        // A desktop has no share sheet of its own to show: the message went
        // to the clipboard, and the user is told so.
        if (session)
            dependencies.showMessage(false, texts().copiedToClipboard());
    }
    if (!session)
        co_return;
    // Set before the claim is sent, so the shop reloads its bonuses whatever the claim's answer
    // is.
    dependencies.markShareBonusPending();
    // Built before the await: a braced temporary inside a coroutine's
    // co_await trips the compiler.
    ShareClaim claim {dependencies, texts, std::move(source), name, session};
    auto claiming = claimShareBonus(std::move(claim));
    co_await std::move(claiming);
}

// Static and given its data by value, so it touches no dialog and can finish after the sheet is
// destroyed.
QCoro::Task<> ReferralShareDialog::claimShareBonus(ShareClaim claim)
{
    bool claimed = false;
    try {
        // The session is tested before sending as well as after the answer. A missing source
        // leaves the claim counted as failed.
        if (claim.source && claim.session)
            claimed = co_await claim.source->claimBonus(claim.bonusName);
    } catch (...) {
        claimed = false;
    }
    // The bonus was the sharing account's: after a sign-out or another
    // sign-in its outcome is nobody's to hear.
    if (!claim.session)
        co_return;
    if (claimed)
        hapticFeedback();
    claim.dependencies.showMessage(
        !claimed, claimed ? claim.texts().bonusClaimedSuccessfully() : claim.texts().failedToClaimBonus());
}

ReferralShare* ReferralShare::create(QQmlEngine*, QJSEngine*)
{
    // The QML engine asks for the singleton through this function and takes ownership of the
    // object.
    return new ReferralShare;
}

// The bonus travels to the sheet as its "bonus" property. False means that no route was opened.
bool ReferralShare::openShareDialog(QQuickItem* item, const QVariantMap& bonus)
{
    return VmxMessenger::openRoute(item, kDialogUrl, {{QStringLiteral("bonus"), bonus}}) != nullptr;
}

} // namespace quorval
