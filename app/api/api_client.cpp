#include "api/api_client.h"

#include <memory>

namespace quorval {

namespace {
std::unique_ptr<ApiClient>& instanceSlot()
{
    static std::unique_ptr<ApiClient> slot;
    return slot;
}
} // namespace

ApiClient& ApiClient::instance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<ApiClient>();
    return *slot;
}

void ApiClient::resetInstanceForTesting()
{
    instanceSlot().reset();
}

} // namespace quorval
