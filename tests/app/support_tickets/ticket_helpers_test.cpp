// The ticket helpers on their own: ids, replies, the unread rule, the device
// footer, the conversation; the ages of tickets and replies on a fixed
// clock in two zones; the error texts and their messages; the statuses and
// the counters' colours.

#include "support/tickets/support_tickets.h"
#include "support/tickets/ticket_state.h"
#include "support/tickets/ticket_texts.h"

#include "core/app_locale.h"
#include "core/utc_date.h"
#include "l10n/app_localizations.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>

using namespace quorval;
using namespace std::chrono;

namespace {

// 2026-03-10T12:00:00Z.
TimePoint fixedNow()
{
    return sys_days(year(2026) / March / 10) + hours(12);
}

// Local time in another zone for the test's duration.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ"))
        , previous_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray previous_;
};

AppLocalizations& english()
{
    static const auto messages = AppLocalizations::forLocale(localeFromCode("en"));
    return *messages;
}

Json ticket(const char* status, Json responses = Json::array(), Json id = 7)
{
    return Json {{"id", id}, {"status", status}, {"content", "Hello"}, {"created_at", "2026-03-01T09:00:00"},
        {"responses", std::move(responses)}};
}

Json reply(const char* from, const char* time, const char* text = "x")
{
    Json map = {{"time", time}, {"txt", text}};
    if (from)
        map["from"] = from;
    return map;
}

} // namespace

TEST(TicketState, UnreadFollowsStatusLastSeenAndTheNewestSupportReply)
{
    const Json replies = Json::array({reply("support", "2026-03-02T10:00:00"), reply("user", "2026-03-03T10:00:00"),
        reply("support", "2026-03-02T08:00:00")});
    struct Case {
        const char* name;
        Json ticket;
        TicketLastSeen lastSeen;
        bool unread;
    };
    const Case cases[] = {
        {"answered in capitals, never opened, no replies", ticket("ADMIN_RESPONDED"), {}, true},
        {"answered, never opened", ticket("admin_responded", replies), {}, true},
        {"seen at the newest support reply", ticket("admin_responded", replies), {{"7", "2026-03-02T10:00:00.000Z"}},
            false},
        {"seen one second before it", ticket("admin_responded", replies), {{"7", "2026-03-02T09:59:59Z"}}, true},
        {"seen, but no support reply has a readable time",
            ticket("admin_responded", Json::array({reply("support", "soon")})), {{"7", "2026-03-01T00:00:00Z"}}, false},
        {"an unreadable seen time counts as never seen", ticket("admin_responded", replies), {{"7", "yesterday"}},
            true},
        {"open", ticket("open", replies), {}, false},
        {"user_responded", ticket("user_responded", replies), {}, false},
        {"no id", ticket("admin_responded", replies, nullptr), {}, false},
        {"seen another ticket", ticket("admin_responded", replies), {{"8", "2026-03-05T00:00:00Z"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ticketHasUnreadReply(c.ticket, c.lastSeen), c.unread);
    }
    EXPECT_FALSE(hasUnreadTicketReply(std::optional<Json>(), {}));
    EXPECT_FALSE(hasUnreadTicketReply(std::optional<Json>(Json::array()), {}));
    EXPECT_TRUE(
        hasUnreadTicketReply(std::optional<Json>(Json::array({ticket("open"), ticket("admin_responded")})), {}));
}

TEST(TicketState, OnlyRepliesFromAnyoneButTheUserCountAsSupport)
{
    struct Case {
        const char* name;
        const char* from;
        bool support;
    };
    const Case cases[] = {
        {"user", "user", false},
        {"user in capitals", "USER", false},
        {"missing", nullptr, false},
        {"support", "support", true},
        {"admin", "admin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto latest
            = latestSupportReplyTime(ticket("admin_responded", Json::array({reply(c.from, "2026-03-02T10:00:00")})));
        EXPECT_EQ(latest.has_value(), c.support);
    }
}

TEST(TicketState, ResponsesAndTimesReadLeniently)
{
    struct Case {
        const char* name;
        Json responses;
        std::size_t count;
    };
    const Case cases[] = {
        {"a list", Json::array({reply("user", "t"), reply("support", "t")}), 2},
        {"JSON text of a list", Json(Json::array({reply("user", "t")}).dump()), 1},
        {"spaces only", Json("   "), 0},
        {"a JSON object", Json(R"({"from":"user"})"), 0},
        {"unreadable JSON", Json("[{"), 0},
        {"a number and a map", Json(R"([3, {"from":"support","txt":"hi"}])"), 1},
        {"another kind", Json(42), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseTicketResponses(Json {{"responses", c.responses}}).size(), c.count);
    }
    EXPECT_EQ(ticketIdOf(Json {{"id", 7}}), "7");
    EXPECT_EQ(ticketIdOf(Json::object()), "");

    ZoneScope zone("QRV-05:30");
    struct DateCase {
        const char* text;
        std::optional<TimePoint> time;
    };
    const TimePoint ten = sys_days(year(2026) / March / 2) + hours(10);
    const DateCase dates[] = {
        {"2026-03-02T10:00:00", ten},
        {"2026-03-02T10:00:00Z", ten},
        {"2026-03-02T12:00:00+02:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const DateCase& d : dates) {
        SCOPED_TRACE(d.text);
        const auto parsed = tryParseUtcDate(std::string_view(d.text));
        ASSERT_EQ(parsed.has_value(), d.time.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->time, *d.time);
        }
    }
}

TEST(TicketState, TheDeviceFooterIsStrippedOnlyAtTheVeryEnd)
{
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    const QString footer = QStringLiteral("\n\n---\nDevice: Quorval Test PC");
    const Case cases[] = {
        {"a message and the footer", "It drops." + footer, "It drops."},
        {"a line break after the footer", "It drops." + footer + "\n", "It drops." + footer + "\n"},
        {"a footer in the middle", "It drops." + footer + "\nMore.", "It drops." + footer + "\nMore."},
        {"no footer", "It drops.", "It drops."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stripDeviceFooter(c.text), c.shown);
    }
}

TEST(TicketState, TheConversationIsTheContentThenTheRepliesInStoredOrder)
{
    const Json replies = Json::array(
        {reply("support", "2026-03-03T10:00:00", "second"), reply("user", "2026-03-02T10:00:00", "third"), 5});
    Json withList = ticket("open", replies);
    withList["content"] = "Slow.\n\n---\nDevice: Test PC";
    Json withText = withList;
    withText["responses"] = replies.dump();
    for (const Json& t : {withList, withText}) {
        const std::vector<Json> messages = buildConversation(t, true);
        ASSERT_EQ(messages.size(), 3U);
        EXPECT_EQ(messages[0], (Json {{"from", "user"}, {"time", "2026-03-01T09:00:00"}, {"txt", "Slow."}}));
        EXPECT_EQ(messages[1]["txt"], "second");
        EXPECT_EQ(messages[2]["txt"], "third");
    }
    Json unreadable = withList;
    unreadable["responses"] = "[not json";
    EXPECT_EQ(buildConversation(unreadable, true).size(), 1U);
    EXPECT_EQ(buildConversation(Json {{"id", 1}}).front()["txt"], "");
}

TEST(TicketTexts, TicketDatesAreAgesForAWeekThenLocalDates)
{
    DateClockOverride clock(fixedNow);
    struct Case {
        const char* name;
        std::optional<QString> time;
        const char* zone;
        QString shown;
    };
    const Case cases[] = {
        {"none", std::nullopt, "UTC0", ""},
        {"now", "2026-03-10T12:00:00", "UTC0", "Just now"},
        {"in the future", "2026-03-11T12:00:00", "UTC0", "Just now"},
        {"59 seconds", "2026-03-10T11:59:01", "UTC0", "Just now"},
        {"five minutes", "2026-03-10T11:55:00Z", "UTC0", "5m ago"},
        {"three hours, read as UTC", "2026-03-10T09:00:00", "QRV-05:30", "3h ago"},
        {"7 days 23 hours", "2026-03-02T13:00:00", "UTC0", "7d ago"},
        {"8 days", "2026-03-02T12:00:00", "UTC0", "2/3/2026"},
        {"8 days, the local date east of UTC", "2026-03-01T20:00:00", "QRV-05:30", "2/3/2026"},
        {"an unreadable time", "last week", "UTC0", "last week"},
        {"an offset", "2026-03-10T11:00:00+02:00", "UTC0", "2026-03-10T11:00:00+02:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneScope zone(c.zone);
        EXPECT_EQ(formatTicketDate(english(), c.time), c.shown);
    }
}

TEST(TicketTexts, ReplyAgesStayRelativeAndReadLongFractions)
{
    DateClockOverride clock(fixedNow);
    struct Case {
        const char* name;
        std::optional<QString> time;
        QString shown;
    };
    const Case cases[] = {
        {"none", std::nullopt, ""},
        // 1 min 59.88 s: the minutes are cut toward zero.
        {"nine digits of fraction", "2026-03-10T11:58:00.123456789", "1m ago"},
        {"nine digits of fraction, a zone", "2026-03-10T09:57:59.999999999Z", "2h ago"},
        {"three days", "2026-03-07T12:00:00Z", "3d ago"},
        {"forty days", "2026-01-29T12:00:00Z", "40d ago"},
        {"unreadable", "not a time", "not a time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatReplyAge(english(), c.time), c.shown);
    }
    // A reply the app wrote a moment ago, in UTC with "Z", is "Just now" in
    // any zone.
    for (const char* zone : {"QRV-05:30", "QRV+10"}) {
        SCOPED_TRACE(zone);
        ZoneScope scope(zone);
        DateTime sent = DateTime::nowUtc();
        EXPECT_EQ(formatReplyAge(english(), QString::fromStdString(sent.toIsoString())), "Just now");
    }
}

TEST(TicketTexts, ErrorTextsAreClassifiedIntoTheirMessages)
{
    struct Case {
        const char* name;
        QString error;
        bool rateLimit;
        bool validation;
        QString ticketMessage;
        QString replyMessage;
    };
    const QString generic = QStringLiteral("Something went wrong");
    const QString general = QStringLiteral("Too many requests. Please wait a moment and try again.");
    const QString daily = QStringLiteral("You can only create one ticket per day. Please try again tomorrow");
    const QString closed = QStringLiteral("This ticket is closed. Please open a new one.");
    const Case cases[] = {
        {"a wait in minutes", "Please wait 15 minutes", true, false,
            "Please wait 15 minutes before sending another message",
            "Please wait 15 minutes before sending another message"},
        {"TooManyRequests without a number", "TOOMANYREQUESTS: slow down", true, false, general, general},
        {"a number too long for an integer", "wait 99999999999999999999 minutes", true, false, general, general},
        {"one ticket per day with minutes", "One ticket per day, wait 30 minutes", true, false, daily, daily},
        {"try again tomorrow", "Limit reached. Try again tomorrow.", true, false, daily, daily},
        {"a validation detail", "BadRequest: subject: must be at least 5 characters", false, true,
            "must be at least 5 characters", generic},
        {"a validation text without a detail", "Subject must be at least 5 characters", false, true, generic, generic},
        {"a closed ticket", "Ticket is closed", false, false, generic, closed},
        {"the guard's time-out", "Request timed out. Please try again.", false, false, generic, generic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isRateLimitError(c.error), c.rateLimit);
        EXPECT_EQ(isValidationError(c.error), c.validation);
        EXPECT_EQ(newTicketErrorMessage(english(), c.error), c.ticketMessage);
        EXPECT_EQ(replyErrorMessage(english(), c.error), c.replyMessage);
    }
    EXPECT_EQ(replyErrorMessage(english(), std::nullopt), generic);
    EXPECT_EQ(waitMinutesFromError("wait 5minutes"), 5);
    EXPECT_EQ(serverErrorDetail("Kind: reason"), QStringLiteral("reason"));
    EXPECT_EQ(serverErrorDetail("no detail"), std::nullopt);
}

TEST(TicketTexts, StatusesHaveTheirLabelsColoursAndIcons)
{
    struct Case {
        std::optional<QString> status;
        QString label;
        QColor color;
    };
    const Case cases[] = {
        {"open", "OPEN", QColor(0x4CAF50)},
        {"admin_responded", "RESPONDED", QColor(0x2196F3)},
        {"user_responded", "PENDING", QColor(0xFF9800)},
        {"CLOSED", "CLOSED", QColor(0xE53935)},
        {std::nullopt, "UNKNOWN", QColor(0x9E9E9E)},
        {"on_hold", "ON_HOLD", QColor(0x9E9E9E)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.value_or("none").toStdString());
        EXPECT_EQ(ticketStatusLabel(english(), c.status), c.label);
        EXPECT_EQ(ticketStatusStyle(c.status).color, c.color);
        EXPECT_NE(ticketStatusStyle(c.status).icon, 0);
    }
}

TEST(TicketTexts, CountersChangeColourAtTheirBounds)
{
    struct Case {
        CountedField field;
        int length;
        CounterTone tone;
    };
    const Case cases[] = {
        {CountedField::subject, 80, CounterTone::faded},
        {CountedField::subject, 81, CounterTone::orange},
        {CountedField::subject, 100, CounterTone::orange},
        {CountedField::message, 900, CounterTone::faded},
        {CountedField::message, 901, CounterTone::orange},
        {CountedField::message, 950, CounterTone::orange},
        {CountedField::message, 951, CounterTone::red},
        {CountedField::reply, 450, CounterTone::faded},
        {CountedField::reply, 451, CounterTone::orange},
        {CountedField::reply, 480, CounterTone::orange},
        {CountedField::reply, 481, CounterTone::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(counterTone(c.field, c.length), c.tone);
    }
}

TEST(TicketSeam, TheProfilesDotReadsTheCachedListAsTheSeamHandsIt)
{
    const QVariantList tickets {QVariantMap {{"id", 7}, {"status", "admin_responded"},
        {"responses", QVariantList {QVariantMap {{"from", "support"}, {"time", "2026-03-02T10:00:00Z"}}}}}};
    const SupportTickets& seam = SupportTickets::instance();
    EXPECT_TRUE(seam.hasUnreadTicketReply(tickets, {}));
    EXPECT_TRUE(seam.hasUnreadTicketReply(tickets, {{"7", "2026-03-02T09:00:00Z"}}));
    EXPECT_FALSE(seam.hasUnreadTicketReply(tickets, {{"7", "2026-03-02T10:00:00Z"}}));
    EXPECT_FALSE(seam.hasUnreadTicketReply(QVariant(), {}));
    EXPECT_FALSE(seam.hasUnreadTicketReply(QVariantList(), {}));
}
