#pragma once

// The answer of sign-in and registration, and the bodies of the account
// calls. Bodies are written only; an optional field without a value is left
// out, never sent as null.

#include "api/records/json_read.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorval {

struct AuthResult {
    std::string id;
    std::string token;

    // The source map's other entries, written back after the listed keys.
    Json otherKeys = Json::object();

    static AuthResult fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const AuthResult&) const = default;
};

// The device fields every account body carries, from the device-identity
// map ("name", "serial", "system"; a missing entry becomes empty text).
struct DeviceFields {
    std::string name;
    std::string serial;
    std::string system;

    static DeviceFields fromIdentity(const Json& identity);
    bool operator==(const DeviceFields&) const = default;
};

// POST /auth/login
struct LoginRequest {
    std::optional<std::string> email;
    std::optional<std::string> username;
    std::string password;
    DeviceFields device;

    Json toJson() const;
};

// POST /auth/register; the silent guest account sends only the device.
struct RegisterRequest {
    std::optional<std::string> email;
    std::optional<std::string> username;
    std::optional<std::string> password;
    DeviceFields device;
    // The e-mail verification code.
    std::optional<std::string> code;
    // The referral code.
    std::optional<std::string> referrer;

    Json toJson() const;
};

// POST /auth/reset; without a code it asks for one.
struct PasswordResetRequest {
    std::string email;
    std::string password;
    DeviceFields device;
    std::optional<std::string> code;

    Json toJson() const;
};

// POST /auth/delete; the code comes with the second step.
struct DeleteAccountRequest {
    std::optional<std::string> email;
    std::optional<std::string> username;
    std::string password;
    DeviceFields device;
    std::optional<std::string> code;

    Json toJson() const;
};

// POST /review
struct RatingRequest {
    std::int64_t stars = 0;

    Json toJson() const;
};

} // namespace quorval
