#include "l10n/window_title_sync.h"

#include "channels/method_channel.h"
#include "core/app_messenger.h"
#include "l10n/app_title.h"
#include "l10n/localization_scope.h"

#include <QQuickWindow>

namespace quorval {

WindowTitleSync::WindowTitleSync(QQuickItem* parent)
    : QQuickItem(parent)
    , messenger_(appMessenger())
{
}

WindowTitleSync::~WindowTitleSync() = default;

void WindowTitleSync::componentComplete()
{
    QQuickItem::componentComplete();
    watchScope();
}

void WindowTitleSync::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged && isComponentComplete())
        watchScope();
}

// The name is read when the view is first inserted and again whenever the
// scope above it brings another message set.
void WindowTitleSync::watchScope()
{
    LocalizationScope* scope = LocalizationScope::nearest(parentItem());
    if (static_cast<QQuickItem*>(scope) != scope_.data()) {
        disconnect(scopeWatch_);
        scope_ = scope;
        if (scope)
            scopeWatch_ = connect(scope, &LocalizationScope::messagesChanged, this, &WindowTitleSync::readTitle);
    }
    readTitle();
}

void WindowTitleSync::readTitle()
{
    const auto* scope = qobject_cast<const LocalizationScope*>(scope_.data());
    const AppLocalizations* messages = scope ? scope->messages() : nullptr;
    if (!messages)
        return;
    const QString title = generatedTitle(messages);
    if (lastTitle_ == title)
        return;
    lastTitle_ = title;
    sendAfterNextFrame(title);
}

// Each change waits for its own frame; when the name changed again in the
// meantime only the newer one is sent, by its own callback.
void WindowTitleSync::sendAfterNextFrame(const QString& title)
{
    auto afterFrame = [this, title] {
        if (lastTitle_ == title)
            send(title);
    };
    const auto once = Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection);
    if (QQuickWindow* shown = window()) {
        connect(shown, &QQuickWindow::frameSwapped, this, afterFrame, once);
        shown->update();
        return;
    }
    // Not on screen yet: the first frame of the window it lands in.
    connect(
        this, &QQuickItem::windowChanged, this,
        [this, afterFrame, once](QQuickWindow* shown) {
            if (!shown)
                return;
            connect(shown, &QQuickWindow::frameSwapped, this, afterFrame, once);
            shown->update();
        },
        Qt::SingleShotConnection);
}

void WindowTitleSync::send(const QString& title)
{
    if (!messenger_)
        return;
    // The host's answer, an error for a title it refuses included, changes
    // nothing here.
    engine::MethodChannel channel(*messenger_, kBrandingChannel);
    channel.invokeMethod("setTitle", engine::EncodableValue(title.toStdString()), [](engine::MethodResponse) {});
}

} // namespace quorval
