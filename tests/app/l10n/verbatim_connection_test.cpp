// The dashboard's, zone list's and network errors' texts that the product
// fixes word for word: every English text, the corner-bracketed
// names of the first-connection explanation, the waiting texts' full
// stops, and the messages with arguments these screens fill in. Compared
// with format characters removed and every space as U+0020, as the other
// fixed texts are.

#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/language_messages.h"
#include "l10n_data.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>
#include <string>

using namespace quorval;
using namespace testing_l10n;

namespace {

// The area's English texts.
const char* const kConnectionEnglish[] = {
    // Connection and dashboard.
    R"(Because this product uses our own private data encryption and a distributed node algorithm, a first-time connection can take one to two minutes. After that, connecting usually takes only one or two seconds. You can report your connection speed to us at any time with 「Rate the speed」 on the 「Profile」 page, or open a ticket under 「Support」 there to tell us what you are seeing.)",
    R"(Connect)",
    R"(Connected)",
    R"(Connecting is taking a little longer)",
    R"(Connecting...)",
    R"(Copy logs)",
    R"(Disconnect)",
    R"(Disconnected)",
    R"(Disconnecting...)",
    R"(Everything goes through the tunnel. Your own network stays reachable.)",
    R"(Failed to start service)",
    R"(Global Routing)",
    R"(Logs)",
    R"(Logs copied to clipboard)",
    R"(No logs yet)",
    R"(Routing Mode)",
    R"(Service configuration not available. Please try again.)",
    R"(Service Logs)",
    R"(Service permission required)",
    R"(Smart Routing)",
    R"(Traffic to sites in your own country goes direct, so local services stay fast. Everything else is tunnelled.)",
    R"(Your membership has expired, so the connection was closed. Please renew to reconnect.)",
    R"(Your membership has expired. Please renew to continue.)",
    R"(Your computer's clock is wrong. Membership times follow the server's time; please set your computer's date and time.)",
    R"(Your computer's date and time are wrong, so a secure connection cannot be made. Please set the correct date and time.)",
    // Zones and servers.
    R"(Automatically choose the best server)",
    R"(Select Server Location)",
    R"(Server)",
    R"(Smart Selection)",
    R"(Under maintenance)",
    R"(Not available right now)",
    // Network and server errors.
    R"(Connecting to server, please wait...)",
    R"(Connection failed)",
    R"(Invalid response from server)",
    R"(Network)",
    R"(No network connection. Please check your Wi-Fi or mobile data.)",
    R"(Please check your internet connection)",
    R"(Request timed out)",
    R"(Secure connection failed)",
    R"(Server may be unavailable. Please try again later.)",
    R"(Server returned empty response)",
    R"(Service unavailable)",
    R"(Unable to connect to server)",
};

const char* const kArea = "connection";

std::unique_ptr<AppLocalizations> messagesFor(const char* code)
{
    return AppLocalizations::forLocale(localeFromCode(QString::fromLatin1(code)));
}

QString dataText(const std::string& code, const char* id)
{
    return comparable(QString::fromStdString(l10nData().value(code, id)->get<std::string>()));
}

} // namespace

TEST(VerbatimConnection, EveryEnglishTextIsAPlainMessageOfTheArea)
{
    expectAreaEnglishTexts(kArea, kConnectionEnglish);
    EXPECT_EQ(std::size(kConnectionEnglish), 23u + 6u + 12u + 2u);
}

// The explanation of a slow first connection names, in corner brackets,
// the rating item, the profile page and its support entry: in every
// language three bracketed names, each the text the user finds there.
TEST(VerbatimConnection, FirstConnectionExplanationNamesTheScreensInCornerBrackets)
{
    const QRegularExpression bracketed(QStringLiteral("\\x{300C}([^\\x{300C}\\x{300D}]+)\\x{300D}"));
    for (const std::string& code : l10nData().languages) {
        SCOPED_TRACE(code);
        const QString text = dataText(code, "firstConnectionExplanation");
        EXPECT_EQ(text.count(QChar(0x300C)), 3);
        EXPECT_EQ(text.count(QChar(0x300D)), 3);
        std::set<QString> names;
        for (auto it = bracketed.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1));
        const std::set<QString> screens
            = {dataText(code, "rateTheSpeed"), dataText(code, "profile"), dataText(code, "supportMenuItem")};
        EXPECT_EQ(names, screens);
    }
}

// The tunnel's two passing states end in three full stops everywhere,
// never in the ellipsis character.
TEST(VerbatimConnection, PassingTunnelStatesEndWithThreeFullStops)
{
    for (const std::string& code : l10nData().languages) {
        for (const char* id : {"connecting", "disconnecting"}) {
            const QString text = dataText(code, id);
            EXPECT_TRUE(text.endsWith(QStringLiteral("..."))) << code << " " << id;
            EXPECT_FALSE(text.endsWith(QStringLiteral("...."))) << code << " " << id;
            EXPECT_FALSE(text.contains(QChar(0x2026))) << code << " " << id;
        }
    }
}

// The messages with arguments of these screens, filled in as the screens
// fill them.
TEST(VerbatimConnection, FilledMessagesOfTheArea)
{
    const QString address = QStringLiteral("help@example.net");
    struct Row {
        const char* code;
        QString text;
        const char* expected;
    };
    const auto en = messagesFor("en");
    const Row rows[] = {
        {"en", en->noNetworkContact(address),
            "No network connection. Please check your Wi-Fi or mobile data. For assistance, contact: help@example.net"},
        {"en", en->monthlyUsageLimit(12, 100), "Monthly Usage Limit: 12G/100G"},
        {"fr", messagesFor("fr")->monthlyUsageLimit(0, 0), "Limite d'utilisation mensuelle : 0G/0G"},
        {"my", messagesFor("my")->monthlyUsageLimit(12, 100), "လစဉ်အသုံးပြုမှုကန့်သတ်ချက်- 12G/100G"},
        // The service log's line under an empty list.
        {"en", en->logEntryCount(0), "0 log entries"},
        {"ar", messagesFor("ar")->logEntryCount(12345), "12345 إدخال سجل"},
        // A country's server count in the zone list.
        {"en", en->serversAvailable(0), "No servers"},
        {"en", en->serversAvailable(1), "1 server available"},
        {"en", en->serversAvailable(2), "2 servers available"},
        {"ru", messagesFor("ru")->serversAvailable(22), "22 сервера доступно"},
        {"ru", messagesFor("ru")->serversAvailable(11), "11 серверов доступно"},
        {"ar", messagesFor("ar")->serversAvailable(2), "خادمان متاحان"},
        {"ar", messagesFor("ar")->serversAvailable(3), "3 خوادم متاحة"},
        {"ar", messagesFor("ar")->serversAvailable(11), "11 خادماً متاحاً"},
        {"ar", messagesFor("ar")->serversAvailable(100), "100 خادم متاح"},
        {"bn", messagesFor("bn")->serversAvailable(1), "১টি সার্ভার উপলব্ধ"},
        {"bn", messagesFor("bn")->serversAvailable(2), "2টি সার্ভার উপলব্ধ"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(comparable(row.text), comparable(QString::fromUtf8(row.expected))) << row.code;
}

// The address-ending text of a missing network is the dashboard's plain
// text followed by the contact sentence, in every language.
TEST(VerbatimConnection, NoNetworkContactExtendsThePlainNetworkText)
{
    const QString address = QStringLiteral("help@example.net");
    for (const LanguageVariant& variant : languageMessages) {
        const auto m = variant.create();
        const QString contact = m->noNetworkContact(address);
        EXPECT_TRUE(contact.startsWith(m->noNetworkConnection())) << variant.code;
        EXPECT_TRUE(contact.endsWith(address)) << variant.code;
        EXPECT_GT(contact.size(), m->noNetworkConnection().size() + address.size()) << variant.code;
    }
}
