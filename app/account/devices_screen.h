#pragma once

#include "account/account_screen_support.h"
#include "core/record_list_model.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariant>

#include <QtQml/qqmlregistration.h>
#include <vector>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace quorval {

// The devices screen's state: the account's devices against its limit,
// the details of one, copying its serial and removing a device other than
// this one. Everything comes from the ApiProvider; after every wait it
// checks that the screen is still shown.
class DevicesScreen : public QObject, public AccountStateBase<DevicesScreen> {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicesScreenState)
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool hasProvider READ hasProvider NOTIFY shownChanged)
    // A load, or a removal on its way: the header's spinner.
    Q_PROPERTY(bool loading READ loading NOTIFY shownChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY shownChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY shownChanged)
    // Each row: the device map with "platformLabel", "iconCodePoint",
    // "iconBrand" and "maskedSerial" added, and "is_current" a bool; a
    // row is known by its serial, so a refresh touches only what changed.
    Q_PROPERTY(QAbstractItemModel* devices READ devices CONSTANT)
    // "2 / 10".
    Q_PROPERTY(QString countText READ countText NOTIFY shownChanged)

public:
    static inline const QString missingSerialMessage = QStringLiteral("Device ID not found");

    explicit DevicesScreen(QObject* parent = nullptr);
    DevicesScreen(AccountScreenDependencies dependencies, QObject* parent = nullptr);
    ~DevicesScreen() override;

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    bool hasProvider() const { return api() != nullptr; }
    bool loading() const;
    bool hasError() const;
    QString errorText() const;
    RecordListModel* devices() const { return devices_; }
    QString countText() const;

    // After the first frame: listen to the provider and start the load.
    Q_INVOKABLE void start();
    // Pull to refresh and the header's control; `done` is called at the end.
    Q_INVOKABLE void refreshDevices(const QJSValue& done = QJSValue());
    // The error state's retry: the provider's load directly.
    Q_INVOKABLE void retry();
    // The details dialog's copy control: the whole serial.
    Q_INVOKABLE void copySerial(const QString& serial);
    // The details dialog's remove action (the dialog closes itself first).
    Q_INVOKABLE void removeDevice(const QVariantMap& device);
    Q_INVOKABLE void back();
    Q_INVOKABLE void dispose();
    bool isMounted() const { return page_.mounted(); }

    QCoro::Task<> runRefresh();
    QCoro::Task<> runRemove(QString serial);

Q_SIGNALS:
    void viewChanged();
    void shownChanged();
    // The platform's tap feedback; a desktop has nothing to shake.
    void feedbackRequested();

private:
    // The provider's devices into the list, when they or the texts changed
    // since the last time: the provider's other changes cost nothing here.
    void feedDevices();
    QVariantMap deviceRow(const Json& entry);

    RecordListModel* devices_;
    ApiProvider::JsonList fedDevices_;
    const AppLocalizations* fedTexts_ = nullptr;
    // The fed devices the list shows, in its order.
    std::vector<const Json*> fedRows_;

    // The serials whose removal is on its way: no second press sends.
    QSet<QString> removing_;
};

} // namespace quorval
