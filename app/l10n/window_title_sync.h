#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace engine {
class BinaryMessenger;
}

namespace quorval {

class LocalizationScope;

// Keeps the caption of the host's main window equal to the application's
// name in the current language: after the frame in which the name changed
// it sends "setTitle" on the branding channel. Placed inside the
// localisation scope, around (or beside) the routed page.
class WindowTitleSync : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr const char* kBrandingChannel = "brenmoor/branding";

    explicit WindowTitleSync(QQuickItem* parent = nullptr);
    ~WindowTitleSync() override;

    // The app's messenger by default; tests hand in their own.
    void setMessenger(engine::BinaryMessenger* messenger) { messenger_ = messenger; }

    // The last title taken from the message set; none at first.
    const std::optional<QString>& lastTitle() const { return lastTitle_; }

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void watchScope();
    void readTitle();
    void sendAfterNextFrame(const QString& title);
    void send(const QString& title);

    engine::BinaryMessenger* messenger_ = nullptr;
    // Held as the item it is: the scope is asked of this view while it is
    // taken apart (its children leave it), when it is no scope any more.
    QPointer<QQuickItem> scope_;
    QMetaObject::Connection scopeWatch_;
    std::optional<QString> lastTitle_;
};

} // namespace quorval
