/*
 * Builds the full names under which settings are stored, all from one prefix, so that loading,
 * caching and clearing use the same key for a value. The names are the link to what is already on
 * disk: after a change to one, the value stored under the old name is no longer found.
 */
#pragma once

#include <QString>

// The settings store's keys in the key-value store.
namespace quorval::settings_keys {

// Must stay above the keys: they are initialised in order of definition and each one reads the
// prefix.
inline const QString kPrefix = QStringLiteral("brenmoor.quorval.v1.");

// For "theme_mode" the result is the prefix with theme_mode appended.
inline QString key(const char* name)
{
    return kPrefix + QLatin1String(name);
}

inline const QString themeMode = key("theme_mode");
// Until this is true, the stored theme mode is ignored.
inline const QString hasThemePreference = key("has_theme_preference");
inline const QString appLanguage = key("app_language");
inline const QString routeModeGlobal = key("route_mode_global");
inline const QString showServiceLogs = key("show_service_logs");
inline const QString encodedConfig = key("encoded_config");
// Milliseconds since the epoch, as an integer.
inline const QString encodedConfigSavedAt = key("encoded_config_saved_at");
inline const QString selectedZone = key("selected_zone");
inline const QString serverList = key("server_list");
inline const QString cachedMembership = key("cached_membership");
// Committed together with the membership.
inline const QString membershipExpiredAt = key("membership_expired_at");
inline const QString cachedProducts = key("cached_products");
inline const QString cachedBonuses = key("cached_bonuses");
inline const QString cachedReferralRules = key("cached_referral_rules");
inline const QString cachedDownlineData = key("cached_downline_data");
inline const QString cachedCommissionStats = key("cached_commission_stats");
inline const QString cachedCommissionHistory = key("cached_commission_history");
inline const QString cachedReferralStats = key("cached_referral_stats");
inline const QString cachedSupportTickets = key("cached_support_tickets");
inline const QString supportTicketLastSeen = key("support_ticket_last_seen");
inline const QString legalDocuments = key("legal_documents");
inline const QString legalDocumentsHash = key("legal_documents_hash");
inline const QString legalDocumentsSyncedAt = key("legal_documents_synced_at");
inline const QString hasPurchasedProduct = key("has_purchased_product");
inline const QString ticketLastSeenAt = key("ticket_last_seen_at");
inline const QString userBonusStatus = key("user_bonus_status");
// Whose account the caches kept across sign-out belong to.
inline const QString accountCachesOwner = key("account_caches_owner");

} // namespace quorval::settings_keys
