#pragma once

#include "core/json_read.h"

#include <QString>

#include <optional>

namespace quorval {

class ApiProvider;

// The display rules the profile tab, the account page and the devices
// screen share. Plain functions of the values they show, so tests can
// table them.

// A device's system text as shown: the whole text, lower-cased, compared
// with the known words; "mobile" and "desktop" take the given localised
// labels; anything else stands as it came.
QString devicePlatformLabel(const QString& system, const QString& mobileLabel, const QString& desktopLabel);

// The icon font glyph of a device's system text, by the first word it
// contains: "ios", "android", "macos", "windows" or "linux".
struct PlatformGlyph {
    int codePoint;
    bool brand;
};
PlatformGlyph devicePlatformIcon(const QString& system);

// The member card's status: from the membership's "status" (absent:
// "expired"): "Trial", "Member" or "Expired"; without a membership,
// nothing while it is being refreshed and "Expired" otherwise.
QString memberCardStatus(const std::optional<Json>& membership, bool refreshing);

// The member card's registration date: the first 10 characters, with the
// start of 2024 for a missing one.
QString memberCardRegistrationDate(const std::optional<QString>& registered);

// The account page's registration date: the first 10 characters; empty
// when there is none.
QString accountRegistrationDate(const std::optional<QString>& registered);

// The account page's membership state: present with "status" "active".
bool isMembershipActive(const std::optional<Json>& membership);

// The language card's name: the language's own name for one of the 27
// codes, else the system label.
QString languageCardName(const QString& code, const QString& systemLabel);

// The provider's user name, non-empty, or none; the user-name account flag,
// false without a provider.
std::optional<QString> readUsernameSafely(const ApiProvider* api);
bool readIsUsernameAccountSafely(const ApiProvider* api);
// What the signed-in account types to sign in again: its user name or its
// e-mail address; empty for a guest or when nobody is signed in.
QString signInNameOf(const ApiProvider* api);

// Whether a failed deletion's error text says the code was wrong: it names
// "verification", "invalid" or "code" (any case) and is not a failure the
// client made itself (no answer, a time-out, an unreadable answer).
bool isRejectedDeletionCode(const QString& lastError);

} // namespace quorval
