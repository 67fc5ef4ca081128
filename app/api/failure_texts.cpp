/*
 * Rewrites technical failure texts into localised ones just before they are shown. The filter
 * installed in the messenger finds the view's language, takes the request core's last recorded
 * failure and hands both to the other overload, which sorts the text by its wording. That overload
 * tests the narrower causes first, because one text can match several tests. A text it does not
 * recognise comes back unchanged.
 */
#include "api/failure_texts.h"

#include "api/api_client.h"
#include "api/client_failure.h"
#include "api/traced_http_client.h"
#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/support_email.h"
#include "ui/messenger/vmx_messenger.h"

#include <QQuickItem>

#include <memory>

namespace quorval {

namespace {

// Built on first use and kept until the process ends, so the reference handed out stays valid.
const AppLocalizations& english()
{
    static const std::unique_ptr<AppLocalizations> messages = AppLocalizations::forLocale(localeFromCode("en"));
    return *messages;
}

bool mentions(const QString& text, const char* word)
{
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
}

bool madeWithoutEndpoint(const QString& text)
{
    return text.contains(QLatin1String(ApiClient::kNotInitialized));
}

} // namespace

DiscoveryFailureMessages discoveryFailureMessages(const AppLocalizations& messages)
{
    const QString address = supportContactAddress();
    DiscoveryFailureMessages texts;
    texts.noNetwork = messages.noNetworkContact(address);
    texts.serverUnreachable = messages.serverUnreachableContact(address);
    texts.clockWrong = messages.computerDateTimeWrong();
    texts.bitlyBlocked = messages.shortenerBlockedContact(address);
    texts.githubBlocked = messages.contentDeliveryBlockedContact(address);
    texts.cloudflareBlocked = messages.cdnBlockedContact(address);
    texts.unknown = messages.genericErrorContact(address);
    return texts;
}

bool isTransportFailureText(const QString& text)
{
    // The network prefix is looked for anywhere in the text, the time-out only at its start.
    return text.contains(QLatin1String(kNetworkErrorPrefix.data(), qsizetype(kNetworkErrorPrefix.size())))
        || text.startsWith(QLatin1String(kRequestTimeoutText.data(), qsizetype(kRequestTimeoutText.size())))
        || madeWithoutEndpoint(text);
}

QString readableFailureText(
    const QString& text, const AppLocalizations& messages, const std::optional<DiscoveryFailure>& discovery)
{
    const DiscoveryFailureMessages texts = discoveryFailureMessages(messages);
    // Must come before the transport test, which accepts this text too and would judge it by its
    // wording instead of by the recorded reason.
    if (madeWithoutEndpoint(text))
        return texts.forReason(discovery ? discovery->reason : DiscoveryFailureReason::unknown);
    if (isTransportFailureText(text)) {
        if (mentions(text, TracedHttpClient::kCertificateDateMessage))
            return texts.clockWrong;
        // For example, "Network error: Connection refused" passes the transport test, matches
        // "refused" here and gives the serverUnreachable text.
        if (mentions(text, "refused") || mentions(text, "timed out") || mentions(text, "timeout")
            || mentions(text, "closed"))
            return texts.serverUnreachable;
        if (mentions(text, "not found") || mentions(text, "name resolution") || mentions(text, "unreachable"))
            return texts.noNetwork;
        return texts.unknown;
    }
    const std::string bytes = text.toStdString();
    if (bytes == kInvalidFormatText || bytes.starts_with(kUnexpectedErrorPrefix))
        return messages.somethingWentWrong();
    return text;
}

QString readableFailureText(const QString& text, const QQuickItem* context)
{
    // Without a view the messenger's root host supplies the language; if there is no host, or no
    // scope with messages, English is used.
    const QQuickItem* view = context ? context : VmxMessenger::rootHost();
    const LocalizationScope* scope = view ? LocalizationScope::nearest(view) : nullptr;
    const AppLocalizations& messages = scope && scope->messages() ? *scope->messages() : english();
    return readableFailureText(text, messages, ApiClient::instance().lastFailure());
}

void installReadableFailureTexts()
{
    VmxMessenger::setTextFilter(
        [](const QQuickItem* context, const QString& text) { return readableFailureText(text, context); });
}

} // namespace quorval
