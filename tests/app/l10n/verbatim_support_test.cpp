// The notices', support tickets' and legal documents' texts that the
// product fixes word for word: every English text, the two message labels,
// the ticket statuses, the dots and dashes they keep, the daily limit
// without its full stop and the messages with arguments these screens fill
// in. Compared with format characters removed and every space as U+0020,
// as the other fixed texts are.

#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace quorval;
using namespace testing_l10n;

namespace {

// The area's English texts; "Message" and "Support" belong to two messages
// each.
const char* const kSupportEnglish[] = {
    // Notices.
    R"(Announcements and service updates from Quorval)",
    R"(Mark all as read)",
    R"(Message)",
    R"(Message)",
    R"(New company announcements will appear here.)",
    R"(New notice)",
    R"(No notices)",
    R"(Notice)",
    R"(Notice sent to all users.)",
    R"(Send to all users)",
    R"(Title)",
    R"(Unable to refresh notices.)",
    R"(Unable to send notice.)",
    R"(Unread)",
    R"(Use 5–100 characters for the title and at least 10 for the message.)",
    // Support tickets.
    R"(CLOSED)",
    R"(Create a ticket to get help)",
    R"(Describe your issue or question in detail...)",
    R"(Enter subject)",
    R"(My Tickets)",
    R"(New Ticket)",
    R"(No tickets yet)",
    R"(OPEN)",
    R"(PENDING)",
    R"(Please fill in all required fields)",
    R"(RESPONDED)",
    R"(Response Time)",
    R"(Subject)",
    R"(Submit Ticket)",
    R"(Support)",
    R"(Support)",
    R"(This ticket is closed. Please open a new one.)",
    R"(Too many requests. Please wait a moment and try again.)",
    R"(Type your message...)",
    R"(We typically respond within 24-48 hours)",
    R"(You)",
    R"(You can only create one ticket per day. Please try again tomorrow)",
    R"(Your support request has been submitted successfully)",
    // Legal documents.
    R"(Privacy Policy)",
    R"(Terms of Use)",
};

const char* const kArea = "support";

std::unique_ptr<AppLocalizations> messagesFor(const char* code)
{
    return AppLocalizations::forLocale(localeFromCode(QString::fromLatin1(code)));
}

QString dataText(const std::string& code, const char* id)
{
    return comparable(QString::fromStdString(l10nData().value(code, id)->get<std::string>()));
}

} // namespace

TEST(VerbatimSupport, EveryEnglishTextIsAPlainMessageOfTheArea)
{
    expectAreaEnglishTexts(kArea, kSupportEnglish);
    EXPECT_EQ(std::size(kSupportEnglish), 15u + 23u + 2u);
}

// The notice compose dialog's content label and the other "Message" are
// one word except in Vietnamese and Chinese, which call the content
// "content".
TEST(VerbatimSupport, TheTwoMessageLabelsDifferOnlyInVietnameseAndChinese)
{
    const std::set<std::string> differ = {"vi", "zh", "zh_SG"};
    for (const std::string& code : l10nData().languages) {
        const bool same = dataText(code, "message") == dataText(code, "composeMessageLabel");
        EXPECT_EQ(same, !differ.contains(code)) << code;
    }
    EXPECT_EQ(dataText("zh", "composeMessageLabel"), QStringLiteral("內容"));
    EXPECT_EQ(dataText("zh_SG", "composeMessageLabel"), QStringLiteral("内容"));
}

// The four statuses are capitals in English, and four different words in
// every language, whether capitalised or not.
TEST(VerbatimSupport, TicketStatuses)
{
    const char* const ids[] = {"open", "ticketPending", "responded", "closed"};
    for (const char* id : ids) {
        const QString english = dataText("en", id);
        EXPECT_EQ(english, english.toUpper()) << id;
    }
    bool someNotCapitalised = false;
    for (const std::string& code : l10nData().languages) {
        std::set<QString> words;
        for (const char* id : ids) {
            const QString text = dataText(code, id);
            words.insert(text);
            someNotCapitalised = someNotCapitalised || (text != text.toUpper() && text.toUpper() != text.toLower());
        }
        EXPECT_EQ(words.size(), std::size(ids)) << code;
    }
    EXPECT_TRUE(someNotCapitalised);
}

// The ticket form's hints end with three ASCII dots; Traditional Chinese
// ends its issue hint with the ellipsis character instead.
TEST(VerbatimSupport, HintsEndWithDotsButTheTraditionalChineseIssueHint)
{
    for (const std::string& code : l10nData().languages) {
        SCOPED_TRACE(code);
        const QString message = dataText(code, "typeYourMessage");
        EXPECT_TRUE(message.endsWith(QStringLiteral("..."))) << message.toStdString();
        const QString issue = dataText(code, "describeYourIssue");
        if (code == "zh") {
            EXPECT_TRUE(issue.endsWith(QChar(0x2026)));
            EXPECT_FALSE(issue.contains(QStringLiteral("..")));
        } else {
            EXPECT_TRUE(issue.endsWith(QStringLiteral("..."))) << issue.toStdString();
            EXPECT_FALSE(issue.contains(QChar(0x2026)));
        }
    }
}

TEST(VerbatimSupport, ResponseTimeRange)
{
    EXPECT_TRUE(dataText("en", "typicallyRespondWithin").contains(QStringLiteral("24-48")));
    EXPECT_TRUE(dataText("zh", "typicallyRespondWithin").contains(QStringLiteral("24\u201348")));
    EXPECT_FALSE(dataText("zh", "typicallyRespondWithin").contains(QStringLiteral("24-48")));
}

// The daily ticket limit ends without a full stop in every language; the
// support screen also matches its English words in error texts.
TEST(VerbatimSupport, DailyTicketLimitHasNoFinalFullStop)
{
    const QString stops = QStringLiteral(".!\u3002\uFF01\u0964\u06D4\u17D4\u104B");
    for (const std::string& code : l10nData().languages) {
        const QString text = dataText(code, "oneTicketPerDay");
        EXPECT_FALSE(stops.contains(text.back())) << code << ": " << text.toStdString();
    }
    const QString english = dataText("en", "oneTicketPerDay").toLower();
    EXPECT_TRUE(english.contains(QStringLiteral("one ticket per day")));
    EXPECT_TRUE(english.contains(QStringLiteral("try again tomorrow")));
}

// Both Chinese scripts credit the product's team with the announcements.
TEST(VerbatimSupport, ChineseAnnouncementsNameTheTeam)
{
    EXPECT_TRUE(dataText("zh", "announcementsAndServiceUpdates").contains(QStringLiteral("Quorval 團隊")));
    EXPECT_TRUE(dataText("zh_SG", "announcementsAndServiceUpdates").contains(QStringLiteral("Quorval 团队")));
}

// The messages with arguments of these screens, filled in as the screens
// fill them.
TEST(VerbatimSupport, FilledMessagesOfTheArea)
{
    const auto en = messagesFor("en");
    struct Row {
        const char* code;
        QString text;
        const char* expected;
    };
    const Row rows[] = {
        {"en", en->moreUnreadInInbox(3), "3 more unread in your inbox"},
        {"de", messagesFor("de")->moreUnreadInInbox(3), "Weitere ungelesene Mitteilungen in Ihrem Posteingang: 3"},
        {"ja", messagesFor("ja")->moreUnreadInInbox(3), "受信トレイにあと 3 件の未読通知があります"},
        {"bn", messagesFor("bn")->moreUnreadInInbox(12), "আপনার ইনবক্সে আরও 12টি অপঠিত বিজ্ঞপ্তি আছে"},
        {"en", en->waitMinutesBeforeNextMessage(1), "Please wait 1 minutes before sending another message"},
        {"en", en->waitMinutesBeforeNextMessage(5), "Please wait 5 minutes before sending another message"},
        {"ja", messagesFor("ja")->waitMinutesBeforeNextMessage(5), "メッセージを送信する前に5分お待ちください"},
        {"tr", messagesFor("tr")->waitMinutesBeforeNextMessage(5),
            "Başka bir mesaj göndermeden önce lütfen 5 dakika bekleyin"},
        {"en", en->subjectTooShort(5), "Subject must be at least 5 characters"},
        // The age of a reply in the ticket thread.
        {"en", en->minutesAgo(5), "5m ago"},
        {"en", en->hoursAgo(0), "0h ago"},
        {"de", messagesFor("de")->daysAgo(3), "Vor 3 Tg."},
        {"zh_SG", messagesFor("zh_SG")->daysAgo(3), "3天前"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(comparable(row.text), comparable(QString::fromUtf8(row.expected))) << row.code;
}
