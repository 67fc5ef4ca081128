// The texts a person reads for a failure on the way to the backend: the
// transport's words by their cause, a request without an endpoint by the
// reason discovery recorded, the backend's own messages unchanged; and
// every error snack bar goes through them.

#include "api/failure_texts.h"

#include "api/api_client.h"
#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/support_email.h"
#include "ui/messenger/vmx_messenger.h"

#include "app/core/log_capture.h"

#include <gtest/gtest.h>

using quorval::DiscoveryFailure;
using quorval::DiscoveryFailureReason;

// Feeds raw failure texts to readableFailureText and checks the sentence a person gets, then
// checks that the same translation runs inside the messenger. The first test is a table of a text,
// the reason discovery may have recorded and the expected localized sentence. The second installs
// a text filter on VmxMessenger, sends messages through it and reads them back from a captured
// log, so the filter has to go in before the messages and come out after them.
TEST(FailureTextsTest, TheClientsOwnFailuresReadAsTheirCause)
{
    const auto en = quorval::AppLocalizations::forLocale(quorval::AppLocale("en"));
    const QString address = quorval::supportContactAddress();
    const QString unreachable = en->serverUnreachableContact(address);
    const QString noNetwork = en->noNetworkContact(address);
    const QString generic = en->genericErrorContact(address);
    // The marker has to be found inside a longer text: the rows below put it after "Bad state: "
    // and once after "Failed to get servers: Bad state: ".
    const QString notInitialized = QString::fromLatin1(quorval::ApiClient::kNotInitialized);
    struct Case {
        const char* name;
        QString text;
        // Empty means that discovery recorded no failure; a row with the not-initialized text then
        // gets the generic sentence.
        std::optional<DiscoveryFailureReason> recorded;
        QString expected;
    };
    // Both certificate rows fail in TLS but read differently: a missing issuer gives the generic
    // sentence, wrong validity dates the one about the computer's date and time. The last row
    // pairs a recorded noNetwork with a text that starts with "Network" but lacks the "Network
    // error: " prefix, so neither the word nor the recorded reason may replace it.
    const Case cases[] = {
        {"refused", QStringLiteral("Network error: Connection refused"), std::nullopt, unreachable},
        {"closed", QStringLiteral("Network error: connection closed"), std::nullopt, unreachable},
        {"time-out", QStringLiteral("Request timeout"), std::nullopt, unreachable},
        {"connect time-out", QStringLiteral("Network error: HTTP connection timed out"), std::nullopt, unreachable},
        {"host not found", QStringLiteral("Network error: Host api.quorval.test not found"), std::nullopt, noNetwork},
        {"network unreachable", QStringLiteral("Network error: Network unreachable"), std::nullopt, noNetwork},
        {"TLS", QStringLiteral("Network error: SSL handshake failed: The issuer certificate could not be found"),
            std::nullopt, generic},
        {"no endpoint, no network", QStringLiteral("Failed to get servers: Bad state: ") + notInitialized,
            DiscoveryFailureReason::noNetwork, noNetwork},
        {"no endpoint, CDN blocked", QStringLiteral("Bad state: ") + notInitialized,
            DiscoveryFailureReason::cloudflareBlocked, en->cdnBlockedContact(address)},
        {"no endpoint, nothing recorded", QStringLiteral("Bad state: ") + notInitialized, std::nullopt, generic},
        {"certificate dates",
            QStringLiteral("Network error: TLS certificate not valid at this computer's date and time"), std::nullopt,
            en->computerDateTimeWrong()},
        {"no endpoint, certificate dates", QStringLiteral("Bad state: ") + notInitialized,
            DiscoveryFailureReason::clockWrong, en->computerDateTimeWrong()},
        {"unreadable answer", QStringLiteral("Invalid response format from server"), std::nullopt,
            en->somethingWentWrong()},
        {"client exception", QStringLiteral("Unexpected error: unknown failure"), std::nullopt,
            en->somethingWentWrong()},
        // The backend's own words stay.
        {"backend refusal", QStringLiteral("Insufficient balance"), std::nullopt,
            QStringLiteral("Insufficient balance")},
        {"backend refusal naming the network", QStringLiteral("Network restricted for this account"),
            DiscoveryFailureReason::noNetwork, QStringLiteral("Network restricted for this account")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DiscoveryFailure> recorded;
        if (c.recorded)
            recorded = DiscoveryFailure {*c.recorded, std::nullopt};
        EXPECT_EQ(quorval::readableFailureText(c.text, *en, recorded), c.expected);
    }
}

TEST(FailureTextsTest, ErrorAndWarningSnackBarsTellTheTransportsFailureInWords)
{
    quorval::installReadableFailureTexts();
    const auto en = quorval::AppLocalizations::forLocale(quorval::AppLocale("en"));
    shell_testing::LogCapture log(QStringLiteral("quorval.messenger"));
    // With a null context the messenger logs the text it would have shown, which lets the test
    // read it without a window.
    quorval::VmxMessenger::showError(nullptr, QStringLiteral("Network error: Connection refused"));
    quorval::VmxMessenger::showWarning(nullptr, QStringLiteral("Request timeout"));
    quorval::VmxMessenger::showSuccess(nullptr, QStringLiteral("Network error: kept as it is"));
    // The empty filter takes the installed one out again, so later tests in the same process see
    // their message texts unfiltered.
    quorval::VmxMessenger::setTextFilter({});
    const QString prefix = QStringLiteral("[VmxMessenger] No context available to show message: ");
    const QString unreachable = en->serverUnreachableContact(quorval::supportContactAddress());
    // The success text begins like a transport failure and still comes out unchanged, so the kind
    // of snack bar decides and not the wording alone.
    EXPECT_EQ(log.lines(),
        (QStringList {
            prefix + unreachable, prefix + unreachable, prefix + QStringLiteral("Network error: kept as it is")}));
}
