#pragma once

// The card processor's stand-in: POST /v1/tokens with the card as a form
// body and the publishable key as a bearer token. Designated numbers get a
// token, one is declined, one never answers; tests change the table. It
// keeps no card data: what it issued is remembered by the card's last four
// digits only, and nothing of a request's body is printed or kept beyond
// the request.

#include "fakes/fake_backend.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

class FakeCardProcessor {
public:
    // What a number gets.
    enum class Outcome { token, decline, hang };

    // Luhn-valid numbers of the default table.
    static constexpr const char* kVisaNumber = "4242424242424242";
    static constexpr const char* kMastercardNumber = "5555555555554444";
    static constexpr const char* kAmexNumber = "378282246310005";
    static constexpr const char* kDeclinedNumber = "4000000000000002";
    static constexpr const char* kHangingNumber = "4000000000000341";
    static constexpr const char* kDeclineMessage = "Your card was declined.";

    FakeCardProcessor();

    // Routes POST /v1/tokens on `server` (a FakeBackend of its own).
    void install(FakeBackend& server);

    // The publishable key the bearer must carry; empty accepts none.
    std::string expectedKey;
    // Number (digits) to outcome; a number not listed is refused as
    // incorrect.
    std::map<std::string, Outcome> numbers;
    // Told of each token issued, so the backend can take it.
    std::function<void(const std::string& token)> onTokenIssued;

    struct Issued {
        std::string token;
        std::string last4;
        std::string brand;
    };
    std::vector<Issued> issued;
    int requests = 0;

private:
    FakeAnswer tokens(const FakeRequest& request);
    int serial_ = 0;
};

} // namespace fakes
