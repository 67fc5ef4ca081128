#pragma once

#include "ui/messenger/icon_glyph.h"
#include "ui/messenger/vmx_messenger_type.h"

#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace quorval {

class ModalRoute;

// The snack bar as its view draws it.
struct SnackBar {
    Q_GADGET
    QML_VALUE_TYPE(snackBar)
    QML_UNCREATABLE("Read from MessengerHost")
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor foreground MEMBER foreground)
    Q_PROPERTY(quorval::IconGlyph icon MEMBER icon)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(bool hasAction MEMBER hasAction)
    Q_PROPERTY(int durationMs MEMBER durationMs)
    // Tells one message from the next, also when their texts are equal.
    Q_PROPERTY(int serial MEMBER serial)

public:
    QString message;
    QColor background;
    QColor foreground;
    IconGlyph icon;
    QString actionLabel;
    bool hasAction = false;
    int durationMs = 0;
    int serial = 0;

    bool operator==(const SnackBar&) const = default;
};

// The optional button of an info message.
struct SnackBarAction {
    QString label;
    std::function<void()> onPressed;
};

// The messenger's layer over one window: the snack bar on show and the
// modal routes (dialogs and sheets) above the pages. The root view's host
// stands in wherever a caller names no view.
class MessengerHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The host of the app's root view.
    Q_PROPERTY(bool root READ isRoot WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(bool snackBarShown READ snackBarShown NOTIFY snackBarChanged)
    Q_PROPERTY(quorval::SnackBar snackBar READ snackBar NOTIFY snackBarChanged)
    // The views of the app's dialog sheet and of the session dialog: the
    // components themselves, or their files, compiled when the first such
    // dialog opens (so the window's first frame does not wait for them).
    Q_PROPERTY(
        QQmlComponent* appDialogComponent READ appDialogComponent WRITE setAppDialogComponent NOTIFY componentsChanged)
    Q_PROPERTY(QQmlComponent* sessionDialogComponent READ sessionDialogComponent WRITE setSessionDialogComponent NOTIFY
            componentsChanged)
    Q_PROPERTY(QUrl appDialogSource READ appDialogSource WRITE setAppDialogSource NOTIFY componentsChanged)
    Q_PROPERTY(QUrl sessionDialogSource READ sessionDialogSource WRITE setSessionDialogSource NOTIFY componentsChanged)
    Q_PROPERTY(int routeCount READ routeCount NOTIFY routesChanged)

public:
    explicit MessengerHost(QQuickItem* parent = nullptr);
    ~MessengerHost() override;

    bool isRoot() const { return root_; }
    void setRoot(bool root);

    bool snackBarShown() const { return shown_.has_value(); }
    SnackBar snackBar() const { return shown_.value_or(SnackBar {}); }

    // Shows the message at once in place of any other; it goes after its
    // duration.
    void showSnackBar(const QString& message, const SnackBarStyle& style, std::chrono::milliseconds duration,
        std::optional<SnackBarAction> action);
    Q_INVOKABLE void hideSnackBar();
    // The info message's button.
    Q_INVOKABLE void runSnackBarAction();

    // The component, else the one made from the source at the first call.
    QQmlComponent* appDialogComponent() const;
    QQmlComponent* sessionDialogComponent() const;
    void setAppDialogComponent(QQmlComponent* component);
    void setSessionDialogComponent(QQmlComponent* component);
    const QUrl& appDialogSource() const { return appDialog_.source; }
    const QUrl& sessionDialogSource() const { return sessionDialog_.source; }
    void setAppDialogSource(const QUrl& source);
    void setSessionDialogSource(const QUrl& source);

    // Makes a route from `component` above everything the host covers; null
    // when it cannot be made.
    ModalRoute* openRoute(QQmlComponent* component, const QVariantMap& properties);
    int routeCount() const;
    ModalRoute* topRoute() const;

    // Tests run the durations faster.
    void setTimeScaleForTesting(double scale) { timeScale_ = scale; }

Q_SIGNALS:
    void rootChanged();
    void snackBarChanged();
    void componentsChanged();
    void routesChanged();

protected:
    void componentComplete() override;

private:
    bool root_ = false;
    std::optional<SnackBar> shown_;
    std::function<void()> action_;
    int serial_ = 0;
    QTimer hideTimer_;
    double timeScale_ = 1.0;
    // A dialog's view: the component given, else the one made from its
    // file on first use.
    struct DialogView {
        QPointer<QQmlComponent> given;
        QUrl source;
        mutable QPointer<QQmlComponent> made;
    };
    QQmlComponent* componentOf(const DialogView& view) const;
    void setComponent(DialogView& view, QQmlComponent* component);
    void setSource(DialogView& view, const QUrl& source);

    DialogView appDialog_;
    DialogView sessionDialog_;
    QList<QPointer<ModalRoute>> routes_;
};

} // namespace quorval
