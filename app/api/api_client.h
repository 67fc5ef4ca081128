#pragma once

#include <functional>

namespace quorval {

// The request core: the one place that talks HTTP to the backend. Only the
// fields the shell sets are here so far.
class ApiClient {
public:
    static ApiClient& instance();
    static void resetInstanceForTesting();

    // The route mode sent with every request as "X-Route-Mode": "global"
    // when true, "smart" when false.
    bool globalRoute = false;

    // Called when a request needs a sign-in that the app does not have.
    std::function<void()> onAuthRequired;
};

} // namespace quorval
