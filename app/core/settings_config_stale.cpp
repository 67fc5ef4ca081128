#include "core/settings_provider.h"

namespace quorval {

namespace {
constexpr qint64 kConfigLifetimeMs = 24LL * 60 * 60 * 1000;
} // namespace

bool SettingsProvider::isConfigStale() const
{
    if (!encodedConfig_ || encodedConfig_->isEmpty() || !encodedConfigSavedAt_)
        return true;
    // Exactly 24 hours is still fresh; a saved-at time ahead of the clock
    // counts as fresh too.
    return now().toMSecsSinceEpoch() - encodedConfigSavedAt_->toMSecsSinceEpoch() > kConfigLifetimeMs;
}

} // namespace quorval
