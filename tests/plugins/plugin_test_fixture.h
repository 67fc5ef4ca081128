#pragma once

// The host's end of a messenger link with its platform thread and a
// registrar, as the engine hands them to a plug-in; the test plays the app.

#include "channels/method_channel.h"
#include "channels/platform_thread.h"
#include "support/test_support.h"
#include "view/plugin_registrar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace plugin_tests {

class PluginTest : public ::testing::Test {
protected:
    engine::MessengerLink link;
    engine::PlatformThread platform;
    // Last, so that the plug-ins go before the thread and the link.
    std::unique_ptr<engine::PluginRegistrar> registrar
        = std::make_unique<engine::PluginRegistrar>("test", link.platformSide(), platform.runner());

    engine::MethodResponse call(
        const std::string& channel, const std::string& method, const engine::EncodableValue& arguments = {})
    {
        engine::MethodChannel caller(link.appSide(), channel);
        auto response = testing_support::runTask(caller.call(method, arguments));
        EXPECT_TRUE(response.has_value()) << "no reply to " << method;
        return response.value_or(engine::MethodResponse::error("TEST_TIMEOUT"));
    }
};

inline engine::EncodableBytes bytesOf(std::string_view text)
{
    return engine::EncodableBytes(text.begin(), text.end());
}

// A text value whose bytes are not UTF-8.
inline engine::EncodableValue invalidUtf8()
{
    return engine::EncodableValue(std::string("bad \xff\xfe text"));
}

} // namespace plugin_tests
