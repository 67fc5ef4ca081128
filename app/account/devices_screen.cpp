/*
 * Shows the account's devices as a keyed list and runs the loads and removals behind it. The
 * provider's changes arrive as shownChanged once start() has run; that signal makes the QML
 * properties read again and also runs feedDevices, which copies the provider's list and hands the
 * model keys, stamps and a row builder. Loads and removals are coroutines that take a page ticket
 * before waiting and test it before they report anything. The serials in removing_ tie a removal
 * to the busy state and keep the same serial from being sent twice.
 */
#include "account/devices_screen.h"

#include "account/account_display.h"
#include "api/guarded_call.h"
#include "api/provider_json.h"
#include "l10n/localization_scope.h"
#include "ui/views/pull_to_refresh_state.h"
#include "ui/views/text_masks.h"

#include <QVariantMap>

namespace quorval {

namespace {

// A missing key and a JSON null both come back as an empty string, so callers need only one check.
QString textAt(const Json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || found->is_null())
        return QString();
    return provider_json::textOf(*found);
}

} // namespace

DevicesScreen::DevicesScreen(QObject* parent)
    : DevicesScreen(defaultDependencies(), parent)
{
}

DevicesScreen::DevicesScreen(AccountScreenDependencies dependencies, QObject* parent)
    : QObject(parent)
    , AccountStateBase(dependencies)
    , devices_(new RecordListModel(QStringLiteral("serial"), this))
{
    // Whatever may change what is shown (a load, a removal, the provider)
    // may change the devices.
    connect(this, &DevicesScreen::shownChanged, this, &DevicesScreen::feedDevices);
}

DevicesScreen::~DevicesScreen()
{
    dispose();
}

void DevicesScreen::setView(QQuickItem* view)
{
    if (view_ == view)
        return;
    // Set before the signals below: shownChanged runs feedDevices, which picks up the texts again
    // for the new view.
    view_ = view;
    // The platform labels follow the view's language.
    page_.follow(LocalizationScope::attachedTo(view), &LocalizationScopeAttached::messagesChanged, this,
        [this] { feedDevices(); });
    Q_EMIT viewChanged();
    Q_EMIT shownChanged();
}

// A removal counts as busy through removing_, even while the provider itself reports no load.
// Without a provider the answer is false.
bool DevicesScreen::loading() const
{
    const ApiProvider* provider = api();
    return provider && (provider->isLoading() || !removing_.isEmpty());
}

bool DevicesScreen::hasError() const
{
    const ApiProvider* provider = api();
    return provider && provider->lastErrorText().has_value();
}

QString DevicesScreen::errorText() const
{
    const ApiProvider* provider = api();
    return provider ? provider->lastError() : QString();
}

void DevicesScreen::feedDevices()
{
    if (!page_.mounted())
        return;
    // An empty list with a lasting address, so that both branches below give a reference and the
    // provider's list is not copied just to be compared.
    static const ApiProvider::JsonList none;
    const ApiProvider* provider = api();
    const ApiProvider::JsonList& devices = provider ? provider->devices() : none;
    const AppLocalizations* shownTexts = &texts();
    if (devices == fedDevices_ && shownTexts == fedTexts_)
        return;
    // The stamps below hash only the device's JSON, so a change of language leaves them equal
    // although platformLabel differs; the rows must then be rebuilt outright. On the first feed
    // fedTexts_ is null and there is nothing to relabel.
    const bool relabelled = fedTexts_ && shownTexts != fedTexts_;
    // fedRows_ points into this copy, not into the provider's list, which may change before a row
    // is built. Assigning here leaves the old pointers stale, so fedRows_ must be refilled before
    // the model asks for another row.
    if (devices != fedDevices_)
        fedDevices_ = devices;
    fedTexts_ = shownTexts;

    // A device's row is made when the list first shows it.
    fedRows_.clear();
    QStringList keys;
    QList<quint64> stamps;
    for (const Json& entry : fedDevices_) {
        if (!entry.is_object())
            continue;
        // Rows, keys and stamps grow together, after the check above, so that one index fits all
        // three. For an object, a number and another object, fedRows_ holds two pointers and row 1
        // is the third entry.
        fedRows_.push_back(&entry);
        keys.append(textAt(entry, "serial"));
        stamps.append(quint64(std::hash<Json> {}(entry)));
    }
    devices_->setLazyRows(keys, stamps, [this](int row) { return deviceRow(*fedRows_.at(size_t(row))); });
    if (relabelled)
        devices_->rebuildAll();
}

QVariantMap DevicesScreen::deviceRow(const Json& entry)
{
    AppLocalizations& t = texts();
    // Starts from the entry's own fields; the inserts below then replace the ones the view relies
    // on, so that a missing or null name, serial or date reads as empty text.
    QVariantMap device = provider_json::toVariant(entry).toMap();
    const QString serial = textAt(entry, "serial");
    const QString system = textAt(entry, "system");
    const auto current = entry.find("is_current");
    const PlatformGlyph glyph = devicePlatformIcon(system);
    device.insert(QStringLiteral("name"), textAt(entry, "name"));
    device.insert(QStringLiteral("serial"), serial);
    device.insert(QStringLiteral("created_at"), textAt(entry, "created_at"));
    device.insert(QStringLiteral("updated_at"), textAt(entry, "updated_at"));
    // True only for a JSON boolean true: a missing key, a 1 or the text "true" all give false.
    device.insert(
        QStringLiteral("is_current"), current != entry.end() && current->is_boolean() && current->get<bool>());
    device.insert(QStringLiteral("platformLabel"), devicePlatformLabel(system, t.mobile(), t.desktop()));
    device.insert(QStringLiteral("iconCodePoint"), glyph.codePoint);
    device.insert(QStringLiteral("iconBrand"), glyph.brand);
    device.insert(QStringLiteral("maskedSerial"), maskDeviceSerial(serial));
    return device;
}

QString DevicesScreen::countText() const
{
    const ApiProvider* provider = api();
    if (!provider)
        return QString();
    return QString::number(provider->devices().size()) + QStringLiteral(" / ")
        + QString::number(provider->deviceLimit());
}

void DevicesScreen::start()
{
    if (!page_.mounted())
        return;
    ApiProvider* provider = api();
    if (!provider)
        return;
    // Followed before the load begins, so that a change the load makes at once is heard too.
    page_.follow(provider, &ApiProvider::changed, this, &DevicesScreen::shownChanged);
    // The task runs on without its handle; its result shows through the provider's changed signal.
    auto load = provider->loadDevices();
    Q_UNUSED(load);
    Q_EMIT shownChanged();
}

void DevicesScreen::refreshDevices(const QJSValue& done)
{
    PullToRefreshState::resolveWhenDone(runRefresh(), done);
}

QCoro::Task<> DevicesScreen::runRefresh()
{
    // Held in the coroutine's frame, so it can be tested after the wait before any member is
    // touched.
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> provider = api();
    if (!provider)
        co_return;
    co_await provider->loadDevices();
    if (shown)
        Q_EMIT shownChanged();
}

// Emits nothing itself: the view hears of the load through the connection made in start().
void DevicesScreen::retry()
{
    if (ApiProvider* provider = api()) {
        auto load = provider->loadDevices();
        Q_UNUSED(load);
    }
}

void DevicesScreen::copySerial(const QString& serial)
{
    Q_EMIT feedbackRequested();
    deps_.copyText(serial);
    show(AccountMessageKind::success, texts().copiedToClipboard());
}

void DevicesScreen::removeDevice(const QVariantMap& device)
{
    // A map without the key gives an empty string as well, and ends in the same message.
    const QString serial = device.value(QStringLiteral("serial")).toString();
    if (serial.isEmpty()) {
        show(AccountMessageKind::error, missingSerialMessage);
        return;
    }
    auto task = runRemove(serial);
    Q_UNUSED(task);
}

// The serial is taken by value because the coroutine outlives the caller's string.
QCoro::Task<> DevicesScreen::runRemove(QString serial)
{
    const AnswerRound::Ticket shown = page_.ticket();
    QPointer<ApiProvider> provider = api();
    if (!provider || removing_.contains(serial))
        co_return;
    // The ticket tells whether the page is still shown, this pointer whether the object still
    // exists. Both are needed, since removing_ has to be tidied even when the page is no longer
    // shown.
    const QPointer<DevicesScreen> self(this);
    removing_.insert(serial);
    Q_EMIT shownChanged();
    auto action = [provider, serial]() -> QCoro::Task<bool> {
        if (!provider)
            co_return false;
        co_return co_await provider->removeDevice(serial);
    };
    // Past the limit the screen stays busy and says the outcome is not
    // known yet; the late answer is told when it comes.
    auto guarded = runUntilAnswered(std::move(action), ViewContext(), false, [self, shown] {
        if (self && shown)
            self->show(AccountMessageKind::error, self->texts().requestOutcomeUnknown());
    });
    const RequestResult<bool> result = co_await std::move(guarded);
    if (!self)
        co_return;
    // Comes before the ticket check: a serial left behind would keep loading() true and turn away
    // later removals of that device.
    removing_.remove(serial);
    Q_EMIT shownChanged();
    // The session that asked ended on the way: its outcome is told to
    // nobody, the page shows nothing of it.
    if (!shown || result.sessionEnded)
        co_return;
    // A success that carries no value counts as not removed.
    const bool removed = result.success && result.data.value_or(false);
    if (removed) {
        show(AccountMessageKind::success, texts().deviceRemovedSuccessfully());
        co_return;
    }
    const QString error = provider ? provider->lastError() : QString();
    show(AccountMessageKind::error, error.isEmpty() ? texts().somethingWentWrong() : error);
}

void DevicesScreen::back()
{
    // Falls back to the profile page when pop returns false.
    if (!deps_.navigation.pop(QVariant()))
        deps_.navigation.go(QStringLiteral("/profile"));
}

void DevicesScreen::dispose()
{
    page_.dispose();
}

} // namespace quorval
