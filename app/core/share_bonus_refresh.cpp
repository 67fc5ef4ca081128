/*
 * Holds one boolean for the whole process, reached from C++ through free functions and from QML
 * through a singleton object that keeps no state of its own.
 */
#include "core/share_bonus_refresh.h"

#include <QQmlEngine>

namespace quorval {

namespace {

bool& flag()
{
    static bool pending = false;
    return pending;
}

} // namespace

bool pendingShareBonusRefresh()
{
    return flag();
}

void setPendingShareBonusRefresh(bool pending)
{
    flag() = pending;
}

bool takePendingShareBonusRefresh()
{
    // Read before the clear, so a second take in a row answers false.
    const bool was = flag();
    flag() = false;
    return was;
}

ShareBonusRefresh* ShareBonusRefresh::create(QQmlEngine*, QJSEngine*)
{
    auto* object = new ShareBonusRefresh;
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
}

void ShareBonusRefresh::setPending(bool pending)
{
    if (pendingShareBonusRefresh() == pending)
        return;
    setPendingShareBonusRefresh(pending);
    Q_EMIT pendingChanged();
}

} // namespace quorval
