#include "core/settings_provider.h"

namespace quorval {

namespace {
constexpr qint64 kConfigLifetimeMs = 24LL * 60 * 60 * 1000;
} // namespace

bool SettingsProvider::isConfigStale() const
{
    if (!encodedConfig_ || encodedConfig_->isEmpty() || !encodedConfigSavedAt_)
        return true;
    // Exactly 24 hours is still fresh. A saved-at time ahead of the clock
    // is not: it would stay fresh for as long as it lies ahead.
    const qint64 age = now().toMSecsSinceEpoch() - encodedConfigSavedAt_->toMSecsSinceEpoch();
    return age < 0 || age > kConfigLifetimeMs;
}

} // namespace quorval
