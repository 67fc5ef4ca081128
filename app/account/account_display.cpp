/*
 * Turns raw device, membership and account values into the short texts, glyphs and flags that
 * screens show. The functions keep no state between calls: an answer comes from the arguments and
 * the helpers they call. A membership's "status" is read only when it is a string, and a null
 * provider gives an empty or false answer. The sign-in name builds on the two provider readers.
 */
#include "account/account_display.h"

#include "api/api_provider.h"
#include "api/client_failure.h"
#include "api/records/membership.h"
#include "l10n/language_names.h"

namespace quorval {

QString devicePlatformLabel(const QString& system, const QString& mobileLabel, const QString& desktopLabel)
{
    // The whole text must match: "IOS" gives "iOS", but "iOS 17" matches no word and is returned
    // unchanged, capitals included.
    const QString key = system.toLower();
    if (key == QLatin1String("mobile"))
        return mobileLabel;
    if (key == QLatin1String("desktop"))
        return desktopLabel;
    if (key == QLatin1String("ios"))
        return QStringLiteral("iOS");
    if (key == QLatin1String("android"))
        return QStringLiteral("Android");
    if (key == QLatin1String("windows"))
        return QStringLiteral("Windows");
    if (key == QLatin1String("macos") || key == QLatin1String("mac"))
        return QStringLiteral("macOS");
    if (key == QLatin1String("linux"))
        return QStringLiteral("Linux");
    return system;
}

PlatformGlyph devicePlatformIcon(const QString& system)
{
    const QString key = system.toLower();
    // Searches inside the text, unlike the label: "iOS 17" contains "ios" and gets 0xF3CF. The
    // tests run in order, so a text with two of the words takes the glyph of the earlier test.
    if (key.contains(QLatin1String("ios")))
        return {0xF3CF, false};
    if (key.contains(QLatin1String("android")))
        return {0xF17B, true};
    if (key.contains(QLatin1String("macos")))
        return {0xF109, false};
    if (key.contains(QLatin1String("windows")) || key.contains(QLatin1String("linux")))
        return {0xF390, false};
    return {0xF3CD, false};
}

QString memberCardStatus(const std::optional<Json>& membership, bool refreshing)
{
    if (!membership || !membership->is_object())
        return refreshing ? QString() : QStringLiteral("Expired");
    // An account that never had a membership shows no badge: nothing ran out.
    if (membershipNeverHeld(*membership))
        return QString();
    // Stays in force when "status" is missing or is not a string, so such a membership ends as
    // "Expired".
    QString status = QStringLiteral("expired");
    const auto found = membership->find("status");
    if (found != membership->end() && found->is_string())
        status = QString::fromStdString(found->get<std::string>());
    if (status == QLatin1String("trial"))
        return QStringLiteral("Trial");
    if (status == QLatin1String("active"))
        return QStringLiteral("Member");
    return QStringLiteral("Expired");
}

QString memberCardRegistrationDate(const std::optional<QString>& registered)
{
    QString text = registered.value_or(QString());
    // A present but empty text takes the fallback as well, and the card then shows "2024-01-01".
    if (text.isEmpty())
        text = QStringLiteral("2024-01-01T00:00:00.000Z");
    return text.size() > 10 ? text.left(10) : text;
}

QString accountRegistrationDate(const std::optional<QString>& registered)
{
    const QString text = registered.value_or(QString());
    return text.size() > 10 ? text.left(10) : text;
}

bool isMembershipActive(const std::optional<Json>& membership)
{
    if (!membership || !membership->is_object())
        return false;
    const auto found = membership->find("status");
    // A "trial" status is not active here, though the member card has a badge of its own for it.
    return found != membership->end() && found->is_string() && found->get<std::string>() == "active";
}

QString languageCardName(const QString& code, const QString& systemLabel)
{
    const QString name = LanguageNames::nativeName(code);
    return name.isEmpty() ? systemLabel : name;
}

std::optional<QString> readUsernameSafely(const ApiProvider* api)
{
    if (!api)
        return std::nullopt;
    const std::optional<QString> name = api->username();
    // An empty name counts as none, so callers have one case to handle.
    if (!name || name->isEmpty())
        return std::nullopt;
    return name;
}

bool readIsUsernameAccountSafely(const ApiProvider* api)
{
    return api ? api->isUsernameAccount() : false;
}

QString signInNameOf(const ApiProvider* api)
{
    if (!api || !api->isLoggedIn() || api->isGuest())
        return QString();
    if (readIsUsernameAccountSafely(api))
        return readUsernameSafely(api).value_or(QString());
    return api->email().value_or(QString());
}

bool isRejectedDeletionCode(const QString& lastError)
{
    if (lastError.isEmpty())
        return false;
    // Comes before the word search, so a client-made text that happens to contain "invalid" or
    // "code" is not taken for a refusal.
    if (isClientMadeFailureText(lastError.toStdString()))
        return false;
    const QString lower = lastError.toLower();
    return lower.contains(QLatin1String("verification")) || lower.contains(QLatin1String("invalid"))
        || lower.contains(QLatin1String("code"));
}

} // namespace quorval
