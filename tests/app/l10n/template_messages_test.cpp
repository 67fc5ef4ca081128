// Messages with arguments: plain substitution, the placeholder order of
// each language, ASCII digits everywhere, and the few messages whose
// argument is the whole text or does not enter it at all.

#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/language_messages.h"
#include "l10n/support_email.h"

#include <gtest/gtest.h>

using namespace quorval;

namespace {

// The set is a temporary when chained on, so a text must be taken out as a QString within the same
// expression.
std::unique_ptr<AppLocalizations> messagesFor(const char* code)
{
    return AppLocalizations::forLocale(localeFromCode(QString::fromLatin1(code)));
}

using Build = QString (*)(const AppLocalizations&);

// The builder is a plain function pointer, so the lambdas in the rows cannot capture anything. A
// null text marks a row that checks only for its argument in the result.
struct Case {
    const char* code;
    Build build;
    const char* text;
};

} // namespace

// These messages have no plural forms, so 1 still reads "1 log entries", and zero and negative
// numbers go in like any other.
TEST(TemplateMessages, Substitution)
{
    // Substitution must not run over text already inserted: with code "{website}" and an empty
    // website, a second pass would wipe out the code. The expected text keeps it and ends in a
    // space where the empty website went. Turkish shows that signs belong to the text, with the
    // percent sign before the number.
    const Case cases[] = {
        {"ar", [](const AppLocalizations& m) { return m.logEntryCount(12345); }, "12345 إدخال سجل"},
        {"en", [](const AppLocalizations& m) { return m.logEntryCount(0); }, "0 log entries"},
        {"en", [](const AppLocalizations& m) { return m.logEntryCount(-5); }, "-5 log entries"},
        {"en", [](const AppLocalizations& m) { return m.logEntryCount(1); }, "1 log entries"},
        {"en", [](const AppLocalizations& m) { return m.getExtraDaysFree(1); }, "Get extra 1 days free"},
        {"en", [](const AppLocalizations& m) { return m.waitMinutesBeforeNextMessage(1); },
            "Please wait 1 minutes before sending another message"},
        {"en", [](const AppLocalizations& m) { return m.promoApplied(QStringLiteral("SPRING"), 0); },
            "Applied SPRING (0% off)"},
        {"tr", [](const AppLocalizations& m) { return m.promoApplied(QStringLiteral("SPRING"), 15); },
            "SPRING uygulandı (%15 indirim)"},
        {"en", [](const AppLocalizations& m) { return m.monthlyUsageLimit(0, 0); }, "Monthly Usage Limit: 0G/0G"},
        {"ja", [](const AppLocalizations& m) { return m.monthlyUsageLimit(12, 100); }, "月間利用上限：12G/100G"},
        {"id", [](const AppLocalizations& m) { return m.aboutApp(QStringLiteral("Quorval")); }, "Tentang Quorval"},
        {"zh", [](const AppLocalizations& m) { return m.aboutApp(QStringLiteral("夸沃瓦尔")); }, "關於夸沃瓦尔"},
        {"zh_SG", [](const AppLocalizations& m) { return m.expiresOn(QStringLiteral("5/3/2026")); },
            "到期日期：5/3/2026"},
        {"id", [](const AppLocalizations& m) { return m.expiredOn(QStringLiteral("5/3/2026")); },
            "Kadaluarsa pada 5/3/2026"},
        {"fr", [](const AppLocalizations& m) { return m.daysPackage(30); }, "Forfait 30 jours"},
        {"ru", [](const AppLocalizations& m) { return m.daysPackage(1); }, "Пакет на 1 дней"},
        // Arguments go in as they are, a placeholder-like text included.
        {"en", [](const AppLocalizations& m) { return m.referralShareText(QStringLiteral("{website}"), QString()); },
            "Use my referral code {website}: check official website "},
        {"en", [](const AppLocalizations& m) { return m.noOrdersWithStatus(QString()); }, "No  orders found"},
        {"ar", [](const AppLocalizations& m) { return m.promoCashbackAmount(QStringLiteral("A$1.50")); }, nullptr},
    };
    for (const Case& c : cases) {
        const QString text = c.build(*messagesFor(c.code));
        if (c.text) {
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.code;
        } else {
            // The amount has to arrive unchanged, currency sign and decimal point included; the
            // Arabic words around it are left open.
            EXPECT_TRUE(text.contains(QStringLiteral("A$1.50"))) << text.toStdString();
        }
    }
}

// Each language places the values where its sentence needs them; the
// arguments keep their order in every call.
TEST(TemplateMessages, PlaceholderOrderFollowsTheLanguage)
{
    // None of the three values is contained in another, so each search below finds its own value
    // and not a part of its neighbour.
    const QString code = QStringLiteral("CODE1");
    const QString link = QStringLiteral("https://s.example/x");
    const QString site = QStringLiteral("https://example.com/r");
    // The arguments are always passed as code, download link, website, and the text decides where
    // each one lands.
    EXPECT_EQ(messagesFor("tr")->referralShareTextWithDownload(code, link, site),
        QStringLiteral("CODE1 tavsiye kodumu kullanın: https://s.example/x adresinden doğrudan indirin veya "
                       "resmi web sitesine bakın: https://example.com/r"));
    EXPECT_EQ(messagesFor("ja")->startJourneyWith(QStringLiteral("クオルヴァ")),
        QStringLiteral("クオルヴァの旅を始めましょう"));
    EXPECT_EQ(messagesFor("ja")->noOrdersWithStatus(QStringLiteral("保留中")),
        QStringLiteral("保留中の注文が見つかりません"));
    // Running over the table of languages brings a newly added one under these checks without a
    // change here.
    for (const LanguageVariant& variant : languageMessages) {
        const auto messages = variant.create();
        for (const QString& text :
            {messages->referralShareText(code, site), messages->referralShareTextWithDownload(code, link, site)}) {
            // Positions are compared instead of whole texts, since the words around the values
            // differ in each language. A value that is not found gives -1.
            const qsizetype atCode = text.indexOf(code);
            const qsizetype atSite = text.indexOf(site);
            const qsizetype atLink = text.indexOf(link);
            EXPECT_GE(atCode, 0) << variant.code;
            // With the code found at 0 or later, this also proves that the website is there, since
            // -1 could not be greater.
            EXPECT_GT(atSite, atCode) << variant.code << ": the code comes before the links";
            // The shorter share text takes no download link, so its search gives -1 and there is
            // no order to check.
            if (atLink >= 0) {
                EXPECT_LT(atLink, atSite) << variant.code << ": the download link comes before the website";
            }
        }
        EXPECT_TRUE(messages->monthlyUsageLimit(3, 50).contains(QStringLiteral("3G/50G"))) << variant.code;
    }
}

// Only the digits are looked for, because their place and the words around them vary. A number
// written in a language's own digits or split by separators would not be found.
TEST(TemplateMessages, IntegersAreAsciiDigitsInEveryLanguage)
{
    for (const LanguageVariant& variant : languageMessages) {
        const auto m = variant.create();
        // Adds the language code to each failure in this round of the loop, so the checks below
        // need not stream it.
        SCOPED_TRACE(variant.code);
        // This count does not fit in 32 bits, so a narrower type anywhere on the way would change
        // its digits.
        EXPECT_TRUE(m->logEntryCount(9876543210).contains(QStringLiteral("9876543210")));
        // The minus sign must be the ASCII one, directly before the digit.
        EXPECT_TRUE(m->getExtraDaysFree(-7).contains(QStringLiteral("-7")));
        EXPECT_TRUE(m->nextCheckIn(15).contains(QStringLiteral("15")));
        EXPECT_TRUE(m->pleaseWaitSeconds(3).contains(QLatin1Char('3')));
        EXPECT_TRUE(m->moreUnreadInInbox(42).contains(QStringLiteral("42")));
        EXPECT_TRUE(m->referralEarnUpTo(25).contains(QStringLiteral("25")));
        // This message and the next choose a plural form, and Arabic says 1 and 2 in words. Counts
        // such as 305 and 12 stay clear of those texts, so their digits must appear.
        EXPECT_TRUE(m->daysRemaining(305).contains(QStringLiteral("305")));
        EXPECT_TRUE(m->serversAvailable(12).contains(QStringLiteral("12")));
    }
}

// Here the argument is the whole text, so no language may add a unit, a label or a space.
TEST(TemplateMessages, SameInEveryLanguage)
{
    for (const LanguageVariant& variant : languageMessages) {
        const auto m = variant.create();
        EXPECT_EQ(m->posterBonusDays(7), QStringLiteral("7")) << variant.code;
        EXPECT_EQ(m->posterBonusDays(0), QStringLiteral("0")) << variant.code;
        EXPECT_EQ(m->verificationAddress(QStringLiteral("ana@example.org")), QStringLiteral("ana@example.org"))
            << variant.code;
        // An empty address gives an empty text, with no placeholder left behind.
        EXPECT_EQ(m->verificationAddress(QString()), QString()) << variant.code;
    }
}

// The limit is written into each translation, so two different arguments must give equal texts:
// passing 3 still yields a sentence that says 8. A change of the limit therefore means editing the
// texts, not the calls.
TEST(TemplateMessages, FixedNumberMessagesIgnoreTheirArgument)
{
    for (const LanguageVariant& variant : languageMessages) {
        const auto m = variant.create();
        EXPECT_EQ(m->passwordTooShort(3), m->passwordTooShort(8)) << variant.code;
        EXPECT_EQ(m->subjectTooShort(42), m->subjectTooShort(5)) << variant.code;
    }
    EXPECT_EQ(messagesFor("en")->passwordTooShort(3), QStringLiteral("Password must be at least 8 characters"));
    // As the number belongs to the translation, it may use Bengali digits; the ASCII rule holds
    // for inserted numbers.
    EXPECT_TRUE(messagesFor("bn")->passwordTooShort(3).contains(QStringLiteral("৮")));
}

// The caller supplies the address, and it must be the last thing in each text, with no full stop
// or closing word after it in any language.
TEST(TemplateMessages, SupportAddressEndsTheNetworkErrors)
{
    const QString address = QStringLiteral("help@example.net");
    for (const LanguageVariant& variant : languageMessages) {
        const auto m = variant.create();
        for (const QString& text : {m->cdnBlockedContact(address), m->shortenerBlockedContact(address),
                 m->genericErrorContact(address), m->serverUnreachableContact(address),
                 m->contentDeliveryBlockedContact(address), m->noNetworkContact(address)}) {
            EXPECT_TRUE(text.endsWith(address)) << variant.code << ": " << text.toStdString();
            // Together with the check above, one occurrence means that the address stands at the
            // end and nowhere else.
            EXPECT_EQ(text.count(address), 1) << variant.code;
        }
    }
    EXPECT_TRUE(
        messagesFor("ja")->noNetworkContact(address).endsWith(QStringLiteral("こちらにご連絡ください：") + address));
    // The app's own address is checked for its shape alone, so it can change without touching this
    // test.
    EXPECT_FALSE(supportContactAddress().isEmpty());
    EXPECT_TRUE(supportContactAddress().contains(QLatin1Char('@')));
}

// Full texts are not compared; the openings and the maker's name are enough to tell the two
// descriptions apart and to show where the app's name goes.
TEST(TemplateMessages, AboutTexts)
{
    const QString en = messagesFor("en")->aboutDescription(QStringLiteral("Quorval"));
    const QString de = messagesFor("de")->aboutDescription(QStringLiteral("Quorval"));
    EXPECT_TRUE(en.startsWith(QStringLiteral("Quorval runs on a security protocol")));
    EXPECT_TRUE(de.startsWith(QStringLiteral("Quorval ist ein VPN-Client von Brenmoor")));
    // Two descriptions, not one translated: English tells of the protocol,
    // the older text of the maker's client.
    EXPECT_FALSE(en.contains(QStringLiteral("Brenmoor")));
    EXPECT_TRUE(de.contains(QStringLiteral("Demo-Builds")));
    for (const LanguageVariant& variant : languageMessages) {
        // As a std::string the code is compared by its characters and not by address.
        const std::string code = variant.code;
        // These three are left out of the loop because they are checked on their own, by the
        // openings above and below.
        if (code == "en" || code == "zh" || code == "zh_SG")
            continue;
        const QString text = variant.create()->aboutDescription(QStringLiteral("X"));
        EXPECT_TRUE(text.contains(QStringLiteral("Brenmoor"))) << code;
        // Filipino puts a word before the name, so its opening is checked separately.
        if (code != "fil") {
            EXPECT_TRUE(text.startsWith(QLatin1Char('X'))) << code;
        }
    }
    EXPECT_TRUE(messagesFor("zh_SG")->aboutDescription(QStringLiteral("X")).startsWith(QStringLiteral("X 运行在")));
    EXPECT_TRUE(messagesFor("zh")->aboutDescription(QStringLiteral("X")).startsWith(QStringLiteral("X ")));
    EXPECT_TRUE(messagesFor("fil")
                    ->aboutDescription(QStringLiteral("X"))
                    .startsWith(QStringLiteral("Ang X ay VPN client mula sa Brenmoor")));
    EXPECT_TRUE(messagesFor("hi")
                    ->aboutDescription(QStringLiteral("X"))
                    .startsWith(QStringLiteral("X, Brenmoor का VPN क्लाइंट है")));
    // The comma must follow the name directly, without a space between them.
    EXPECT_TRUE(messagesFor("tr")->aboutDescription(QStringLiteral("X")).startsWith(QStringLiteral("X,")));
    // Urdu writes its own comma.
    EXPECT_TRUE(messagesFor("ur")->aboutDescription(QStringLiteral("X")).startsWith(QStringLiteral("X،")));
}

// Traditional Chinese uses the single ellipsis character and simplified Chinese three ASCII dots.
// The two look alike but are different strings, so tidying one table to match the other breaks
// this test.
TEST(TemplateMessages, EllipsisOfTheTwoChineseScripts)
{
    const QString traditional = messagesFor("zh")->pleaseWaitSeconds(9);
    const QString simplified = messagesFor("zh_SG")->pleaseWaitSeconds(9);
    EXPECT_EQ(traditional, QStringLiteral("請稍候… 9 秒"));
    EXPECT_EQ(simplified, QStringLiteral("请稍候... 9 秒"));
}
