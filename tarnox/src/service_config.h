#pragma once

// What the stand-in core takes from a configuration: the listeners it
// binds and the local rule sets it checks. Everything else is validated and
// then ignored, since the stand-in carries no traffic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnox {

struct InboundListener {
    std::string type;
    std::string tag;
    // Always a loopback address: the stand-in never listens outside.
    std::string address;
    std::uint16_t port = 0;
};

struct LocalRuleSet {
    std::string tag;
    std::string path;
};

struct ServiceConfig {
    std::vector<InboundListener> listeners;
    std::vector<LocalRuleSet> localRuleSets;
};

struct ParsedConfig {
    std::optional<ServiceConfig> config;
    // Core-style reason; names keys and tags, never echoes other content.
    std::string error;
};

ParsedConfig parseServiceConfig(std::string_view text);

} // namespace tarnox
