/*
 * Accepts or refuses a tap by comparing the clock with the time stored for its key. Calls from
 * views and from C++ end in the same allow() on one shared object, so a key used by both is
 * throttled across them.
 */
#include "tap_throttle.h"

#include <QQmlEngine>

namespace quorval {

TapThrottle::TapThrottle()
    : clock_([] { return std::chrono::steady_clock::now(); })
{
}

TapThrottle& TapThrottle::instance()
{
    static TapThrottle throttle;
    return throttle;
}

TapThrottle* TapThrottle::create(QQmlEngine*, QJSEngine*)
{
    TapThrottle* throttle = &instance();
    // The object is a function static, so the engine must not own and delete it.
    QQmlEngine::setObjectOwnership(throttle, QQmlEngine::CppOwnership);
    return throttle;
}

bool TapThrottle::allow(const QString& key, std::chrono::milliseconds interval)
{
    const auto now = clock_();
    const auto last = lastAccepted_.constFind(key);
    if (last != lastAccepted_.cend()) {
        const auto elapsed = now - *last;
        // A clock that went back (a replaced clock may) releases the key
        // instead of holding it until the clock catches up.
        if (elapsed >= std::chrono::steady_clock::duration::zero() && elapsed < interval)
            return false;
    }
    // With an interval of 500 ms, taps at 0, 300 and 500 store 0 and 500 only.
    lastAccepted_.insert(key, now);
    return true;
}

bool TapThrottle::tap(const QString& key, int intervalMs)
{
    return allow(key, std::chrono::milliseconds(intervalMs));
}

void TapThrottle::setClockForTesting(Clock clock)
{
    // Stored times stay and are compared with the new clock's readings.
    clock_ = std::move(clock);
}

void TapThrottle::resetForTesting()
{
    lastAccepted_.clear();
    clock_ = [] { return std::chrono::steady_clock::now(); };
}

} // namespace quorval
