// The notices views by their element keys against the fake catalogue: the
// bell with its badge and popup, the screen's cards, header and compose
// dialog (its checks, a failed and a refused publication keeping the texts),
// and the legal dialogs. With QUORVAL_GALLERY_DIR set it writes what it
// shows, in both themes, wide and narrow, in three scripts.

#include "notices_test_support.h"

#include "app/shell_navigation/quick_stage.h"

#include "core/theme.h"
#include "core/theme_state.h"
#include "shell/app_main.h"
#include "support/legal/legal_documents.h"
#include "support/list_view_checks.h"
#include "support/notices/notice_time.h"
#include "support/notices/notices_screen.h"
#include "support/quick_support.h"
#include "ui/messenger/messenger_host.h"

#include <QTest>

using namespace notices_testing;
using namespace std::chrono_literals;
using quorval::NoticeBell;
using quorval::NoticesScreen;

namespace {

// Drives the notices views in a real Quick window: show() loads one QML stage in the mode "bell"
// or "screen", and the helpers find, click and read its elements by key. SetUp gives the views
// callbacks that read the fixture's api pointer at call time, so a test makes its provider and
// scripts its answers first and calls show() after that. The checks then compare what the stage
// shows with what the provider holds and which requests reached the backend. Tests that loop over
// cases drop the stage before the provider at the end of a round, because the views reach the
// provider through those callbacks; TearDown keeps the same order.
class NoticesViewTest : public NoticesFixture {
protected:
    std::unique_ptr<ApiProvider> api;

    void SetUp() override
    {
        NoticesFixture::SetUp();
        quorval::registerQmlTypes();
        // ThemeState is one instance for the whole process. A test that turns it dark would hand
        // that theme to the next one, so it is set to light both here and in TearDown.
        quorval::ThemeState::instance().show(quorval::lightTheme());
        NoticeBell::Dependencies bell;
        // The lambda captures the fixture and not the provider: api is still null here, and the
        // loops replace it for each case. Capturing api.get() would freeze that null.
        bell.api = [this] { return api.get(); };
        NoticeBell::setDefaultDependencies(bell);
        NoticesScreen::Dependencies screen;
        screen.api = [this] { return api.get(); };
        NoticesScreen::setDefaultDependencies(screen);
        quorval::LegalDocuments::Dependencies legal;
        legal.api = [this] { return api.get(); };
        // No settings store is given, so what a legal dialog shows here cannot come from saved
        // settings.
        legal.settings = [] { return nullptr; };
        quorval::LegalDocuments::instance().setDependencies(legal);
    }

    void TearDown() override
    {
        // The stage goes first, while the provider its views use is still alive. The default
        // dependencies are cleared afterwards, as their lambdas hold this fixture and would
        // otherwise stay behind in process-wide state.
        stage.reset();
        api.reset();
        NoticeBell::setDefaultDependencies(std::nullopt);
        NoticesScreen::setDefaultDependencies(std::nullopt);
        quorval::LegalDocuments::instance().setDependencies(std::nullopt);
        quorval::ThemeState::instance().show(quorval::lightTheme());
        NoticesFixture::TearDown();
    }

    // Replaces the stage. A test that needs several stages may call it again, but state kept in
    // the provider, the catalogue or the theme carries over, since only the window and its items
    // are made anew.
    void show(const char* mode, QSize size = {1000, 760}, const QString& locale = QStringLiteral("en"))
    {
        // Without this reset the new stage would be built while the old one was still alive,
        // because make_unique finishes before the assignment destroys the old stage.
        stage.reset();
        stage
            = std::make_unique<quick_testing::QuickStage>(QUrl::fromLocalFile(QStringLiteral(NOTICES_STAGE_QML)), size,
                QVariantMap {{QStringLiteral("mode"), QString::fromLatin1(mode)}, {QStringLiteral("locale"), locale}});
        ASSERT_TRUE(stage->item());
    }

    QQuickItem* find(const QString& key) const { return stage->inWindow(key); }
    bool shown(const QString& key) const { return stage->shows(key); }
    bool waitShown(const QString& key) { return stage->waitShows(key); }
    // Waits until shown() turns false. It succeeds at once for a key that was not there in the
    // first place, so the tests first see the element shown and then wait for it to go.
    bool waitGone(const QString& key)
    {
        return testing_support::waitUntil([&] { return !shown(key); });
    }
    void click(const QString& key) { stage->click(key); }
    QString textOf(const QString& key) const { return stage->textOf(key); }

    quorval::MessengerHost* messenger() const
    {
        return qobject_cast<quorval::MessengerHost*>(find(QStringLiteral("stage-messenger")));
    }
    // Gives the message of the snack bar on screen, and an empty text when none is up or the stage
    // has no messenger item. A check against "" therefore means that nothing is being told at that
    // moment, not that nothing was told before.
    QString snackBar() const
    {
        return messenger() && messenger()->snackBarShown() ? messenger()->snackBar().message : "";
    }

    // Writes a picture of the window under this name when the gallery directory is set. An
    // ordinary run returns before the 400 ms wait, so calls may stand anywhere in a test without
    // slowing it or changing its result.
    void look(const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
            return;
        testing_support::spin(400ms);
        testing_support::saveForLooking(stage->window().grabWindow(), name + QStringLiteral(".png"));
    }

    void type(const QString& key, const QString& text) { stage->setText(key, text); }

    // `count` notices instead of the seeded ones, n-1000 the newest.
    void seedNotices(int count)
    {
        catalogue.notices.clear();
        const QDateTime newest = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
        // Row i gets the id 1000 + i and is i hours older than the newest. For example i = 101
        // gives n-1101, created 101 hours before 1 March 09:00 UTC, which is 25 February 04:00.
        // The tests rely on this to turn a row number into a card key.
        for (int i = 0; i < count; ++i) {
            const std::string id = "n-" + std::to_string(1000 + i);
            catalogue.notices.push_back(Json {{"id", id}, {"title", "Service update " + std::to_string(i)},
                {"content", "Notes of update " + std::to_string(i) + " for every zone."}, {"status", "published"},
                {"created_at", newest.addSecs(-3600LL * i).toString(Qt::ISODate).toStdString()}});
        }
    }
    QQuickItem* list() const { return find(QStringLiteral("notice-list")); }
    // Returns the cards that exist right now, which is how the tests see how many the list has
    // made. They are held as QPointer because a list view destroys cards that scroll away, and a
    // pointer to such a card then reads as null.
    std::vector<QPointer<QQuickItem>> cards() const
    {
        return testing_support::delegatesOf(list(), QStringLiteral("notice-card-"));
    }

    // Declared after api, so that even without TearDown the stage would be destroyed first,
    // members being destroyed in reverse order.
    std::unique_ptr<quick_testing::QuickStage> stage;
};

} // namespace

// The seeded account has two unread notices, n-301 and n-302. The badge therefore says 2, while
// the popup shows n-301 and counts the other one as "1 more".
TEST_F(NoticesViewTest, TheBellShowsTheCountAndThePopupAnnouncesTheNewestOnce)
{
    api = signedInProvider();
    ASSERT_TRUE(await(api->loadNotices()));
    show("bell");
    ASSERT_TRUE(waitShown("notice-unread-badge"));
    EXPECT_EQ(textOf("notice-unread-badge-text"), "2");
    ASSERT_TRUE(waitShown("notice-popup-dialog"));
    EXPECT_TRUE(find("notice-popup-item-n-301"));
    EXPECT_EQ(textOf("notice-popup-more-unread"), "1 more unread in your inbox");
    EXPECT_TRUE(shown("notice-popup-close-icon"));
    EXPECT_TRUE(shown("notice-popup-close-button"));
    look("bell-popup-light-wide-en");
    click("notice-popup-view-all");
    ASSERT_TRUE(waitGone("notice-popup-dialog"));
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return stage->item()->property("navigated").toString() == "/notices"; }));

    // The notices are marked through the provider and not by a click, so this checks that the bell
    // follows the provider's state: the badge goes from 2 to 1, and disappears at zero instead of
    // showing a 0.
    ASSERT_TRUE(await(api->markNoticeRead(QStringLiteral("n-301"))));
    ASSERT_TRUE(testing_support::waitUntil([&] { return textOf("notice-unread-badge-text") == "1"; }));
    ASSERT_TRUE(await(api->markAllNoticesRead()));
    EXPECT_TRUE(waitGone("notice-unread-badge"));
    look("bell-zero-light-wide-en");
    click("notice-bell-button");
    EXPECT_EQ(stage->item()->property("navigated").toString(), "/notices");
    // Nothing more to announce.
    EXPECT_FALSE(shown("notice-popup-dialog"));
}

// The popup left open while the language changes: its timestamp line
// follows, as its other texts do.
TEST_F(NoticesViewTest, ThePopupsTimestampFollowsALanguageChange)
{
    api = signedInProvider();
    ASSERT_TRUE(await(api->loadNotices()));
    show("bell");
    ASSERT_TRUE(waitShown("notice-popup-dialog"));
    const QString english = textOf("notice-popup-item-time");
    ASSERT_FALSE(english.isEmpty());
    stage->item()->setProperty("locale", QStringLiteral("ar"));
    // Waiting for any change shows that the binding reacted, and the comparison below then asks
    // for the exact Arabic line. The expected text is made from the notice's own creation time, so
    // the test holds whatever date the catalogue seeds.
    ASSERT_TRUE(testing_support::waitUntil([&] { return textOf("notice-popup-item-time") != english; }));
    quorval::DateTime createdAt;
    for (const auto& notice : api->notices())
        if (notice.id == "n-301")
            createdAt = notice.createdAt;
    EXPECT_EQ(textOf("notice-popup-item-time"),
        quorval::NoticeTime::timestampLine(createdAt, quorval::NoticeTime::localeFor(QStringLiteral("ar"))));
}

TEST_F(NoticesViewTest, TheBadgeCapsItsTextAndASignedOutBellLeadsToSignIn)
{
    struct Case {
        const char* name;
        // This one field picks the whole set-up of a case: with a number the account is signed in
        // and both routes answer with that count, without one there is no session and the bell has
        // to lead to the sign-in page.
        std::optional<int> count; // none: signed out
        const char* badge;
        const char* location;
    };
    const Case cases[] = {
        {"signed out", std::nullopt, "", "/login"},
        {"one", 1, "1", "/notices"},
        {"a hundred", 100, "99+", "/notices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.count) {
            api = signedInProvider();
            // Scripted before show(), so the bell's first requests already meet these answers.
            // Both routes carry the same number: if they differed, the badge would depend on which
            // answer came last.
            backend.script("GET", kUnreadCount, fakes::FakeAnswer::success(Json {{"unread_count", *c.count}}));
            // No notices to announce; the reload keeps the count.
            backend.script("GET", kNotices,
                fakes::FakeAnswer::success(Json {{"notices", Json::array()}, {"unread_count", *c.count}}));
        } else {
            // The session is emptied before the provider is made over the same service, so that
            // this provider starts out signed out.
            service().setSessionForTesting(std::nullopt, std::nullopt);
            api = std::make_unique<ApiProvider>(service());
        }
        show("bell");
        if (c.count) {
            ASSERT_TRUE(testing_support::waitUntil([&] { return textOf("notice-unread-badge-text") == c.badge; }));
            EXPECT_TRUE(shown("notice-unread-badge"));
        } else {
            // There is no event to wait for when a badge must stay away, so the event loop runs
            // for 100 ms to give a wrong one time to appear.
            testing_support::spin(100ms);
            EXPECT_FALSE(shown("notice-unread-badge"));
        }
        look(QStringLiteral("bell-%1-light-wide-en").arg(c.count.value_or(0)));
        click("notice-bell-button");
        EXPECT_EQ(stage->item()->property("navigated").toString(), c.location);
        // Scripts stay in force until they are cleared. Left alone, the count of this case would
        // still answer in the next.
        backend.clearScripts();
        stage.reset();
        api.reset();
    }
}

TEST_F(NoticesViewTest, TheScreenShowsCardsMarksThemReadAndOffersMarkAll)
{
    api = signedInProvider();
    show("screen");
    ASSERT_TRUE(waitShown("notice-card-n-301"));
    EXPECT_TRUE(shown("notice-unread-n-301"));
    EXPECT_TRUE(shown("notice-unread-n-302"));
    EXPECT_FALSE(shown("notice-unread-n-303"));
    EXPECT_TRUE(shown("notice-mark-all-read"));
    EXPECT_TRUE(shown("notice-back-button"));
    EXPECT_FALSE(shown("notice-compose-button"));
    EXPECT_FALSE(shown("notice-empty-state"));
    look("screen-cards-light-wide-en");

    // Drops the requests made while signing in and loading, so that the count below covers the
    // three clicks alone.
    backend.clearRequests();
    // Three clicks may send a single request: n-303 is already read, and the second click on n-301
    // finds it marked by the first. The unread count falls from 2 to 1, not to 0.
    click("notice-card-n-303");
    click("notice-card-n-301");
    click("notice-card-n-301");
    ASSERT_TRUE(waitGone("notice-unread-n-301"));
    EXPECT_EQ(api->unreadNoticeCount(), 1);
    EXPECT_EQ(requests("POST", kMarkRead), 1);

    // The button goes away with the last unread notice, which makes its absence the sign that the
    // marking is through. Success is not announced, hence the empty snack bar at the end.
    click("notice-mark-all-read");
    ASSERT_TRUE(waitGone("notice-mark-all-read"));
    EXPECT_FALSE(shown("notice-unread-n-302"));
    EXPECT_EQ(snackBar(), "");
}

TEST_F(NoticesViewTest, AnEmptyListAndAFailedFirstLoadAreToldApart)
{
    // Both outcomes leave the list without cards and use the same title element, so the key of the
    // state and the text of the title together tell them apart.
    struct Case {
        const char* name;
        fakes::FakeAnswer answer;
        const char* key;
        const char* title;
    };
    const Case cases[] = {
        {"empty", fakes::FakeAnswer::success(Json {{"notices", Json::array()}, {"unread_count", 0}}),
            "notice-empty-state", "No notices"},
        {"failed", fakes::FakeAnswer::envelope(500, "Database unavailable"), "notice-load-error",
            "Unable to refresh notices."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api = signedInProvider();
        // The script has to stand before show(), because the screen starts its first load by
        // itself. The provider is new for each case, so no notices from an earlier load are there
        // to be shown instead of the error.
        backend.script("GET", kNotices, c.answer);
        show("screen");
        ASSERT_TRUE(waitShown(QString::fromLatin1(c.key)));
        EXPECT_EQ(textOf("notice-empty-title"), QString::fromLatin1(c.title));
        EXPECT_FALSE(shown("notice-mark-all-read"));
        // The first load tells nothing in a snack bar.
        EXPECT_EQ(snackBar(), "");
        look(QStringLiteral("screen-%1-light-wide-en").arg(QLatin1String(c.name)));
        backend.clearScripts();
        stage.reset();
        api.reset();
    }
}

// Read halfway down a long list, the reader keeps the place across a reload
// that changes one notice or none, another language and another theme: the
// cards stay the ones made before.
TEST_F(NoticesViewTest, TheListKeepsItsPlaceAcrossReloadsLanguagesAndThemes)
{
    // The steps run in this order on one and the same list, each starting from the state the step
    // before it left. The place and the cards are compared around every one of them.
    const testing_support::ListStep cases[] = {
        {"a reload with one notice read elsewhere",
            [this](int) {
                // Marks the notice directly in the catalogue, as another device of the account
                // would. The provider learns of it from the reload that follows, not from an
                // action of its own.
                catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->readNotices.insert("n-1101");
                ASSERT_TRUE(await(api->loadNotices()));
            }},
        {"a reload that changes nothing", [this](int) { ASSERT_TRUE(await(api->loadNotices())); }},
        {"the unread count", [this](int) { ASSERT_TRUE(await(api->loadUnreadNoticeCount())); }},
        {"Chinese", [this](int) { stage->item()->setProperty("locale", QStringLiteral("zh")); }},
        {"Arabic", [this](int) { stage->item()->setProperty("locale", QStringLiteral("ar")); }},
        {"the dark theme", [](int) { quick_testing::showTheme(true); }},
        {"the light theme", [](int) { quick_testing::showTheme(false); }},
    };
    seedNotices(200);
    api = signedInProvider();
    show("screen");
    ASSERT_TRUE(waitShown("notice-card-n-1000"));
    // Row 100 is n-1100, as ids start at 1000. It lies far enough from both ends of the 200 rows
    // that a jump to the top or the bottom would be noticed.
    testing_support::scrollToRow(list(), 100);
    const QString card = QStringLiteral("notice-card-");
    ASSERT_EQ(testing_support::placeOf(list(), card).topName, "notice-card-n-1100");
    testing_support::expectKeepsPlaceThrough(list(), card, cases);
    // n-1101 lies just under the top card, inside the window. Its dot has gone while the dot of
    // its neighbour stays, so the reload did change the card in place and the steady position is
    // not due to a list that ignored the news.
    EXPECT_FALSE(shown("notice-unread-n-1101"));
    EXPECT_TRUE(shown("notice-unread-n-1100"));
}

TEST_F(NoticesViewTest, TenThousandNoticesMakeOnlyTheCardsInView)
{
    seedNotices(10000);
    api = signedInProvider();
    show("screen");
    ASSERT_TRUE(waitShown("notice-card-n-1000"));
    // The model has to know all the rows while far fewer cards exist, so both numbers are checked:
    // 10000 rows, under 30 cards.
    EXPECT_EQ(list()->property("count").toInt(), 10000);
    // A window of some seven cards, with the list's small cache around it.
    EXPECT_LT(cards().size(), 30U);
    // positionViewAtEnd belongs to the QML ListView and has no C++ declaration at hand, so it is
    // called by name. The last row is 9999 and its id 10999. The cards are counted again because
    // scrolling must not pile them up.
    QMetaObject::invokeMethod(list(), "positionViewAtEnd");
    EXPECT_TRUE(waitShown("notice-card-n-10999"));
    EXPECT_LT(cards().size(), 30U);
}

TEST_F(NoticesViewTest, TheComposeDialogChecksKeepsItsTextsOnFailureAndClosesOnSuccess)
{
    api = signedInProvider(fakes::FakeCatalogue::kAdminEmail);
    show("screen");
    ASSERT_TRUE(waitShown("notice-compose-button"));
    // Counted before anything is sent, so the test can tell a refused publication (the same
    // number) from an accepted one (one more) without knowing how many notices are seeded.
    const std::size_t before = catalogue.notices.size();

    // Cancel sends nothing and shows nothing.
    click("notice-compose-button");
    ASSERT_TRUE(waitShown("notice-compose-dialog"));
    click("notice-compose-cancel");
    ASSERT_TRUE(waitGone("notice-compose-dialog"));
    EXPECT_EQ(requests("POST", kPublish), 0);
    EXPECT_EQ(snackBar(), "");

    click("notice-compose-button");
    ASSERT_TRUE(waitShown("notice-compose-dialog"));
    // The title is eight characters as typed and four once trimmed, so an error here shows that
    // the spaces do not count. The content is one short of ten. Both errors must appear after a
    // single press, and no request may go out.
    type("notice-compose-title", QStringLiteral("  Four  "));
    type("notice-compose-content", QStringLiteral("123456789"));
    click("notice-compose-submit");
    ASSERT_TRUE(waitShown("notice-compose-title-error"));
    EXPECT_TRUE(shown("notice-compose-content-error"));
    EXPECT_EQ(requests("POST", kPublish), 0);
    look("compose-errors-light-wide-en");

    // The backend's check: the role was revoked after sign-in.
    catalogue.accountByEmail(fakes::FakeCatalogue::kAdminEmail)->role = "user";
    type("notice-compose-title", QStringLiteral("Prices for the new year"));
    type("notice-compose-content", QStringLiteral("Plans keep their price for a year after purchase."));
    click("notice-compose-submit");
    ASSERT_TRUE(testing_support::waitUntil([&] { return snackBar() == "Unable to send notice."; }));
    EXPECT_EQ(requests("POST", kPublish), 1);
    EXPECT_EQ(catalogue.notices.size(), before);
    EXPECT_TRUE(shown("notice-compose-dialog"));
    EXPECT_EQ(textOf("notice-compose-title"), "Prices for the new year");
    EXPECT_EQ(textOf("notice-compose-content"), "Plans keep their price for a year after purchase.");
    look("compose-refused-light-wide-en");

    // The role is given back and the dialog submitted again without typing anything. It works
    // because the refused attempt left both texts in place, and it makes the second of the two
    // requests counted below.
    catalogue.accountByEmail(fakes::FakeCatalogue::kAdminEmail)->role = "admin";
    click("notice-compose-submit");
    ASSERT_TRUE(waitGone("notice-compose-dialog"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return snackBar() == "Notice sent to all users."; }));
    EXPECT_EQ(catalogue.notices.size(), before + 1);
    EXPECT_EQ(requests("POST", kPublish), 2);
}

TEST_F(NoticesViewTest, WhileANoticeGoesOutTheComposeDialogStaysOpenAndTellsHowItWent)
{
    struct Case {
        const char* name;
        // Without an answer of its own the case is left to the fake catalogue, which accepts the
        // notice; the other case is refused by a scripted 500.
        std::optional<fakes::FakeAnswer> answer;
        const char* told;
        bool closes;
    };
    const Case cases[] = {
        {"sent", std::nullopt, "Notice sent to all users.", true},
        {"refused", fakes::FakeAnswer::envelope(500, "Database unavailable"), "Unable to send notice.", false},
    };
    // The held answer stays within the request's own limit.
    timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api = signedInProvider(fakes::FakeCatalogue::kAdminEmail);
        show("screen");
        ASSERT_TRUE(waitShown("notice-compose-button"));
        click("notice-compose-button");
        ASSERT_TRUE(waitShown("notice-compose-dialog"));
        type("notice-compose-title", QStringLiteral("Prices for the new year"));
        type("notice-compose-content", QStringLiteral("Plans keep their price for a year after purchase."));
        if (c.answer)
            backend.scriptOnce("POST", kPublish, *c.answer);
        // A held request gets its answer when release() is called. That keeps the dialog busy for
        // as long as the attempts to leave it take, with no race against a quick answer.
        backend.hold("POST", kPublish);
        click("notice-compose-submit");
        // The attempts below mean something once the request has reached the backend; before that
        // the dialog might not be busy yet.
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.heldCount() == 1; }));

        // Every way out while the notice is on its way: Escape, a tap beside
        // the dialog, Cancel.
        QQuickItem* route = find("notice-compose-route");
        ASSERT_TRUE(route);
        QTest::keyClick(&stage->window(), Qt::Key_Escape);
        EXPECT_TRUE(route->property("open").toBool());
        // The point lies in the corner of the window, outside the dialog. The route's open flag is
        // read right after each attempt, so an attempt that closed it would show at once.
        QTest::mouseClick(&stage->window(), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(route->property("open").toBool());
        click("notice-compose-cancel");
        EXPECT_TRUE(route->property("open").toBool());
        EXPECT_EQ(snackBar(), "");

        backend.release();
        EXPECT_TRUE(testing_support::waitUntil([&] { return snackBar() == c.told; }));
        EXPECT_EQ(requests("POST", kPublish), 1);
        if (c.closes) {
            EXPECT_TRUE(waitGone("notice-compose-dialog"));
        } else {
            EXPECT_TRUE(shown("notice-compose-dialog"));
            EXPECT_EQ(textOf("notice-compose-title"), "Prices for the new year");
            // Nothing goes out any more: the way out is open again.
            click("notice-compose-cancel");
            EXPECT_TRUE(waitGone("notice-compose-dialog"));
        }
        // Both are cleared for the next case, which expects exactly one publication and brings its
        // own answer.
        backend.clearScripts();
        backend.clearRequests();
        stage.reset();
        api.reset();
    }
}

TEST_F(NoticesViewTest, TheComposeButtonShowsABellWithAPlus)
{
    api = signedInProvider(fakes::FakeCatalogue::kAdminEmail);
    show("screen");
    ASSERT_TRUE(waitShown("notice-compose-button"));
    QQuickItem* button = find("notice-compose-button");
    // Searches inside the button, not the whole window, where the bell glyph may appear elsewhere.
    // A glyph that is missing or hidden gives an empty text and so fails the comparison.
    const auto glyphOf = [&](const char* key) {
        auto* icon = qobject_cast<QQuickItem*>(quick_testing::QuickStage::findIn(button, QString::fromLatin1(key)));
        return icon && icon->isVisible() ? icon->property("text").toString() : QString();
    };
    EXPECT_EQ(glyphOf("notice-icon-glyph"), QString::fromUcs4(U"\uF0F3")); // bell
    EXPECT_EQ(glyphOf("notice-icon-badge"), QString::fromUcs4(U"\uF067")); // plus
}

TEST_F(NoticesViewTest, TheLegalDialogsShowTheDocumentOrTheFallback)
{
    struct Case {
        const char* name;
        fakes::FakeAnswer answer;
        const char* text;
    };
    // The terms carry leading spaces and a final line break, while the expected text has neither,
    // so the first case also checks that the dialog trims what the backend sends.
    const auto doc = Json {{"id", 1}, {"hash", "h"}, {"user_agreement", "  These are the terms.\n"},
        {"privacy_policy", "Privacy."}, {"created_at", "2026-01-01T00:00:00Z"}, {"updated_at", "2026-01-01T00:00:00Z"}};
    const Case cases[] = {
        {"document", fakes::FakeAnswer::success(Json {{"legals", Json::array({doc})}}), "These are the terms."},
        {"fallback", fakes::FakeAnswer::envelope(500, "Internal Server Error"), "Not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No account is signed in for this provider: the legal route is a public one, and the
        // dialogs have to work before sign-in.
        api = std::make_unique<ApiProvider>(service());
        backend.script("GET", QStringLiteral("/v1/public/legal"), c.answer);
        show("screen");
        // Opened through the shared instance with the stage's item as its place in the scene, so
        // the test does not depend on any button of the screen.
        quorval::LegalDocuments::instance().openTermsOfUse(stage->item());
        ASSERT_TRUE(waitShown("legal-text"));
        EXPECT_EQ(textOf("app-dialog-title"), "Terms of Use");
        EXPECT_EQ(textOf("legal-text"), QString::fromLatin1(c.text));
        look(QStringLiteral("legal-%1-light-wide-en").arg(QLatin1String(c.name)));
        click("legal-close-button");
        ASSERT_TRUE(waitGone("legal-text"));
        backend.clearScripts();
        stage.reset();
        api.reset();
    }
}

// Only with QUORVAL_GALLERY_DIR: the views to look at in both themes, wide
// and narrow, in a Latin, a CJK and an Arabic language.
TEST_F(NoticesViewTest, GalleryInBothThemesAndThreeScripts)
{
    if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
        GTEST_SKIP() << "set QUORVAL_GALLERY_DIR to write the gallery";
    struct Variant {
        const char* name;
        bool dark;
        QSize size;
        const char* locale;
    };
    // Six combinations instead of twelve: each language appears once wide and once narrow, with a
    // different theme each time, so every script is seen in both themes and both widths.
    const Variant variants[] = {
        {"light-wide-en", false, {1100, 760}, "en"},
        {"dark-narrow-en", true, {400, 760}, "en"},
        {"dark-wide-zh", true, {1100, 760}, "zh"},
        {"light-narrow-zh", false, {400, 760}, "zh"},
        {"light-wide-ar", false, {1100, 760}, "ar"},
        {"dark-narrow-ar", true, {400, 760}, "ar"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        const QString name = QString::fromLatin1(v.name);
        quorval::ThemeState::instance().show(v.dark ? quorval::darkTheme() : quorval::lightTheme());
        // Every variant starts from freshly seeded data, so read marks made for an earlier one do
        // not change the pictures of the next.
        catalogue = fakes::FakeCatalogue();
        // The popup announces a notice once, and what it announced is remembered both in memory
        // and in the key-value store under the account's id. Both have to be forgotten, or the
        // popup would not open for the second variant and the wait below would fail.
        quorval::NoticePopupStore::clearMemoryForTesting();
        quorval::KeyValueStore::shared().store->remove(quorval::NoticePopupStore::baseKey + QStringLiteral(".")
            + QString::fromStdString(catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail)->uuid));

        api = signedInProvider();
        ASSERT_TRUE(await(api->loadNotices()));
        show("bell", v.size, QString::fromLatin1(v.locale));
        ASSERT_TRUE(waitShown("notice-popup-dialog"));
        look("bell-popup-" + name);
        click("notice-popup-close-button");
        ASSERT_TRUE(waitGone("notice-popup-dialog"));
        look("bell-2-" + name);
        stage.reset();

        api = signedInProvider(fakes::FakeCatalogue::kAdminEmail);
        show("screen", v.size, QString::fromLatin1(v.locale));
        ASSERT_TRUE(waitShown("notice-card-n-301"));
        // Read marks are kept per account, so those of the demo account do not hold for the admin.
        // One notice is marked here so that the picture has a read card in it.
        ASSERT_TRUE(await(api->markNoticeRead(QStringLiteral("n-303"))));
        look("screen-admin-" + name);
        click("notice-compose-button");
        ASSERT_TRUE(waitShown("notice-compose-dialog"));
        // Four characters are too few for a title, which brings up the error for the picture
        // without sending anything.
        type("notice-compose-title", QStringLiteral("Four"));
        click("notice-compose-submit");
        ASSERT_TRUE(waitShown("notice-compose-title-error"));
        look("compose-errors-" + name);
        click("notice-compose-cancel");
        ASSERT_TRUE(waitGone("notice-compose-dialog"));
        backend.script("GET", QStringLiteral("/v1/public/legal"),
            fakes::FakeAnswer::success(Json {{"legals", Json::array({catalogue.legalDocument})}}));
        quorval::LegalDocuments::instance().openPrivacyPolicy(stage->item());
        ASSERT_TRUE(waitShown("legal-text"));
        look("legal-privacy-" + name);
        click("legal-close-button");
        ASSERT_TRUE(waitGone("legal-text"));
        backend.script(
            "GET", QStringLiteral("/v1/public/legal"), fakes::FakeAnswer::envelope(500, "Internal Server Error"));
        quorval::LegalDocuments::instance().openTermsOfUse(stage->item());
        ASSERT_TRUE(waitShown("legal-text"));
        look("legal-terms-fallback-" + name);
        backend.clearScripts();
        stage.reset();

        // A new provider holds no notices yet, so the scripted failure is that of a first load and
        // the error state appears. The old provider can be replaced here because the stage that
        // used it has just been dropped.
        api = signedInProvider();
        backend.script("GET", kNotices, fakes::FakeAnswer::envelope(500, "Database unavailable"));
        show("screen", v.size, QString::fromLatin1(v.locale));
        ASSERT_TRUE(waitShown("notice-load-error"));
        look("screen-error-" + name);
        backend.clearScripts();
        stage.reset();
        api.reset();
    }
}
