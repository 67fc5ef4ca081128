// The support screen's state against the fake catalogue: the ticket list
// and its failed loads (the list, the cache and the unread dot kept), the
// new-ticket form with every refusal, the open ticket's conversation, its
// 10 s poll on a hand-moved clock, and replies with their refusals.

#include "provider_test_support.h"

#include "app/core/manual_clock.h"
#include "core/services/tap_throttle.h"
#include "support/list_view_checks.h"
#include "support/tickets/support_screen.h"
#include "support/tickets/ticket_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace provider_testing;
using namespace std::chrono_literals;
using quorval::SettingsProvider;
using quorval::SupportScreen;
using quorval::ticketIdOf;

namespace {

// Drives SupportScreen without a view: the tests call its taps and setters, await its coroutines,
// and read its state, its signals, the messages it asked to show and the requests the backend
// counted. A list goes from the backend through the ApiProvider into the screen, and from there
// into the ticket cache of the settings, out of which the unread dot is read. The poll and the tap
// throttle run on clocks that the tests move by hand, while the limits on requests run in real
// time, shortened through timing->scale. Tests of late answers share one order: delay or hold the
// route, start the flow without awaiting it, wait until the request has arrived, act, then let the
// answer through and await the flow.
const QString kTickets = QStringLiteral("/v1/ticket");
const QString kTicket = QStringLiteral("/v1/ticket/{id}");
constexpr std::int64_t kAnswered = 4001; // "Slow speeds in the evening", answered by support
// The second seeded ticket, row 1 of the list. Replies to it are turned down on the screen itself,
// without a request.
constexpr std::int64_t kClosed = 4002;

// One message the screen asked to show. The kind is kept next to the text so that a test can tell
// an error from a confirmation.
struct Shown {
    SupportScreen::MessageKind kind;
    QString text;
};

class SupportScreenTest : public BackendProviderFixture {
protected:
    // Shared with every screen that makeScreen() builds. It moves when a test advances it, so no
    // poll starts by itself during a slow run.
    std::shared_ptr<shell_testing::ManualClock> clock = std::make_shared<shell_testing::ManualClock>();
    // The throttle's idea of now. It stands still until laterTap() moves it, so two presses in a
    // row count as the same moment however long the test takes between them, and loops must call
    // laterTap() before they submit again.
    std::chrono::steady_clock::time_point tapTime = std::chrono::steady_clock::now();
    // Messages of every screen of a test in the order they were shown. The loops clear it for each
    // case, since lastShown() would otherwise still return the message of the case before.
    std::vector<Shown> shown;
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<ApiProvider> api;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The guard's 30 s last 3 s.
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
        // The throttle is one instance for the process and would carry the taps of one test into
        // the next. The clock is set after the reset and reads tapTime at each call, so later
        // changes of the field take effect.
        quorval::TapThrottle::instance().resetForTesting();
        quorval::TapThrottle::instance().setClockForTesting([this] { return tapTime; });
        settings = loadedSettings();
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        api = std::make_unique<ApiProvider>(service());
    }

    void TearDown() override
    {
        quorval::TapThrottle::instance().resetForTesting();
        BackendProviderFixture::TearDown();
    }

    // Builds a screen that has not loaded anything and is not attached. The provider and the
    // settings are captured as they are now: a screen keeps the pair it was made with, so a test
    // that replaces settings has to make its screen afterwards. With withApi false the screen
    // finds no provider, which is the "Service unavailable" case.
    std::unique_ptr<SupportScreen> makeScreen(bool withApi = true)
    {
        SupportScreen::Dependencies deps;
        deps.clock = clock;
        ApiProvider* provider = withApi ? api.get() : nullptr;
        deps.api = [provider] { return provider; };
        SettingsProvider* store = settings.get();
        deps.settings = [store] { return store; };
        // Stands in for the snack bar: what the screen wants to say lands in shown, together with
        // its kind. The item it is meant for is ignored, as there is no view here.
        deps.showMessage = [this](QQuickItem*, SupportScreen::MessageKind kind, const QString& text) {
            shown.push_back({kind, text});
        };
        return std::make_unique<SupportScreen>(deps);
    }

    // Gives a screen after one finished load. That load goes to the backend too and counts as a
    // GET, so a test that has not cleared the requests sees two after its first poll.
    std::unique_ptr<SupportScreen> loadedScreen()
    {
        auto screen = makeScreen();
        awaitVoid(screen->loadTickets());
        return screen;
    }

    // Later taps pass the 1 s throttle.
    void laterTap() { tapTime += 2s; }

    // An empty text means that nothing was shown, which lets the tables use "" for cases that must
    // stay silent.
    QString lastShown() const { return shown.empty() ? QString() : shown.back().text; }

    // Keeps the order of the list, so comparing the result checks the order as well as the
    // content. A ticket without an id would appear as 0.
    static std::vector<std::int64_t> ids(const std::vector<Json>& tickets)
    {
        std::vector<std::int64_t> out;
        for (const Json& ticket : tickets)
            out.push_back(ticket.value("id", std::int64_t {0}));
        return out;
    }

    // Returns a reference into the screen's own list, to be used before that list changes again.
    // For an id that is not listed it refers to a static null value, so the reference is still
    // valid then.
    static const Json& ticketById(const SupportScreen& screen, std::int64_t id)
    {
        for (const Json& ticket : screen.tickets())
            if (ticket.value("id", std::int64_t {0}) == id)
                return ticket;
        static const Json none;
        return none;
    }

    // Reads the dot from the cached tickets and the last-seen map in the settings, not from the
    // screen. The two are checked separately because other parts of the app show the dot without a
    // support screen.
    bool cachedUnread() const { return quorval::hasUnreadTicketReplyIn(settings.get()); }

    // The list the backend would send now, for an answer scripted late.
    Json currentList()
    {
        const auto* demo = catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail);
        Json list = Json::array();
        // The catalogue stores user_id as text, so the numeric account id is turned into text
        // before comparing. The tickets are copied: a list taken now does not change when the
        // catalogue does, which is what makes it usable as an outdated answer.
        for (const Json& ticket : catalogue.tickets)
            if (ticket["user_id"] == std::to_string(demo->id))
                list.push_back(ticket);
        return Json {{"tickets", list}};
    }

    // Moves the clock one poll on and waits for that refresh to end.
    void pollOnce(SupportScreen& screen)
    {
        // The spy is in place before the clock moves, so the end of the refresh cannot be missed.
        // Only the tick is simulated; the request itself runs through the event loop and has to be
        // waited for.
        QSignalSpy finished(&screen, &SupportScreen::refreshFinished);
        clock->advance(SupportScreen::pollInterval);
        EXPECT_TRUE(testing_support::waitUntil([&] { return finished.count() > 0; }));
    }
};

} // namespace

TEST_F(SupportScreenTest, TheListShowsTheBackendsTicketsInOrderAndCachesThem)
{
    auto screen = makeScreen();
    // A screen counts as loading from the moment it is made, before anything was requested.
    // Otherwise it would show "No tickets yet" until its first load began.
    EXPECT_TRUE(screen->isLoading());
    awaitVoid(screen->loadTickets());
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(ids(screen->tickets()), (std::vector<std::int64_t> {kAnswered, kClosed}));
    ASSERT_TRUE(settings->cachedSupportTickets().has_value());
    EXPECT_EQ(settings->cachedSupportTickets()->size(), 2U);
    EXPECT_TRUE(cachedUnread());
    const QVariantList rows = screen->ticketRows();
    ASSERT_EQ(rows.size(), 2);
    // The first ticket was answered by support and not opened yet, so it carries the dot; the
    // closed one does not. The cache must agree with the rows, as checked above through
    // cachedUnread().
    EXPECT_TRUE(rows[0].toMap().value("unread").toBool());
    EXPECT_EQ(rows[0].toMap().value("statusLabel").toString(), "RESPONDED");
    EXPECT_FALSE(rows[1].toMap().value("unread").toBool());
    EXPECT_FALSE(screen->showEmpty());
    EXPECT_FALSE(screen->showLoadError());
}

TEST_F(SupportScreenTest, AFailedLoadKeepsTheListTheCacheAndTheUnreadDot)
{
    struct Case {
        const char* name;
        fakes::FakeAnswer answer;
        // Marks the one case where the guard around the whole load gives up before the request
        // does. It is also the one case with a message.
        bool timedOut;
    };
    const Case cases[] = {
        {"a backend error", fakes::FakeAnswer::envelope(500, "Database unavailable"), false},
        {"a transport failure", fakes::FakeAnswer::closeConnection(), false},
        {"a request's own time limit", fakes::FakeAnswer::hang(), false},
        // The request's attempts outlast the 30 s guard.
        {"the guard's time limit", fakes::FakeAnswer::hang(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        auto screen = loadedScreen();
        ASSERT_EQ(screen->tickets().size(), 2U);
        // Scripted for good and not once: retries, the cache refresh and the first load of the
        // second screen further down must all meet the same failure.
        backend.script("GET", kTickets, c.answer);
        if (c.timedOut) {
            // The order of the two limits decides what the screen learns. With attempts at full
            // length and the guard at 0.02 of its 30 s, that is 0.6 s, the guard ends the wait
            // while the request is still running. In the other cases the request fails by itself
            // first.
            timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
            timing->scale[quorval::ApiWait::guardLimit] = 0.02;
        }
        awaitVoid(screen->loadTickets());
        EXPECT_EQ(screen->tickets().size(), 2U);
        EXPECT_FALSE(screen->showEmpty());
        EXPECT_EQ(settings->cachedSupportTickets()->size(), 2U);
        EXPECT_TRUE(cachedUnread());
        // The profile's refresh leaves the cache too.
        awaitVoid(quorval::refreshSupportTicketCache(
            QPointer<QObject>(screen.get()), QPointer<ApiProvider>(api.get()), [this] { return settings.get(); }));
        EXPECT_EQ(settings->cachedSupportTickets()->size(), 2U);
        EXPECT_TRUE(cachedUnread());
        // With a list already on screen, a failed load is silent unless the guard ran out. The
        // tickets, the cache and the dot stay in each case.
        EXPECT_EQ(lastShown(), c.timedOut ? "Request timed out. Please try again." : "");

        // A first load that fails says so instead of "No tickets yet".
        auto fresh = makeScreen();
        awaitVoid(fresh->loadTickets());
        EXPECT_TRUE(fresh->showLoadError());
        EXPECT_FALSE(fresh->showEmpty());
        backend.clearScripts();
        drainRequests();
        // Both limits go back to the values the other cases run with. This matters for the next
        // round as well as for the reload below, which needs more than the 0.6 s to be sure of its
        // answer.
        timing->scale[quorval::ApiWait::attemptLimit] = 0.01;
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
        // The same screen that showed the load error now loads successfully, so this checks that
        // the error state ends and the list takes its place.
        awaitVoid(fresh->loadTickets());
        EXPECT_FALSE(fresh->showLoadError());
        EXPECT_EQ(fresh->tickets().size(), 2U);
    }
}

TEST_F(SupportScreenTest, AFailedLoadAfterATimeOutIsNotToldAsATimeOut)
{
    auto screen = loadedScreen();
    // An earlier load ran out of time; the provider's last error says so
    // from then on.
    backend.script("GET", kTickets, fakes::FakeAnswer::hang());
    // The same pair of limits as above: the guard gives up after 0.6 s while the attempt is still
    // waiting, which leaves the time-out text behind in the provider.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    timing->scale[quorval::ApiWait::guardLimit] = 0.02;
    awaitVoid(screen->loadTickets());
    ASSERT_EQ(lastShown(), "Request timed out. Please try again.");
    ASSERT_EQ(api->lastError(), "Request timed out. Please try again.");
    backend.clearScripts();
    drainRequests();
    // The held answer stays within every limit.
    timing->scale[quorval::ApiWait::guardLimit] = 0.1;

    shown.clear();
    // The answer is fixed as a 500 first and then held, so it can be let through after the
    // provider has changed in between.
    backend.scriptOnce("GET", kTickets, fakes::FakeAnswer::envelope(500, "Database unavailable"));
    backend.hold("GET", kTickets);
    auto load = screen->loadTickets();
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
    // The provider changes while the refused answer is on its way.
    EXPECT_TRUE(await(api->loadNotices()));
    backend.release();
    awaitVoid(std::move(load));
    // What is told must follow from how this load ended. It was refused and did not run out of
    // time, so it stays silent, even though an earlier load left a time-out as the provider's last
    // error.
    EXPECT_EQ(lastShown(), "");
    EXPECT_EQ(screen->tickets().size(), 2U);
}

TEST_F(SupportScreenTest, AnEmptyListThatLoadedShowsNoTicketsYet)
{
    catalogue.tickets.clear();
    auto screen = loadedScreen();
    EXPECT_TRUE(screen->showEmpty());
    EXPECT_FALSE(screen->showLoadError());
    // The cache has to exist and be empty. An absent cache would mean that no list was ever
    // loaded, which is a different state.
    EXPECT_EQ(settings->cachedSupportTickets()->size(), 0U);
}

TEST_F(SupportScreenTest, RefusedTicketsKeepTheFormAndSayWhy)
{
    struct Case {
        const char* name;
        QString subject;
        QString message;
        // The presence of an answer also sets the expected number of requests: one if there is an
        // answer, none if the form or the missing service stops the submission earlier.
        std::optional<fakes::FakeAnswer> answer; // none: no request expected
        QString shown;
        bool withApi = true;
    };
    // Several cases turn on the wording of the refusal. "Slow" has four letters once its spaces
    // are trimmed, one short of the limit. In "wait 15 minutes" the number is carried over into
    // the message, but the daily limit wins although its text also names 60 minutes. For a 400,
    // the part after the field name is shown when there is one; a sentence without that form falls
    // back to the general text.
    const Case cases[] = {
        {"an empty subject", "   ", "It drops.", std::nullopt, "Please fill in all required fields"},
        {"a message of spaces", "Evening speeds", "    ", std::nullopt, "Please fill in all required fields"},
        {"four characters", "  Slow ", "It drops.", std::nullopt, "Subject must be at least 5 characters"},
        {"no service", "Evening speeds", "It drops.", std::nullopt, "Service unavailable", false},
        {"the time limit", "Evening speeds", "It drops.", fakes::FakeAnswer::hang(), "Something went wrong"},
        {"a wait in minutes", "Evening speeds", "It drops.",
            fakes::FakeAnswer::envelope(429, "Please wait 15 minutes before creating another ticket"),
            "Please wait 15 minutes before sending another message"},
        {"TooManyRequests", "Evening speeds", "It drops.", fakes::FakeAnswer::envelope(429, "TooManyRequests"),
            "Too many requests. Please wait a moment and try again."},
        {"the daily limit", "Evening speeds", "It drops.",
            fakes::FakeAnswer::envelope(429, "Only one ticket per day, wait 60 minutes"),
            "You can only create one ticket per day. Please try again tomorrow"},
        {"a validation detail", "Evening speeds", "It drops.",
            fakes::FakeAnswer::envelope(400, "BadRequest: content: must be between 10 and 1000 characters"),
            "must be between 10 and 1000 characters"},
        {"a validation text without a detail", "Evening speeds", "It drops.",
            fakes::FakeAnswer::envelope(400, "Content must be at least 10 characters"), "Something went wrong"},
        {"any other failure", "Evening speeds", "It drops.", fakes::FakeAnswer::envelope(500, "Database down"),
            "Something went wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to pass the throttle, whose clock does not move by itself. Without this
        // step every submission after the first could be swallowed as a double press.
        laterTap();
        shown.clear();
        backend.clearRequests();
        auto screen = c.withApi ? loadedScreen() : makeScreen(false);
        screen->setSubject(c.subject);
        screen->setMessage(c.message);
        // Made after the fields were filled, so it records a clearing by the submission and
        // nothing from the set-up.
        QSignalSpy cleared(screen.get(), &SupportScreen::formCleared);
        if (c.answer)
            backend.scriptOnce("POST", kTickets, *c.answer);
        awaitVoid(screen->submitTicket());
        EXPECT_EQ(lastShown(), c.shown);
        EXPECT_EQ(shown.back().kind, SupportScreen::MessageKind::error);
        EXPECT_EQ(screen->subject(), c.subject);
        EXPECT_EQ(screen->message(), c.message);
        EXPECT_EQ(cleared.count(), 0);
        EXPECT_FALSE(screen->isSubmitting());
        // Also holds for the case that hangs: a new ticket whose answer never came is not sent a
        // second time, as that could create it twice.
        EXPECT_EQ(backend.requestCount("POST", kTickets), c.answer ? 1 : 0);
        drainRequests();
    }
}

TEST_F(SupportScreenTest, ANewTicketGoesOutTrimmedOnceAndComesFirst)
{
    auto screen = loadedScreen();
    QSignalSpy cleared(screen.get(), &SupportScreen::formCleared);
    QSignalSpy tab(screen.get(), &SupportScreen::tabRequested);
    screen->setSubject(QStringLiteral("  Speed  "));
    screen->setMessage(QStringLiteral("\n Evenings are slow. \n"));
    // Two presses within a second: one request.
    auto first = screen->submitTicket();
    // Called while the first submission is suspended and the throttle's clock stands still. Both
    // tasks are started before either is awaited; awaiting the first one here would test two
    // presses in a row instead of a double press.
    auto second = screen->submitTicket();
    awaitVoid(std::move(first));
    awaitVoid(std::move(second));
    EXPECT_EQ(backend.requestCount("POST", kTickets), 1);
    const auto sent = backend.requestsTo("POST", kTickets).front().json();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ((*sent)["subject"], "Speed");
    EXPECT_EQ((*sent)["content"], "Evenings are slow.");
    EXPECT_EQ(lastShown(), "Your support request has been submitted successfully");
    // Two seeded tickets and the new one. It comes first in the list and in the cache, without
    // another load of the list.
    ASSERT_EQ(screen->tickets().size(), 3U);
    EXPECT_EQ(screen->tickets().front()["subject"], "Speed");
    EXPECT_EQ(settings->cachedSupportTickets()->front()["subject"], "Speed");
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(screen->subject().isEmpty());
    EXPECT_TRUE(screen->message().isEmpty());
    // Once the ticket is in, the screen asks its view for tab 0. The signal's argument is the
    // index.
    ASSERT_EQ(tab.count(), 1);
    EXPECT_EQ(tab.front().front().toInt(), 0);

    // A success without a ticket only says so.
    laterTap();
    screen->setSubject(QStringLiteral("Another one"));
    screen->setMessage(QStringLiteral("Details."));
    // The answer reports success but carries null where the ticket should be. There is nothing to
    // add to the list, so it stays at three, and the form keeps its texts instead of being
    // cleared.
    backend.scriptOnce("POST", kTickets, fakes::FakeAnswer::success(nullptr, "Created"));
    awaitVoid(screen->submitTicket());
    EXPECT_EQ(lastShown(), "Your support request has been submitted successfully");
    EXPECT_EQ(screen->tickets().size(), 3U);
    EXPECT_EQ(screen->subject(), "Another one");
}

// The form's limit runs out while the new ticket is on its way: the form
// says the outcome is not known yet and stays busy, a second press sends
// nothing, and the late answer is taken as the outcome, good or bad.
TEST_F(SupportScreenTest, ANewTicketPastTheLimitWaitsForItsOwnAnswer)
{
    struct Case {
        const char* name;
        std::optional<fakes::FakeAnswer> answer;
        QString said;
        // How many tickets the outcome adds to the list: one when the late answer is a success,
        // none when it is a refusal.
        std::size_t added;
    } cases[] = {
        {"created late", std::nullopt, QStringLiteral("Your support request has been submitted successfully"), 1},
        {"refused late", fakes::FakeAnswer::envelope(500, "Database down"), QStringLiteral("Something went wrong"), 0},
    };
    // The guard runs out after 0.02 of 30 s, so 0.6 s, while the request keeps its full time. This
    // is what makes an answer after the limit possible at all; with a shorter attempt limit the
    // request would have ended by itself.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    timing->scale[quorval::ApiWait::guardLimit] = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        laterTap();
        shown.clear();
        backend.clearRequests();
        auto screen = loadedScreen();
        // Taken anew for each case, since the ticket created in the first one may still be in the
        // catalogue when the second screen loads.
        const std::size_t listed = screen->tickets().size();
        screen->setSubject(QStringLiteral("Slow in the evening"));
        screen->setMessage(QStringLiteral("Every evening the tunnel slows down."));
        if (c.answer)
            backend.scriptOnce("POST", kTickets, *c.answer);
        backend.hold("POST", kTickets);
        auto flow = screen->submitTicket();
        // The message about the missing answer is the sign that the guard has run out. The press
        // below has to come after it, because this is the moment when a user would try again.
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return lastShown().startsWith(QStringLiteral("No answer came from the server")); },
            std::chrono::seconds(5)));
        EXPECT_TRUE(screen->isSubmitting());
        // Moves past the throttle on purpose, so that the second press is stopped by the busy
        // state and not by being too quick.
        laterTap();
        // This call finishes while the first request is still held, so it can be awaited here. If
        // it sent anything, the count at the end would be two.
        awaitVoid(screen->submitTicket());
        backend.release();
        awaitVoid(std::move(flow));
        EXPECT_EQ(lastShown(), c.said);
        EXPECT_FALSE(screen->isSubmitting());
        EXPECT_EQ(screen->tickets().size(), listed + c.added);
        EXPECT_EQ(backend.requestCount("POST", kTickets), 1);
        drainRequests();
    }
}

// The counters and the limits count characters as the user sees them: an
// emoji, a flag, a family or a letter with its accent is one.
TEST_F(SupportScreenTest, CountersCountCharactersAsTheUserSeesThem)
{
    struct Case {
        const char* what;
        QString text;
        const char* counter;
    };
    // Expected counts are characters as seen, not code units: "Hi", a space and an emoji make 4,
    // and a letter followed by its separate accent counts with it as one.
    const Case cases[] = {
        {"letters", QStringLiteral("Hello"), "5/100"},
        {"an emoji", QString::fromUtf8("Hi \xF0\x9F\x91\x8B"), "4/100"},
        {"a flag", QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"), "1/100"},
        {"a family", QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"),
            "1/100"},
        {"a combining accent", QString::fromUtf8("e\xCC\x81t\xC3\xA9"), "3/100"},
    };
    auto screen = makeScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->setSubject(c.text);
        EXPECT_EQ(screen->subjectCounter(), QString::fromLatin1(c.counter));
    }
    // A hundred emoji fit, and a hundred and first is not cut in half.
    QString emoji;
    for (int i = 0; i < 101; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each of the 101 emoji takes two UTF-16 units, 202 in all. The limit of 100 characters keeps
    // 100 emoji, so the text ends up 200 units long. Cutting at 100 units would keep just 50, and
    // an odd cut would leave half an emoji.
    screen->setSubject(emoji);
    EXPECT_EQ(screen->subjectCounter(), "100/100");
    EXPECT_EQ(screen->subject().size(), 200);
    EXPECT_EQ(screen->subjectTone(), "orange");
}

// A list load that began before the new ticket went out answers after it,
// with the list as it stood: the new ticket stays, in the list and the cache.
TEST_F(SupportScreenTest, AListLoadFromBeforeANewTicketDoesNotDropIt)
{
    // The list is answered after 1.5 s. At full length the attempt outlasts that, and so does the
    // guard at 3 s, so the late answer really arrives instead of turning into a failure.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    auto screen = loadedScreen();
    // currentList() is evaluated here, before the new ticket exists, so the delayed answer carries
    // the two old tickets.
    backend.scriptOnce("GET", kTickets, fakes::FakeAnswer::success(currentList()).after(1500ms));
    backend.clearRequests();
    auto loading = screen->loadTickets();
    // The load must be on its way before the ticket is submitted; started later, it would not be a
    // list from before.
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requestCount("GET", kTickets) == 1; }));
    screen->setSubject(QStringLiteral("Speed"));
    screen->setMessage(QStringLiteral("Evenings are slow."));
    awaitVoid(screen->submitTicket());
    ASSERT_EQ(screen->tickets().size(), 3U);
    // Now the outdated list of two comes in. Taking it as it is would drop the new ticket from the
    // screen and the cache, so the count of three after this line is the point of the test.
    awaitVoid(std::move(loading));
    ASSERT_EQ(screen->tickets().size(), 3U);
    EXPECT_EQ(screen->tickets().front()["subject"], "Speed");
    EXPECT_EQ(settings->cachedSupportTickets()->size(), 3U);
    EXPECT_EQ(settings->cachedSupportTickets()->front()["subject"], "Speed");
}

TEST_F(SupportScreenTest, FieldsStopAtTheirLimitsAndCountersChangeColour)
{
    auto screen = makeScreen();
    // The lengths lie just past the steps in colour: 81 of 100 is orange for a subject, 901 of
    // 1000 is orange and 951 red for a message. Longer texts are cut to the limit and not refused,
    // so 140 becomes 100, 1200 becomes 1000 and 600 becomes 500.
    screen->setSubject(QString(81, QLatin1Char('s')));
    EXPECT_EQ(screen->subjectCounter(), "81/100");
    EXPECT_EQ(screen->subjectTone(), "orange");
    screen->setSubject(QString(140, QLatin1Char('s')));
    EXPECT_EQ(screen->subject().size(), 100);
    screen->setMessage(QString(901, QLatin1Char('m')));
    EXPECT_EQ(screen->messageTone(), "orange");
    screen->setMessage(QString(951, QLatin1Char('m')));
    EXPECT_EQ(screen->messageTone(), "red");
    screen->setMessage(QString(1200, QLatin1Char('m')));
    EXPECT_EQ(screen->messageCounter(), "1000/1000");
    // An empty reply has no counter at all, unlike the other two fields, which show their count
    // against the limit.
    EXPECT_EQ(screen->replyCounter(), "");
    screen->setReply(QString(600, QLatin1Char('r')));
    EXPECT_EQ(screen->replyCounter(), "500/500");
    EXPECT_EQ(screen->replyTone(), "red");
}

TEST_F(SupportScreenTest, OpeningATicketShowsItsConversationAndMarksItSeen)
{
    // The content ends with a block of device details after a line of dashes. The conversation
    // must show what the user wrote and leave that block out.
    catalogue.tickets.front()["content"] = "Connections slow down.\n\n---\nDevice: Test PC";
    auto screen = loadedScreen();
    QSignalSpy scrolled(screen.get(), &SupportScreen::scrollToBottomRequested);
    ASSERT_TRUE(screen->ticketRows()[0].toMap().value("unread").toBool());
    screen->tapTicket(0);
    ASSERT_TRUE(screen->hasOpenTicket());
    const QVariantList rows = screen->messageRows();
    // The ticket's own content is the first message and its two responses follow, hence three
    // rows. The first takes its time from the creation of the ticket.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toMap().value("txt").toString(), "Connections slow down.");
    EXPECT_EQ(rows[0].toMap().value("sender").toString(), "You");
    EXPECT_EQ(rows[1].toMap().value("txt").toString(), "It happens every day this week.");
    EXPECT_EQ(rows[2].toMap().value("sender").toString(), "Support");
    EXPECT_EQ(screen->conversation().front()["time"], screen->tickets().front()["created_at"]);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(screen->shownTicketRow().value("title").toString(), "#4001");
    EXPECT_TRUE(screen->isPolling());

    screen->tapBack();
    EXPECT_FALSE(screen->hasOpenTicket());
    EXPECT_FALSE(screen->isPolling());
    // Leaving the ticket must also take its timer off the clock. A timer left behind would go on
    // polling for a ticket that nobody is looking at.
    EXPECT_EQ(clock->pending(), 0);
    EXPECT_FALSE(screen->ticketRows()[0].toMap().value("unread").toBool());
    EXPECT_FALSE(cachedUnread());
    QSignalSpy leave(screen.get(), &SupportScreen::leaveRequested);
    // The meaning of back depends on the state: the first press closed the ticket, and with none
    // open this one asks the view to leave the screen.
    screen->tapBack();
    EXPECT_EQ(leave.count(), 1);
    screen->tapTicket(1);
    EXPECT_TRUE(screen->isPolling());
}

// The cards and the bubbles reach their views as the rows that changed: a
// load or a poll that changes nothing tells them nothing, a changed ticket
// is one change, a new one or a new message one insert.
TEST_F(SupportScreenTest, TheListsTellTheirViewsOnlyTheRowsThatChanged)
{
    auto screen = makeScreen();
    using Tester = QAbstractItemModelTester;
    // The model testers watch every signal of the two lists and abort if an announced change does
    // not match the rows. They are attached before the first load so that filling the empty lists
    // is checked as well.
    Tester ticketsTester(screen->ticketList(), Tester::FailureReportingMode::Fatal);
    Tester messagesTester(screen->messageList(), Tester::FailureReportingMode::Fatal);
    awaitVoid(screen->loadTickets());
    ASSERT_EQ(screen->ticketList()->count(), 2);
    // The recorders are made after the first load, so the rows inserted by it do not appear among
    // the announcements of the first step.
    testing_support::ModelAnnouncements tickets(screen->ticketList());
    testing_support::ModelAnnouncements messages(screen->messageList());
    // The first ticket's content and its two replies.
    const std::size_t conversation = quorval::buildConversation(catalogue.tickets.front()).size();

    using Told = std::vector<std::string>;
    // The steps build on one another and cannot be reordered. The conversation starts with 3
    // messages, so opening the ticket inserts 0-2, the reply from support inserts 3-3, the user's
    // own reply inserts 4-4, and closing the ticket removes 0-4. The user's reply tells the ticket
    // list nothing, because the card looks the same after it.
    const struct {
        const char* name;
        std::function<void()> step;
        Told tickets;
        Told messages;
    } cases[] = {
        {"a load that changes nothing", [&] { awaitVoid(screen->loadTickets()); }, {}, {}},
        {"a ticket renamed",
            [&] {
                catalogue.tickets[1]["subject"] = "Invoice for my plan";
                awaitVoid(screen->loadTickets());
            },
            {"change 1-1"}, {}},
        {"a new ticket on the backend",
            [&] {
                // A copy of the second ticket under a new id, put at the end of the catalogue, so
                // it has to arrive as an insert at row 2 and leave rows 0 and 1 alone.
                Json ticket = catalogue.tickets[1];
                ticket["id"] = 4003;
                catalogue.tickets.push_back(ticket);
                awaitVoid(screen->loadTickets());
            },
            {"insert 2-2"}, {}},
        // Seen once opened: its dot goes.
        {"a ticket opened", [&] { screen->tapTicket(0); }, {"change 0-0"},
            {"insert 0-" + std::to_string(conversation - 1)}},
        {"a poll that changes nothing", [&] { pollOnce(*screen); }, {}, {}},
        {"a new reply from support",
            [&] {
                ASSERT_TRUE(catalogue.addSupportReply(kAnswered, "Capacity was added tonight."));
                pollOnce(*screen);
            },
            // Its card's dot on, and off again as it is seen at once.
            {"change 0-0", "change 0-0"},
            {"insert " + std::to_string(conversation) + "-" + std::to_string(conversation)}},
        {"the user's reply",
            [&] {
                screen->setReply(QStringLiteral("Thanks, it is faster now."));
                awaitVoid(screen->sendReply());
            },
            {}, {"insert " + std::to_string(conversation + 1) + "-" + std::to_string(conversation + 1)}},
        {"the ticket closed", [&] { screen->tapBack(); }, {}, {"remove 0-" + std::to_string(conversation + 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        // Taking the announcements also empties the recorder, so each step is compared with its
        // own changes.
        EXPECT_EQ(tickets.take(), c.tickets);
        EXPECT_EQ(messages.take(), c.messages);
        // The models are updated row by row, while ticketRows() and messageRows() give the full
        // state. Comparing them after each step catches an update that was announced correctly but
        // left a row with old content.
        EXPECT_EQ(screen->ticketList()->rows(), screen->ticketRows());
        EXPECT_EQ(screen->messageList()->rows(), screen->messageRows());
    }
}

// The cards are made again only for a list or a last-seen map that
// changed: not for a load or poll that brings the list as it was, nor for
// the store's other changes, the list's own caching among them.
TEST_F(SupportScreenTest, TheCardsAreMadeAgainOnlyWhenTheirTicketsOrDotsChange)
{
    auto screen = loadedScreen();
    // Made after the first load, whose signal is not part of the question. The spy is cleared
    // again before every step.
    QSignalSpy rebuilt(screen.get(), &SupportScreen::ticketsChanged);
    const struct {
        const char* name;
        std::function<void()> step;
        bool made;
    } cases[] = {
        {"a load that changes nothing", [&] { awaitVoid(screen->loadTickets()); }, false},
        {"a ticket renamed",
            [&] {
                catalogue.tickets[1]["subject"] = "Invoice for my plan";
                awaitVoid(screen->loadTickets());
            },
            true},
        {"a ticket opened, its dot going", [&] { screen->tapTicket(0); }, true},
        {"a poll that changes nothing", [&] { pollOnce(*screen); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rebuilt.clear();
        c.step();
        // Asks whether the cards were made again, not how often, as one step may change both the
        // list and the last-seen map. The count is printed for a failing case.
        EXPECT_EQ(rebuilt.count() > 0, c.made) << rebuilt.count();
        EXPECT_EQ(screen->ticketList()->rows(), screen->ticketRows());
    }
}

TEST_F(SupportScreenTest, APollShowsANewSupportReplyAndLeavesAnUnchangedOneAlone)
{
    auto screen = loadedScreen();
    screen->tapTicket(0);
    QSignalSpy scrolled(screen.get(), &SupportScreen::scrollToBottomRequested);
    // The view rebuilds its bubbles on this signal only.
    QSignalSpy rebuilt(screen.get(), &SupportScreen::messagesChanged);
    // A copy, not a reference, so that later polls can be compared with the conversation as it was
    // when the ticket was opened.
    const std::vector<Json> before = screen->conversation();

    pollOnce(*screen);
    // One request from the first load and one from the poll. The poll did reach the backend, so
    // the silence checked below is due to an unchanged answer.
    EXPECT_EQ(backend.requestCount("GET", kTickets), 2);
    EXPECT_EQ(screen->conversation(), before);
    EXPECT_EQ(scrolled.count(), 0);
    EXPECT_EQ(rebuilt.count(), 0);

    // An edited earlier message with the same last one is not picked up.
    catalogue.tickets.front()["responses"][0]["txt"] = "Edited.";
    // A poll compares by the end of the conversation. The last message is the same here, so the
    // edit of an earlier one leaves the bubbles as they are.
    pollOnce(*screen);
    EXPECT_EQ(screen->conversation(), before);

    ASSERT_TRUE(catalogue.addSupportReply(kAnswered, "Capacity was added tonight."));
    pollOnce(*screen);
    ASSERT_EQ(screen->conversation().size(), before.size() + 1);
    EXPECT_EQ(screen->conversation().back()["txt"], "Capacity was added tonight.");
    EXPECT_EQ(scrolled.count(), 1);
    // One new reply gives one rebuild and one scroll to the bottom. The two polls before it gave
    // neither, so a reader who had scrolled up would not be moved by them.
    EXPECT_EQ(rebuilt.count(), 1);
    // Seen as it arrived: no dot once the list shows again.
    EXPECT_FALSE(cachedUnread());
    screen->closeTicket();
    EXPECT_FALSE(screen->ticketRows()[0].toMap().value("unread").toBool());
}

TEST_F(SupportScreenTest, ARefusedReplyStaysInTheField)
{
    struct Case {
        const char* name;
        std::int64_t ticket;
        QString text;
        std::optional<fakes::FakeAnswer> answer;
        int requests;
        QString shown; // empty: nothing
    };
    // The first two cases are settled on the screen: spaces alone are ignored without a word, and
    // a ticket already known to be closed is refused with a message. The others reach the backend
    // once. A 409 leads to the same text as the local refusal, and "Wait 3 minutes" passes its
    // number on to the message.
    const Case cases[] = {
        {"spaces only", kAnswered, "   ", std::nullopt, 0, ""},
        {"a closed ticket", kClosed, "Thanks!", std::nullopt, 0, "This ticket is closed. Please open a new one."},
        {"closed on the backend", kAnswered, "Thanks!", fakes::FakeAnswer::envelope(409, "Ticket is closed"), 1,
            "This ticket is closed. Please open a new one."},
        {"rate-limited", kAnswered, "Thanks!", fakes::FakeAnswer::envelope(429, "Wait 3 minutes"), 1,
            "Please wait 3 minutes before sending another message"},
        {"refused", kAnswered, "Thanks!", fakes::FakeAnswer::envelope(500, "Database down"), 1, "Something went wrong"},
        {"timed out", kAnswered, "Thanks!", fakes::FakeAnswer::hang(), 1, "Something went wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        backend.clearRequests();
        auto screen = loadedScreen();
        screen->tapTicket(c.ticket == kAnswered ? 0 : 1);
        const std::size_t messages = screen->conversation().size();
        screen->setReply(c.text);
        QSignalSpy cleared(screen.get(), &SupportScreen::replyCleared);
        if (c.answer)
            backend.scriptOnce("PUT", kTicket, *c.answer);
        awaitVoid(screen->sendReply());
        EXPECT_EQ(backend.requestCount("PUT", kTicket), c.requests);
        EXPECT_EQ(lastShown(), c.shown);
        // The text stays exactly as typed, with its spaces, since the field is trimmed for sending
        // and not in place.
        EXPECT_EQ(screen->reply(), c.text);
        EXPECT_EQ(cleared.count(), 0);
        EXPECT_EQ(screen->conversation().size(), messages);
        EXPECT_FALSE(screen->isSending());
        drainRequests();
    }
}

TEST_F(SupportScreenTest, AReplyIsAddedAtOnceAndGoesOutOnce)
{
    auto screen = loadedScreen();
    screen->tapTicket(0);
    const std::size_t before = screen->conversation().size();
    screen->setReply(QStringLiteral("  Still slow tonight.  "));
    QSignalSpy cleared(screen.get(), &SupportScreen::replyCleared);
    // Enter pressed again while the first is on its way.
    auto first = screen->sendReply();
    // The busy state is set before the first suspension, so it already holds when sendReply()
    // returns its task. That is what makes the second call below a harmless one.
    EXPECT_TRUE(screen->isSending());
    auto second = screen->sendReply();
    awaitVoid(std::move(first));
    awaitVoid(std::move(second));
    EXPECT_EQ(backend.requestCount("PUT", kTicket), 1);
    ASSERT_EQ(screen->conversation().size(), before + 1);
    // The reply in the conversation is the screen's own copy, trimmed and marked as coming from
    // the user. No poll has run yet, so it did not come from the backend.
    const Json& sent = screen->conversation().back();
    EXPECT_EQ(sent["txt"], "Still slow tonight.");
    EXPECT_EQ(sent["from"], "user");
    EXPECT_EQ(screen->messageRows().back().toMap().value("age").toString(), "Just now");
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(screen->reply().isEmpty());
    // The list and the cache carry it too.
    EXPECT_EQ(ticketById(*screen, kAnswered)["responses"].back()["txt"], "Still slow tonight.");
    EXPECT_EQ(settings->cachedSupportTickets()->front()["responses"].back()["txt"], "Still slow tonight.");
}

// A reply still on its way at the guard's limit is never offered again: the
// screen says the outcome is not known yet and stays busy, a second press
// sends nothing, and the late answer is the outcome.
TEST_F(SupportScreenTest, ASecondReplyPressedAfterTheLimitSendsNothing)
{
    // The guard gives up after 0.6 s while the request keeps its full time, so the reply is still
    // on its way when the screen reports that no answer came.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    timing->scale[quorval::ApiWait::guardLimit] = 0.02;
    auto screen = loadedScreen();
    screen->tapTicket(0);
    const std::size_t before = screen->conversation().size();
    screen->setReply(QStringLiteral("Still slow tonight."));
    backend.hold("PUT", kTicket);
    auto first = screen->sendReply();
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return lastShown().startsWith(QStringLiteral("No answer came from the server")); },
        std::chrono::seconds(5)));
    EXPECT_TRUE(screen->isSending());
    // Returns without sending, because the first reply is still counted as being sent. Sending
    // again here could put the same message into the ticket twice.
    awaitVoid(screen->sendReply());
    EXPECT_EQ(backend.requestCount("PUT", kTicket), 1);
    backend.release();
    awaitVoid(std::move(first));
    EXPECT_FALSE(screen->isSending());
    EXPECT_EQ(backend.requestCount("PUT", kTicket), 1);
    // The late success is applied exactly as a prompt one would be: one message is added and the
    // field is emptied.
    EXPECT_EQ(screen->conversation().size(), before + 1);
    EXPECT_TRUE(screen->reply().isEmpty());
}

TEST_F(SupportScreenTest, AReplyAnsweredAfterTheTicketWasLeftGoesToItsOwnTicketOnly)
{
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    auto screen = loadedScreen();
    screen->tapTicket(0);
    screen->setReply(QStringLiteral("Still slow tonight."));
    // The delay of 800 ms leaves time to change tickets, and it stays below both the full attempt
    // limit and the 3 s of the guard, so the answer counts as a normal success.
    backend.scriptOnce("PUT", kTicket, fakes::FakeAnswer::success(Json::object(), "Reply sent").after(800ms));
    auto sending = screen->sendReply();
    // The ticket is left after the request has gone out. Leaving earlier would test a reply that
    // was never sent.
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requestCount("PUT", kTicket) == 1; }));
    // Another ticket opened meanwhile.
    screen->tapBack();
    screen->tapTicket(1);
    const std::vector<Json> other = screen->conversation();
    awaitVoid(std::move(sending));
    // The late answer must find its ticket by id and not by what is open. The conversation of 4002
    // is unchanged, while 4001 has the reply in the list and in the cache.
    EXPECT_EQ(screen->conversation(), other);
    EXPECT_EQ(ticketIdOf(*screen->shownTicket()), QStringLiteral("4002"));
    EXPECT_EQ(ticketById(*screen, kAnswered)["responses"].back()["txt"], "Still slow tonight.");
    EXPECT_EQ(settings->cachedSupportTickets()->front()["responses"].back()["txt"], "Still slow tonight.");
    // The sent text is not left to go to the other ticket.
    EXPECT_TRUE(screen->reply().isEmpty());
}

TEST_F(SupportScreenTest, ASlowPollStartsNoSecondRequestAndCannotUndoAReply)
{
    // One attempt outlasts the slow answer, so the request core sends no
    // retry of its own.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    auto screen = loadedScreen();
    screen->tapTicket(0);
    QSignalSpy finished(screen.get(), &SupportScreen::refreshFinished);
    // The backend answers the poll with the list as it stood before the
    // reply, after a second and a half.
    backend.scriptOnce("GET", kTickets, fakes::FakeAnswer::success(currentList()).after(1500ms));
    backend.clearRequests();
    clock->advance(SupportScreen::pollInterval);
    // The poll has to be waiting at the backend before the next tick, so that the tick and the tap
    // below really meet a running one.
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requestCount("GET", kTickets) == 1; }));
    // The next tick and the refresh button join the poll that runs.
    clock->advance(SupportScreen::pollInterval);
    // Tapping refresh during the poll sends nothing new, but the screen still shows itself as
    // refreshing until the running poll ends.
    screen->tapRefresh();
    EXPECT_TRUE(screen->isRefreshing());
    screen->setReply(QStringLiteral("Any news?"));
    awaitVoid(screen->sendReply());
    ASSERT_EQ(screen->conversation().back()["txt"], "Any news?");
    // The outdated list has now been processed. It lacks the reply that was sent in the meantime,
    // and the checks below make sure that it removed the reply neither from the conversation nor
    // from the cache.
    ASSERT_TRUE(testing_support::waitUntil([&] { return finished.count() >= 1; }));
    EXPECT_EQ(backend.requestCount("GET", kTickets), 1);
    EXPECT_FALSE(screen->isRefreshing());
    EXPECT_EQ(screen->conversation().back()["txt"], "Any news?");
    EXPECT_EQ(settings->cachedSupportTickets()->front()["responses"].back()["txt"], "Any news?");

    // The next poll brings the backend's copy of the reply.
    pollOnce(*screen);
    // The backend's list now holds the reply itself. It has to replace the screen's copy, so that
    // the text appears at the end once more and not as a step back to the old list.
    EXPECT_EQ(screen->conversation().back()["txt"], "Any news?");
    EXPECT_EQ(backend.requestCount("GET", kTickets), 2);
}

TEST_F(SupportScreenTest, AfterARestartWithoutBackendTheDotStaysUntilTheTicketIsOpened)
{
    {
        auto screen = loadedScreen();
        ASSERT_TRUE(cachedUnread());
    }
    // The cache is written to the store in the background. The settings may be dropped once it has
    // arrived there, or the restart would find nothing to load.
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return store().contains(shell_testing::key("cached_support_tickets")); }));
    testing_support::spin(100ms);
    // The old settings are destroyed before the new ones are made, as in a real restart. A plain
    // assignment would build the new object while the old one was still alive.
    settings.reset();
    settings = loadedSettings();
    backend.script("GET", kTickets, fakes::FakeAnswer::closeConnection());
    awaitVoid(quorval::refreshSupportTicketCache(
        QPointer<QObject>(api.get()), QPointer<ApiProvider>(api.get()), [this] { return settings.get(); }));
    EXPECT_TRUE(cachedUnread());

    // Opened from the list the screen could not reload: seen for good.
    auto screen = makeScreen();
    awaitVoid(screen->loadTickets());
    EXPECT_TRUE(screen->showLoadError());
    ASSERT_TRUE(settings->cachedSupportTickets().has_value());
    // The screen could not load a list of its own, so the ticket is opened from the cached one.
    // Its last-seen mark must be stored all the same.
    screen->openTicket(settings->cachedSupportTickets()->front());
    EXPECT_FALSE(cachedUnread());
    // The screen holds a pointer to the current settings, so it is disposed of before these are
    // replaced for the second restart.
    screen->dispose();
    testing_support::spin(100ms);
    settings.reset();
    settings = loadedSettings();
    EXPECT_FALSE(cachedUnread());
}

TEST_F(SupportScreenTest, TheFirstLoadStartsOnceAfterTheNextFrameAndNotAfterDispose)
{
    auto screen = makeScreen();
    screen->attach();
    screen->attach();
    EXPECT_EQ(backend.requestCount("GET", kTickets), 0) << "not before the view's first frame";
    // Waiting for the end of loading covers both the frame the screen waits for and the request
    // that follows it.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(backend.requestCount("GET", kTickets), 1) << "a second attach loads nothing more";
    EXPECT_EQ(ids(screen->tickets()), (std::vector<std::int64_t> {kAnswered, kClosed}));

    // Gone before its first frame: it asks for nothing.
    backend.clearRequests();
    auto gone = makeScreen();
    gone->attach();
    gone->dispose();
    // Runs the event loop long enough for a load that was still scheduled to start, as there is no
    // signal for one that must not happen.
    testing_support::spin(100ms);
    EXPECT_EQ(backend.requestCount("GET", kTickets), 0);
}

TEST_F(SupportScreenTest, AListAnsweredAfterTheScreenWentChangesNothing)
{
    auto screen = makeScreen();
    // A failing answer is used because it would leave the clearest traces: the load error would be
    // shown and the loading state would end.
    backend.script("GET", kTickets, fakes::FakeAnswer::envelope(500, "Database unavailable"));
    backend.hold("GET", kTickets);
    auto load = screen->loadTickets();
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
    // The screen is disposed of while the object itself stays alive, so the test can still read
    // its state after the answer. Nothing may have moved, not even the loading flag.
    screen->dispose();
    backend.release();
    awaitVoid(std::move(load));
    EXPECT_TRUE(shown.empty()) << "no snack bar for a screen that is gone";
    EXPECT_TRUE(screen->isLoading()) << "its state stays as the wait left it";
    EXPECT_FALSE(screen->showLoadError());
}

// The list, a reply and a new ticket, each answered after its session
// ended: nothing is shown, listed or cached, and the busy states go down.
TEST_F(SupportScreenTest, AnAnswerOfAnEndedSessionIsShownAndCachedNowhere)
{
    enum class Flow { list, reply, newTicket };
    struct Case {
        const char* name;
        Flow flow;
        QByteArray method;
        QString path;
    };
    const Case cases[] = {
        {"the list", Flow::list, "GET", kTickets},
        {"a reply", Flow::reply, "PUT", kTicket},
        {"a new ticket", Flow::newTicket, "POST", kTickets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case ends with a sign-out, so each one needs a session of its own.
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        shown.clear();
        laterTap();
        // The list case needs a screen that has never loaded, to see that the late list fills
        // nothing. The other two need a ticket to reply to or a list that must not grow.
        auto screen = c.flow == Flow::list ? makeScreen() : loadedScreen();
        // A copy of the cache as it stood before the flow. It may also be absent, and then it has
        // to stay absent.
        const std::optional<Json> cached = settings->cachedSupportTickets();
        const std::size_t listed = screen->tickets().size();
        std::size_t said = 0;
        backend.hold(c.method, c.path);
        // The task is made in one of the three branches below and awaited after the switch, so it
        // needs a place that can start out empty.
        std::optional<QCoro::Task<>> flow;
        switch (c.flow) {
        case Flow::list:
            flow.emplace(screen->loadTickets());
            break;
        case Flow::reply:
            screen->tapTicket(0);
            // Counted after the ticket is open and before the reply is sent, so a reply added by
            // the late answer would show as one more message.
            said = screen->conversation().size();
            screen->setReply(QStringLiteral("Is anyone there?"));
            flow.emplace(screen->sendReply());
            break;
        case Flow::newTicket:
            screen->setSubject(QStringLiteral("Slow in the evening"));
            screen->setMessage(QStringLiteral("Every evening the tunnel slows down."));
            flow.emplace(screen->submitTicket());
            break;
        }
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        // The sign-out happens while the answer is held, so by the time it is released it belongs
        // to a session that no longer exists.
        await(service().logout(true));
        backend.release();
        awaitVoid(std::move(*flow));
        testing_support::spin(100ms);

        EXPECT_TRUE(shown.empty()) << lastShown().toStdString();
        EXPECT_EQ(screen->tickets().size(), listed);
        EXPECT_EQ(settings->cachedSupportTickets(), cached);
        // Unlike after dispose(), the screen is still in use here, so its busy flags have to come
        // down even though the answer itself is dropped.
        EXPECT_FALSE(screen->isLoading());
        EXPECT_FALSE(screen->isSending());
        EXPECT_FALSE(screen->isSubmitting());
        if (c.flow == Flow::reply) {
            EXPECT_EQ(screen->conversation().size(), said);
        }
        EXPECT_EQ(backend.requestCount(c.method, c.path), 1);
        backend.clearRequests();
    }
}
