#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorval {

// Set by the referral share dialog once a share of the share bonus went
// out; the shop clears it on its next return to the foreground and then
// reloads its bonuses. One flag for the whole process.
bool pendingShareBonusRefresh();
void setPendingShareBonusRefresh(bool pending);
// Clears the flag and tells whether it was set.
bool takePendingShareBonusRefresh();

// The flag for views: `ShareBonusRefresh.pending = true`.
class ShareBonusRefresh : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool pending READ pending WRITE setPending NOTIFY pendingChanged)

public:
    static ShareBonusRefresh* create(QQmlEngine*, QJSEngine*);

    bool pending() const { return pendingShareBonusRefresh(); }
    void setPending(bool pending);

Q_SIGNALS:
    void pendingChanged();

private:
    ShareBonusRefresh() = default;
};

} // namespace quorval
