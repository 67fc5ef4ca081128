#include "l10n/localization_scope.h"

#include "l10n/app_localizations_delegate.h"
#include "l10n/l10n_logging.h"
#include "l10n/text_direction.h"

#include <QLocale>
#include <QQmlEngine>

#include <map>

namespace quorval {

namespace {

bool isPopup(const QObject* object)
{
    return object && object->inherits("QQuickPopup");
}

// The first item at or above `object` in the object tree; a popup stands
// for the item it was declared in.
QQuickItem* firstItem(const QObject* object)
{
    while (object) {
        if (isPopup(object))
            return object->property("parent").value<QQuickItem*>();
        if (auto* item = qobject_cast<QQuickItem*>(const_cast<QObject*>(object)))
            return item;
        object = object->parent();
    }
    return nullptr;
}

// The item above `item` for the lookup. A popup's content lives in the
// window's overlay, outside the app's tree: it belongs where the popup was
// declared.
QQuickItem* nextItem(const QQuickItem* item)
{
    if (QObject* owner = item->parent(); isPopup(owner))
        return owner->property("parent").value<QQuickItem*>();
    return item->parentItem();
}

// The sets loaded so far, by variant. Reachable from here until the process
// ends, so a text borrowed by a coroutine across a wait is never freed under
// it; there are at most as many as the languages offered.
AppLocalizations* keptMessages(std::unique_ptr<AppLocalizations> loaded)
{
    if (!loaded)
        return nullptr;
    static auto* const kept = new std::map<QString, std::unique_ptr<AppLocalizations>>();
    std::unique_ptr<AppLocalizations>& slot = (*kept)[loaded->localeCode()];
    if (!slot) {
        QQmlEngine::setObjectOwnership(loaded.get(), QQmlEngine::CppOwnership);
        slot = std::move(loaded);
    }
    return slot.get();
}

} // namespace

LocalizationScope::LocalizationScope(QQuickItem* parent)
    : QQuickItem(parent)
    , locale_(QStringLiteral("en"))
{
    load();
}

LocalizationScope::~LocalizationScope() = default;

void LocalizationScope::setLocale(const AppLocale& locale)
{
    if (locale == locale_)
        return;
    locale_ = locale;
    Q_EMIT localeChanged();
    load();
}

void LocalizationScope::setLocaleName(const QString& code)
{
    setLocale(localeFromCode(code));
}

bool LocalizationScope::rightToLeft() const
{
    return QLocale(locale_.languageCode()).textDirection() == Qt::RightToLeft;
}

void LocalizationScope::load()
{
    const AppLocalizationsDelegate& delegate = AppLocalizations::delegate();
    AppLocalizations* next = nullptr;
    if (delegate.supports(locale_)) {
        // Views get the texts laid out in the language's direction.
        std::unique_ptr<AppLocalizations> loaded
            = directedMessages(delegate.load(locale_), rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        next = keptMessages(std::move(loaded));
    } else {
        qCWarning(lcL10n).noquote() << "no message set for the locale" << locale_.code();
    }
    if (next == messages_)
        return; // another locale of the same variant: the texts stay
    messages_ = next;
    Q_EMIT messagesChanged();
}

LocalizationScope* LocalizationScope::nearest(const QObject* view)
{
    for (QQuickItem* item = firstItem(view); item; item = nextItem(item)) {
        if (auto* scope = qobject_cast<LocalizationScope*>(item))
            return scope;
    }
    return nullptr;
}

LocalizationScopeAttached* LocalizationScope::attachedTo(QObject* view)
{
    return view ? qobject_cast<LocalizationScopeAttached*>(qmlAttachedPropertiesObject<LocalizationScope>(view, true))
                : nullptr;
}

LocalizationScopeAttached* LocalizationScope::qmlAttachedProperties(QObject* object)
{
    return new LocalizationScopeAttached(object);
}

LocalizationScopeAttached::LocalizationScopeAttached(QObject* view)
    : QObject(view)
    , view_(view)
{
    resolve();
}

AppLocalizations* LocalizationScopeAttached::messages() const
{
    return scope_ ? scope_->messages() : nullptr;
}

QString LocalizationScopeAttached::localeName() const
{
    return scope_ ? scope_->localeName() : QString();
}

// Finds the scope again and watches every link of the way up to it, so a
// move anywhere on that way is seen.
void LocalizationScopeAttached::resolve()
{
    for (const QMetaObject::Connection& watch : std::as_const(watches_))
        disconnect(watch);
    watches_.clear();

    auto watch = [this](QObject* object) {
        if (auto* item = qobject_cast<QQuickItem*>(object))
            watches_.push_back(connect(item, &QQuickItem::parentChanged, this, &LocalizationScopeAttached::resolve));
        else // a popup, whose visual parent is its "parent" property
            watches_.push_back(connect(object, SIGNAL(parentChanged()), this, SLOT(resolve())));
    };
    for (QObject* object = view_; object && !qobject_cast<QQuickItem*>(object); object = object->parent()) {
        if (isPopup(object)) {
            watch(object);
            break;
        }
    }
    LocalizationScope* found = nullptr;
    for (QQuickItem* item = firstItem(view_); item; item = nextItem(item)) {
        if (auto* scope = qobject_cast<LocalizationScope*>(item)) {
            found = scope;
            break;
        }
        watch(item);
        if (QObject* owner = item->parent(); isPopup(owner))
            watch(owner);
    }

    scope_ = found;
    if (found) {
        watches_.push_back(connect(found, &LocalizationScope::messagesChanged, this, [this] {
            lastMessages_ = messages();
            Q_EMIT messagesChanged();
        }));
        watches_.push_back(connect(found, &LocalizationScope::localeChanged, this, [this] {
            lastLocale_ = localeName();
            Q_EMIT localeChanged();
        }));
        watches_.push_back(connect(found, &QObject::destroyed, this, &LocalizationScopeAttached::resolve));
    }
    if (messages() != lastMessages_) {
        lastMessages_ = messages();
        Q_EMIT messagesChanged();
    }
    if (localeName() != lastLocale_) {
        lastLocale_ = localeName();
        Q_EMIT localeChanged();
    }
}

} // namespace quorval
