#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

namespace quorval {

// The first segment of every short link's path.
inline constexpr const char* kShortLinkSegment = "97853747";

// A code is usable when, trimmed, it is neither empty nor the provider's
// loading placeholder "...".
bool isUsableReferralCode(const QString& code);

// The main link: the web address followed by the segments "r" and the
// trimmed code, or the web address alone for an unusable code. Never empty.
QString referralLink(const QString& code, const QString& webAddress);
// The same on the build's product web address.
QString referralLink(const QString& code);

// The bare host a published short domain names: lower case, without a
// scheme and from the first "/", "?" or "#" on. An internationalised name
// becomes its ASCII form. Empty when what is left is not a host name (dot
// separated labels of letters, digits and hyphens): a user part, a port or
// a blank gives no host rather than a link to somewhere else.
QString cleanShortDomain(const QString& domain);

// "https://<host>/97853747/<code>", or the empty text when the domain
// cleans to nothing or the code is unusable.
QString shortReferralLink(const QString& code, const QString& domain);

// The first entry that trims to a non-empty text (a map stands for its
// "domain"); later entries are not tried even when that one cleans to
// nothing.
std::optional<QString> firstShortDomain(const QVariantList& entries);

} // namespace quorval
