// The notices screen's state against the fake catalogue: the header's
// buttons, the body (spinner, empty, failed first load, cards), read marks
// (a double tap lowers the count once), mark-all, the compose form's
// checks, and publication with the dialog kept open until it succeeds.

#include "notices_test_support.h"

#include "support/notices/notice_compose_form.h"
#include "support/notices/notices_screen.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"

#include "support/list_view_checks.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace notices_testing;
using namespace std::chrono_literals;
using quorval::ModalRoute;
using quorval::NoticeComposeForm;
using quorval::NoticesScreen;

namespace {

// Builds screens whose compose dialog is a bare ModalRoute, so a test can fill in the form and
// watch the route close without any visible dialog. The screen hands its form to openCompose, and
// the fixture keeps both pointers for the test body.
class NoticesScreenTest : public NoticesFixture {
protected:
    // Guarded pointers: they turn null once the object is destroyed. A test may therefore delete
    // the route itself and TearDown can still delete through the same pointer, since deleting null
    // does nothing.
    QPointer<ModalRoute> composeRoute;
    QPointer<NoticeComposeForm> form;

    std::unique_ptr<NoticesScreen> screenOn(ApiProvider* api)
    {
        NoticesScreen::Dependencies dependencies;
        // The screen gets a lookup rather than the provider itself. The lambda copies the raw
        // pointer, so the provider has to outlive the screen; the tests ensure this by declaring
        // api before screen.
        dependencies.api = [api] { return api; };
        dependencies.openCompose = [this](QQuickItem*, NoticeComposeForm* opened) {
            form = opened;
            composeRoute = new ModalRoute();
            return composeRoute.data();
        };
        return std::make_unique<NoticesScreen>(dependencies);
    }

    // Reads the provider's own list, not the catalogue's, so comparing sizes tells whether a
    // publication also reached the client side.
    static std::vector<std::string> noticeIds(const ApiProvider& api)
    {
        std::vector<std::string> ids;
        for (const auto& notice : api.notices())
            ids.push_back(notice.id);
        return ids;
    }

    void TearDown() override
    {
        delete composeRoute.data();
        NoticesFixture::TearDown();
    }
};

} // namespace

// Neither button is looked up here: compose is judged by isAdmin() and mark-all by an unread count
// above zero, the two values each case varies independently.
TEST_F(NoticesScreenTest, TheHeaderOffersComposeToAdministratorsAndMarkAllWithUnreadNotices)
{
    struct Case {
        const char* name;
        const char* email;
        bool markAllFirst;
        bool admin;
        bool markAll;
    };
    const Case cases[] = {
        {"a user with unread notices", fakes::FakeCatalogue::kDemoEmail, false, false, true},
        {"a user with none", fakes::FakeCatalogue::kDemoEmail, true, false, false},
        {"an administrator with unread notices", fakes::FakeCatalogue::kAdminEmail, false, true, true},
        {"an administrator with none", fakes::FakeCatalogue::kAdminEmail, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marking all as read changes the account in the catalogue, so each case starts from a new
        // one; otherwise the second case would leave the demo user without unread notices.
        catalogue = fakes::FakeCatalogue();
        auto api = signedInProvider(c.email);
        auto screen = screenOn(api.get());
        awaitVoid(screen->loadNotices(false));
        if (c.markAllFirst)
            awaitVoid(screen->markAllRead());
        EXPECT_TRUE(screen->available());
        EXPECT_EQ(screen->isAdmin(), c.admin);
        EXPECT_EQ(screen->unreadCount() > 0, c.markAll);
    }
    // A lookup that returns null must leave the screen constructible but unavailable. The compose
    // opener is left empty because nothing here calls it.
    auto none = std::make_unique<NoticesScreen>(NoticesScreen::Dependencies {[] { return nullptr; }, {}});
    EXPECT_FALSE(none->available());
}

TEST_F(NoticesScreenTest, TheBodyShowsTheSpinnerTheEmptyStateTheFailureOrTheCards)
{
    struct Case {
        const char* name;
        // Without a scripted answer the catalogue replies with its three notices. Failure shows in
        // the body only while there are no cards: a refused first load gives the error, but a
        // refused reload after three cards gives neither error nor empty state.
        std::optional<fakes::FakeAnswer> firstLoad;
        std::optional<fakes::FakeAnswer> reload;
        bool empty;
        bool failure;
        std::size_t cards;
    };
    const auto refused = fakes::FakeAnswer::envelope(500, "Database unavailable");
    const auto none = fakes::FakeAnswer::success(Json {{"notices", Json::array()}, {"unread_count", 0}});
    const Case cases[] = {
        {"notices", std::nullopt, std::nullopt, false, false, 3},
        {"none after loading", none, std::nullopt, true, false, 0},
        {"a failed first load", refused, std::nullopt, false, true, 0},
        {"a failed load, then one that works", refused, std::optional(none), true, false, 0},
        {"a failed reload keeps the cards", std::nullopt, refused, false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto api = signedInProvider();
        auto screen = screenOn(api.get());
        // A screen that has not been asked to load shows no spinner, even though it has no cards
        // yet.
        EXPECT_FALSE(screen->showSpinner());
        if (c.firstLoad)
            backend.scriptOnce("GET", kNotices, *c.firstLoad);
        awaitVoid(screen->loadNotices(false));
        if (c.reload) {
            // Scripted right before its own load, since an answer scripted once goes to the next
            // matching request. In the fourth case the refused answer is used up first, and the
            // empty list then clears the error.
            backend.scriptOnce("GET", kNotices, *c.reload);
            awaitVoid(screen->loadNotices(true));
        }
        EXPECT_FALSE(screen->showSpinner());
        EXPECT_EQ(screen->showEmpty(), c.empty);
        EXPECT_EQ(screen->showLoadError(), c.failure);
        EXPECT_EQ(static_cast<std::size_t>(screen->noticeModel()->rows().size()), c.cards);
        backend.clearScripts();
    }
}

// The cards' model tells its views only what a step changed: a reload that
// brings the same notices, or any other change of the provider, tells them
// nothing, so the list keeps its delegates and the reader's place.
TEST_F(NoticesScreenTest, TheCardsTellTheListOnlyWhatChanged)
{
    struct Case {
        const char* name;
        std::function<void(ApiProvider&, NoticesScreen&)> step;
        // What the model is expected to announce, as a kind followed by the first and last row,
        // counted from zero and inclusive: "change 1-1" is the second card alone.
        std::vector<std::string> told;
    };
    const auto reload = [this](ApiProvider&, NoticesScreen& screen) { awaitVoid(screen.loadNotices(false)); };
    const Case cases[] = {
        {"a reload that brings the same notices", reload, {}},
        {"another unread count",
            [this](ApiProvider& api, NoticesScreen&) {
                // The count of 7 differs from the two unread notices of the list, so the provider
                // really changes while no row does. The asserts make sure the change took place
                // before silence is accepted as a pass.
                backend.scriptOnce("GET", kUnreadCount, fakes::FakeAnswer::success(Json {{"unread_count", 7}}));
                ASSERT_TRUE(await(api.loadUnreadNoticeCount()));
                ASSERT_EQ(api.unreadNoticeCount(), 7);
            },
            {}},
        {"a notice read on another device",
            [this, reload](ApiProvider& api, NoticesScreen& screen) {
                // Changes the account behind the client's back; the reload is what brings the read
                // mark in. n-302 is the second card, hence row 1.
                catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->readNotices.insert("n-302");
                reload(api, screen);
            },
            {"change 1-1"}},
        {"a notice read here", [this](ApiProvider&, NoticesScreen& screen) { awaitVoid(screen.markRead("n-301")); },
            {"change 0-0"}},
        {"a new notice on top",
            [this, reload](ApiProvider& api, NoticesScreen& screen) {
                // Put at the front of the catalogue, so the existing three cards move down. The
                // model has to report one inserted row, not a reset or changes to the rows that
                // moved.
                catalogue.notices.insert(catalogue.notices.begin(),
                    Json {{"id", "n-304"}, {"title", "Faster sign-in"}, {"content", "Signing in takes one step now."},
                        {"status", "published"}, {"created_at", "2026-03-01T09:00:00Z"}});
                reload(api, screen);
            },
            {"insert 0-0"}},
        {"a notice withdrawn",
            [this, reload](ApiProvider& api, NoticesScreen& screen) {
                catalogue.notices.erase(catalogue.notices.begin() + 1);
                reload(api, screen);
            },
            {"remove 1-1"}},
        {"another language", [](ApiProvider&, NoticesScreen& screen) { screen.setLocaleCode("ar"); }, {"change 0-2"}},
        {"the same language again", [](ApiProvider&, NoticesScreen& screen) { screen.setLocaleCode("en"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = fakes::FakeCatalogue();
        auto api = signedInProvider();
        auto screen = screenOn(api.get());
        // Checks the model's signals and indexes against Qt's rules during the load and the step,
        // and aborts the run on a violation, since a wrong row range would otherwise corrupt a
        // view silently.
        QAbstractItemModelTester tester(screen->noticeModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        awaitVoid(screen->loadNotices(false));
        ASSERT_EQ(screen->noticeModel()->rowCount(), 3);
        // Attached after the first load, so the insertion of the three original cards is not
        // counted among the step's announcements.
        testing_support::ModelAnnouncements announcements(screen->noticeModel());
        c.step(*api, *screen);
        EXPECT_EQ(announcements.seen, c.told);
        // The rows are those a fresh screen would show.
        auto fresh = screenOn(api.get());
        // A new screen starts in the default language. Without this the language case would
        // compare Arabic rows with English ones.
        fresh->setLocaleCode(screen->localeCode());
        // The fresh screen has not loaded anything: its rows come straight from the notices the
        // shared provider already holds. This catches a model that announces the right range but
        // leaves stale values in it.
        EXPECT_EQ(screen->noticeModel()->rows(), fresh->noticeModel()->rows());
    }
}

TEST_F(NoticesScreenTest, WhileTheFirstLoadRunsTheSpinnerShowsAndCardsStayDuringAReload)
{
    timing->scale[quorval::ApiWait::attemptLimit] = 0.2;
    auto api = signedInProvider();
    auto screen = screenOn(api.get());
    QSignalSpy changes(screen.get(), &NoticesScreen::changed);
    // The delay leaves a window in which the load is certain to be still running when the checks
    // after it are made.
    backend.scriptOnce("GET", kNotices, fakes::FakeAnswer::success(Json {{"notices", Json::array()}}).after(1500ms));
    // The coroutine runs up to its first suspension before the call returns, so the spinner can be
    // checked at once without turning the event loop.
    auto first = screen->loadNotices(false);
    EXPECT_TRUE(screen->showSpinner());
    // There are no rows at this point, but the empty state must wait for the answer; otherwise it
    // would flash before the first cards.
    EXPECT_FALSE(screen->showEmpty());
    awaitVoid(std::move(first));
    EXPECT_FALSE(screen->showSpinner());
    EXPECT_GT(changes.count(), 0);

    // The scripted empty answer has been used, so this load reaches the catalogue and brings the
    // three cards the reload needs.
    awaitVoid(screen->loadNotices(false));
    ASSERT_EQ(screen->noticeModel()->rows().size(), 3);
    backend.scriptOnce("GET", kNotices, fakes::FakeAnswer::success(Json {{"notices", Json::array()}}).after(1500ms));
    auto reload = screen->loadNotices(false);
    EXPECT_FALSE(screen->showSpinner());
    EXPECT_EQ(screen->noticeModel()->rows().size(), 3);
    // Awaited although its result is not checked, so that no load is left running when the screen
    // and its provider are destroyed.
    awaitVoid(std::move(reload));
}

TEST_F(NoticesScreenTest, ALoadThatFindsTheProvidersOwnLoadRunningFollowsItsEnd)
{
    struct Case {
        const char* name;
        bool pull;
        std::optional<fakes::FakeAnswer> answer;
        bool empty;
        int cards;
    };
    const auto none = fakes::FakeAnswer::success(Json {{"notices", Json::array()}, {"unread_count", 0}});
    const Case cases[] = {
        {"the first load of a user without notices", false, none, true, 0},
        {"a pull of a user without notices", true, none, true, 0},
        {"the first load of a user with notices", false, std::nullopt, false, 3},
    };
    // The held answer stays within the request's own limit.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    // Receives the snack bar messages. It outlives the cases, so each one hides the bar first and
    // a message from an earlier case cannot be taken for its own.
    quorval::MessengerHost messenger;
    messenger.setRoot(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messenger.hideSnackBar();
        auto api = signedInProvider();
        auto screen = screenOn(api.get());
        backend.clearRequests();
        if (c.answer)
            backend.scriptOnce("GET", kNotices, *c.answer);
        // The provider's own load, as right after a sign-in, is answered
        // only after the screen asked.
        backend.hold("GET", kNotices);
        auto providers = api->loadNotices();
        // The screen may ask only once the provider's request has arrived and is held; otherwise
        // the screen's load could come first and the case would test the wrong order.
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        auto load = screen->loadNotices(c.pull);
        // Holds for a pull too: with no cards on the screen there is nothing else to show while
        // waiting.
        EXPECT_TRUE(screen->showSpinner());
        backend.release();
        EXPECT_TRUE(await(std::move(providers)));
        awaitVoid(std::move(load));
        EXPECT_FALSE(screen->showSpinner());
        EXPECT_EQ(screen->showEmpty(), c.empty);
        EXPECT_FALSE(screen->showLoadError());
        EXPECT_EQ(screen->noticeModel()->rows().size(), c.cards);
        EXPECT_FALSE(messenger.snackBarShown());
        // One request in total shows that the screen waited for the load already under way instead
        // of sending a second one.
        EXPECT_EQ(requests("GET", kNotices), 1);
        backend.clearScripts();
    }
}

// A pull that found the provider's own load running and waited for it
// tells that load's failure as its own; a first load that waited says
// nothing beyond the body's failed state.
TEST_F(NoticesScreenTest, ALoadThatWaitedForAFailedLoadTellsItsFailure)
{
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    quorval::MessengerHost messenger;
    messenger.setRoot(true);
    for (const bool pull : {false, true}) {
        SCOPED_TRACE(pull ? "a pull" : "a first load");
        messenger.hideSnackBar();
        auto api = signedInProvider();
        auto screen = screenOn(api.get());
        // One scripted failure is enough, because the screen's load shares the provider's request.
        // A second request would reach the catalogue and bring cards, and the error check would
        // fail.
        backend.scriptOnce("GET", kNotices, fakes::FakeAnswer::envelope(500, "Database unavailable"));
        backend.hold("GET", kNotices);
        auto providers = api->loadNotices();
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));
        auto load = screen->loadNotices(pull);
        backend.release();
        EXPECT_FALSE(await(std::move(providers)));
        awaitVoid(std::move(load));
        EXPECT_TRUE(screen->showLoadError());
        // Both kinds of load leave the body in its failed state, but a message is added just for
        // the pull, which the user asked for.
        EXPECT_EQ(messenger.snackBarShown(), pull);
        if (pull) {
            EXPECT_EQ(messenger.snackBar().message, QStringLiteral("Unable to refresh notices."));
        }
        backend.clearScripts();
    }
}

TEST_F(NoticesScreenTest, ReadMarksGoOutOncePerUnreadNotice)
{
    struct Case {
        const char* name;
        // The demo user has n-301 and n-302 unread and n-303 read, so the count starts at 2. Two
        // taps on n-301 must give 2 - 1 = 1 with one request, not 0 with two.
        std::vector<const char*> taps; // all started before any answer
        int requests;
        qint64 count;
    };
    const Case cases[] = {
        {"one tap", {"n-301"}, 1, 1},
        {"a double tap", {"n-301", "n-301"}, 1, 1},
        {"two notices", {"n-301", "n-302"}, 2, 0},
        {"a read card", {"n-303"}, 0, 2},
        {"an unknown card", {"n-999"}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = fakes::FakeCatalogue();
        auto api = signedInProvider();
        auto screen = screenOn(api.get());
        awaitVoid(screen->loadNotices(false));
        backend.clearRequests();
        // The tasks are collected first and awaited afterwards, so the second tap of a pair
        // happens while the first request is still unanswered.
        std::vector<QCoro::Task<>> marks;
        for (const char* id : c.taps)
            marks.push_back(screen->markRead(QString::fromLatin1(id)));
        for (auto& mark : marks)
            awaitVoid(std::move(mark));
        EXPECT_EQ(requests("POST", kMarkRead), c.requests);
        EXPECT_EQ(api->unreadNoticeCount(), c.count);
    }
}

TEST_F(NoticesScreenTest, MarkAllGoesOutOnlyWithUnreadNotices)
{
    auto api = signedInProvider();
    auto screen = screenOn(api.get());
    awaitVoid(screen->loadNotices(false));
    awaitVoid(screen->markAllRead());
    EXPECT_EQ(requests("POST", kMarkAll), 1);
    EXPECT_EQ(screen->unreadCount(), 0);
    for (const QVariant& notice : screen->noticeModel()->rows())
        EXPECT_TRUE(notice.toMap().value("isRead").toBool());
    // The request count is not cleared in between, so a total still at 1 means the second call
    // sent nothing.
    awaitVoid(screen->markAllRead());
    EXPECT_EQ(requests("POST", kMarkAll), 1);
}

TEST(NoticeComposeChecks, LengthsCountVisibleCharactersOfTheTrimmedText)
{
    struct Case {
        const char* name;
        QString text;
        bool title;
        bool content;
    };
    // One character outside the basic plane takes two UTF-16 units in a QString. Four of them are
    // 8 units and would pass the title's minimum of 5 if units were counted; five are 10 units and
    // would pass the message's minimum of 10.
    const QString pile = QString::fromUcs4(U"\U0001F4E2");
    const Case cases[] = {
        {"empty", "", false, false},
        {"4 characters", "abcd", false, false},
        {"4 characters in spaces", "   abcd    ", false, false},
        {"5 characters", "abcde", true, false},
        {"9 characters in spaces", "  abcdefghi  ", true, false},
        {"10 characters", "abcdefghij", true, true},
        {"100 characters", QString(100, 'x'), true, true},
        {"101 characters", QString(101, 'x'), false, true},
        {"5 characters outside the basic plane", pile.repeated(5), true, false},
        {"4 of them", pile.repeated(4), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NoticeComposeForm::titleValid(c.text), c.title);
        EXPECT_EQ(NoticeComposeForm::contentValid(c.text), c.content);
    }
    NoticeComposeForm form(NoticeComposeForm::Publish {});
    // The setter cuts what is too long, while titleValid() rejects it: 101 characters become 100
    // in the form, yet fail the check when passed directly.
    form.setTitle(QString(101, 'x'));
    EXPECT_EQ(form.title(), QString(100, 'x'));
    // 101 characters are 202 units. Cutting to 100 characters keeps 200 units and cannot split a
    // surrogate pair, which a cut at 100 units would have left at 50 characters.
    form.setTitle(pile.repeated(101));
    EXPECT_EQ(form.titleLength(), 100);
    EXPECT_EQ(form.title(), pile.repeated(100));
    form.setContent(QString(5001, 'y'));
    EXPECT_EQ(form.contentLength(), 5000);
}

TEST_F(NoticesScreenTest, PublishingKeepsTheDialogOpenUntilTheNoticeWentOut)
{
    struct Case {
        const char* name;
        const char* email;
        std::string backendRole; // the role the backend holds at publication
        QString title;
        QString content;
        std::optional<fakes::FakeAnswer> answer;
        bool titleError;
        bool contentError;
        int requests;
        bool closed;
        std::size_t added;
    };
    const QString title = QStringLiteral("Prices for the new year");
    const QString content = QStringLiteral("Plans keep their price for a year after purchase.");
    const Case cases[] = {
        {"sent", fakes::FakeCatalogue::kAdminEmail, "admin", title, content, std::nullopt, false, false, 1, true, 1},
        {"a short title", fakes::FakeCatalogue::kAdminEmail, "admin", "  abcd  ", content, std::nullopt, true, false, 0,
            false, 0},
        {"a short message", fakes::FakeCatalogue::kAdminEmail, "admin", title, " 123456789 ", std::nullopt, false, true,
            0, false, 0},
        {"refused", fakes::FakeCatalogue::kAdminEmail, "admin", title, content,
            fakes::FakeAnswer::envelope(500, "Database unavailable"), false, false, 1, false, 0},
        {"a role revoked after sign-in", fakes::FakeCatalogue::kAdminEmail, "user", title, content, std::nullopt, false,
            false, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = fakes::FakeCatalogue();
        auto api = signedInProvider(c.email);
        ASSERT_TRUE(api->isAdmin());
        // Changed after the sign-in on purpose: signedInProvider() copies the role into the
        // session, so the provider still believes it is an administrator and sends the request,
        // while the backend sees a plain user and refuses.
        catalogue.accountByEmail(c.email)->role = c.backendRole;
        auto screen = screenOn(api.get());
        awaitVoid(screen->loadNotices(false));
        const std::size_t before = catalogue.notices.size();
        backend.clearRequests();
        if (c.answer)
            backend.scriptOnce("POST", kPublish, *c.answer);

        // Opens the dialog before its first suspension, so the form is already set on the next
        // line. The task itself is kept and awaited after the route has closed.
        auto compose = screen->composeNotice();
        ASSERT_TRUE(form);
        form->setTitle(c.title);
        form->setContent(c.content);
        // Created before submit() so that no emission is missed. The signal marks the end of an
        // attempt, not its success: the refused cases wait for it as well.
        QSignalSpy published(form.data(), &NoticeComposeForm::published);
        form->submit();
        // A second press while it goes out publishes nothing more.
        form->submit();
        EXPECT_EQ(form->titleError(), c.titleError);
        EXPECT_EQ(form->contentError(), c.contentError);
        if (c.requests > 0) {
            // The signal may already have come, in which case wait() would look for a second one
            // and time out; hence the count is tested first.
            EXPECT_TRUE(published.count() == 1 || published.wait(5000));
        }
        EXPECT_EQ(requests("POST", kPublish), c.requests);
        EXPECT_EQ(catalogue.notices.size(), before + c.added);
        ASSERT_TRUE(composeRoute);
        EXPECT_EQ(!composeRoute->isOpen(), c.closed);
        if (!c.closed) {
            // What was typed is still there, and cancel sends nothing.
            EXPECT_EQ(form->title(), c.title);
            EXPECT_EQ(form->content(), c.content);
            EXPECT_FALSE(form->publishing());
            // Closes the route in the cases where publication did not, so that the compose task
            // awaited below can end.
            composeRoute->dismiss();
        } else {
            // The provider's list has grown as well, so the new notice is on the publisher's own
            // screen without a reload by the test.
            EXPECT_EQ(noticeIds(*api).size(), before + 1);
        }
        awaitVoid(std::move(compose));
        EXPECT_EQ(requests("POST", kPublish), c.requests);
        // The next case stores a new route in the same pointer, and TearDown deletes just the last
        // one, so each route has to go here.
        delete composeRoute.data();
    }
}
