// The support screen's view by its element keys against the fake catalogue:
// the ticket cards with their statuses and unread dot, the loading, empty
// and failed lists, the form's counters, the conversation with both kinds
// of bubble and a reply on its way, and the backend's texts shown as plain
// text. With QUORVAL_GALLERY_DIR set it writes what it shows, in both
// themes, wide and narrow, in three scripts.

#include "provider_test_support.h"

#include "app/shell_navigation/quick_stage.h"

#include "app/core/manual_clock.h"
#include "core/services/tap_throttle.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "shell/app_main.h"
#include "support/gallery_variants.h"
#include "support/list_view_checks.h"
#include "support/quick_support.h"
#include "support/tickets/support_screen.h"
#include "ui/messenger/messenger_host.h"

#include <QQuickItem>

using namespace provider_testing;
using namespace std::chrono_literals;
using quorval::SettingsProvider;
using quorval::SupportScreen;
using testing_support::findItem;

namespace {

// Routes are given as templates: a PUT for ticket 4001 is scripted and counted under
// "/v1/ticket/{id}", not under its real path.
const QString kTickets = QStringLiteral("/v1/ticket");
const QString kTicket = QStringLiteral("/v1/ticket/{id}");

// A test calls signIn(), which builds the ApiProvider, then show(), which loads the QML stage
// whose screen reaches the providers through the default dependencies set in SetUp(). Changes to
// the catalogue and scripted answers have to be in place before the show() or refresh that is
// meant to fetch them.
class SupportViewTest : public BackendProviderFixture {
protected:
    std::shared_ptr<shell_testing::ManualClock> clock = std::make_shared<shell_testing::ManualClock>();
    // The fixture owns both providers, and the screen gets only raw pointers to them, so they have
    // to outlive the stage.
    std::unique_ptr<SettingsProvider> settings;
    std::unique_ptr<ApiProvider> api;

    void SetUp() override
    {
        // The base goes first: the timing table, the backend and the catalogue used below come
        // from it.
        BackendProviderFixture::SetUp();
        // The guard's 30 s last 3 s: room for a busy machine.
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
        // A slow answer arrives in one attempt, with no retry of its own.
        timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
        // The throttle is one instance for the whole process, so taps recorded by one test would
        // otherwise carry over into the next.
        quorval::TapThrottle::instance().resetForTesting();
        quorval::registerQmlTypes();
        // The theme is process-wide too, and the gallery test switches it to dark.
        quorval::ThemeState::instance().show(quorval::lightTheme());
        settings = loadedSettings();
        SupportScreen::Dependencies deps;
        deps.clock = clock;
        // A getter and not a pointer: api is still null here, signIn() fills it later, and the
        // gallery replaces it several times in one test.
        deps.api = [this] { return api.get(); };
        deps.settings = [this] { return settings.get(); };
        // This has to happen before show(), because the screen is made from QML and the test has
        // no other place to hand it these.
        SupportScreen::setDefaultDependencies(deps);
    }

    void TearDown() override
    {
        // The order matters: the stage holds the screen that uses the api, so it goes before the
        // api does.
        stage.reset();
        api.reset();
        // The getters capture this fixture by pointer. Left installed, they would dangle once the
        // test object is gone.
        SupportScreen::setDefaultDependencies(std::nullopt);
        quorval::ThemeState::instance().show(quorval::lightTheme());
        quorval::TapThrottle::instance().resetForTesting();
        BackendProviderFixture::TearDown();
    }

    // Call it before show(). The demo account owns ticket 4001, the admin account sees 4101, and
    // the tests wait for those cards. Calling it again replaces the ApiProvider.
    void signIn(const char* email = fakes::FakeCatalogue::kDemoEmail)
    {
        signInAccount(email);
        api = std::make_unique<ApiProvider>(service());
    }

    // Each call starts from a new window and a new screen, so tab, open ticket and typed text do
    // not survive it. The locale is an initial property of the root item and can be changed later
    // through setProperty().
    void show(QSize size = {1000, 760}, const QString& locale = QStringLiteral("en"))
    {
        // Assigning alone would build the new stage while the old one still stood; the reset makes
        // sure that only one exists at a time.
        stage.reset();
        stage = std::make_unique<quick_testing::QuickStage>(QUrl::fromLocalFile(QStringLiteral(SUPPORT_STAGE_QML)),
            size, QVariantMap {{QStringLiteral("locale"), locale}});
        ASSERT_TRUE(stage->item());
    }

    QQuickItem* find(const QString& key) const { return stage->inWindow(key); }
    // Answers for this moment only. After anything asynchronous, such as a load, use waitShown().
    bool shown(const QString& key) const { return stage->shows(key); }
    bool waitShown(const QString& key) { return stage->waitShows(key); }
    bool waitGone(const QString& key)
    {
        return testing_support::waitUntil([&] { return !shown(key); });
    }
    QString textOf(const QString& key) const { return stage->textOf(key); }
    // The texts of every item of that key below `root`, depth first.
    static void collect(QQuickItem* root, const QString& key, QList<QQuickItem*>& out)
    {
        // Lets callers pass the result of a lookup that found nothing; the list then simply stays
        // as it is.
        if (!root)
            return;
        // The item is added before its children, so the result runs from parent to child and,
        // among siblings, in childItems() order. The conversation test relies on this when it
        // takes back() as the newest bubble.
        if (root->objectName() == key)
            out.append(root);
        // Walks the visual tree, not the QObject tree: list delegates hang below their view as
        // child items, whoever owns them. Hidden items are included.
        for (QQuickItem* child : root->childItems())
            collect(child, key, out);
    }
    // For keys that repeat, one per card or bubble. Hidden items are in the result, so a caller
    // that counts what the user sees has to test isVisible(), and rows the list has not built are
    // missing.
    QList<QQuickItem*> all(const QString& key) const
    {
        QList<QQuickItem*> out;
        collect(stage->window().contentItem(), key, out);
        return out;
    }

    void click(const QString& key) { stage->click(key); }
    // Replaces the whole text of the field rather than adding to it, so a second call starts from
    // nothing.
    void type(const QString& key, const QString& text) { stage->setText(key, text); }

    quorval::MessengerHost* messenger() const
    {
        // Gives null both when no item has the key and when the item is of another type.
        return qobject_cast<quorval::MessengerHost*>(find(QStringLiteral("stage-messenger")));
    }
    QString snackBar() const
    {
        // No messenger and no snack bar showing both read as an empty text, so callers need no
        // null check.
        return messenger() && messenger()->snackBarShown() ? messenger()->snackBar().message : "";
    }

    // Without the variable it returns before the half-second wait, so ordinary runs lose no time.
    // With it, the wait lets animations settle before the window is grabbed.
    void look(const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
            return;
        testing_support::spin(500ms);
        testing_support::saveForLooking(stage->window().grabWindow(), name + QStringLiteral(".png"));
    }

    // Tickets of the demo account with texts that markup or a long word
    // would break.
    void seedAwkwardTexts()
    {
        // A reference into the catalogue, so the edits below reach the backend's answers. The
        // first ticket is 4001, the one whose card the test opens.
        Json& ticket = catalogue.tickets.front();
        ticket["subject"] = "<b>Bold</b> & <a href=\"https://quorval.example\">link</a>";
        // 120 letters without a space are wider than the bubble in a 400 pixel window, and
        // wrapping between words alone could not split them.
        ticket["content"] = "See <i>this</i>: " + std::string(120, 'x');
        ticket["responses"].push_back(
            Json {{"from", "support"}, {"time", ticket["updated_at"]}, {"txt", "<u>Use</u> " + std::string(90, 'y')}});
    }

    // Declared last, hence destroyed first: even without TearDown() the stage would go before the
    // api, the settings and the clock.
    std::unique_ptr<quick_testing::QuickStage> stage;
};

} // namespace

TEST_F(SupportViewTest, TheCardsShowEveryStatusAndTheUnreadDot)
{
    signIn(fakes::FakeCatalogue::kAdminEmail);
    show();
    ASSERT_TRUE(waitShown("support-ticket-card-4101"));
    EXPECT_FALSE(shown("support-loading"));
    EXPECT_FALSE(shown("support-empty-state"));
    QStringList labels;
    // The hidden labels are skipped, and the comparison below is in order, so it checks the
    // sequence of the cards as well as their statuses.
    for (QQuickItem* label : all("ticket-status-label"))
        if (label->isVisible())
            labels.append(label->property("text").toString());
    EXPECT_EQ(labels, (QStringList {"RESPONDED", "OPEN", "PENDING", "ON_HOLD", "CLOSED"}));
    int dots = 0;
    for (QQuickItem* dot : all("support-unread-dot"))
        dots += dot->isVisible() ? 1 : 0;
    // The count alone would pass with the dot on the wrong card; the next check ties it to 4101.
    // The search starts at the card because every card uses the same key for its dot.
    EXPECT_EQ(dots, 1);
    EXPECT_TRUE(findItem(find("support-ticket-card-4101"), "support-unread-dot")->isVisible());
    look("list-light-wide-en");
}

TEST_F(SupportViewTest, LoadingEmptyAndFailedListsAreToldApart)
{
    signIn();
    // The 800 ms keep the request open long enough for the check right after show() to meet the
    // loading state. The script serves one request only.
    backend.scriptOnce("GET", kTickets, fakes::FakeAnswer::success(Json {{"tickets", Json::array()}}).after(800ms));
    show();
    EXPECT_TRUE(shown("support-loading"));
    look("loading-light-wide-en");
    ASSERT_TRUE(waitShown("support-empty-state"));
    EXPECT_EQ(textOf("support-empty-title"), "No tickets yet");
    look("empty-light-wide-en");
    click("support-empty-new-ticket");
    // Tabs count from 0, so 1 is the form: the button in the empty list leads to the second tab.
    EXPECT_EQ(stage->item()->property("view").value<QQuickItem*>()->property("tabIndex").toInt(), 1);

    // This script stays until clearScripts(), so a repeated request fails as well and cannot turn
    // the error into a list.
    backend.script("GET", kTickets, fakes::FakeAnswer::envelope(500, "Database unavailable"));
    show();
    ASSERT_TRUE(waitShown("support-load-error"));
    // The empty and the failed list share this title element; only its text and the key of the
    // surrounding state tell them apart.
    EXPECT_EQ(textOf("support-empty-title"), "Something went wrong");
    EXPECT_FALSE(shown("support-empty-new-ticket"));
    look("error-light-wide-en");
    // The header's refresh loads again.
    backend.clearScripts();
    // With the scripts cleared the backend answers from the catalogue again, so a card in place of
    // the error proves that a new request was made.
    click("support-refresh-button");
    ASSERT_TRUE(waitShown("support-ticket-card-4001"));
    EXPECT_FALSE(shown("support-load-error"));
}

TEST_F(SupportViewTest, TheFormsCountersTurnOrangeAndRed)
{
    signIn();
    show();
    ASSERT_TRUE(waitShown("support-ticket-card-4001"));
    click("support-tab-new-ticket");
    ASSERT_TRUE(waitShown("support-subject-field"));
    type("support-subject-field", QString(85, QLatin1Char('s')));
    type("support-message-field", QString(960, QLatin1Char('m')));
    EXPECT_EQ(textOf("support-subject-counter"), "85/100");
    // 85 of 100 is orange and 960 of 1000 is red. The test fixes these two points, not the exact
    // lengths at which the colours change. QColor built from such a number ignores the alpha bits,
    // so both are opaque.
    EXPECT_EQ(find("support-subject-counter")->property("color").value<QColor>(), QColor(0xFF9800));
    EXPECT_EQ(textOf("support-message-counter"), "960/1000");
    EXPECT_EQ(find("support-message-counter")->property("color").value<QColor>(), QColor(0xF44336));
    // The field itself cuts the text: of 1200 letters the first 1000 stay.
    type("support-message-field", QString(1200, QLatin1Char('m')));
    EXPECT_EQ(textOf("support-message-field").size(), 1000);
    look("form-light-wide-en");
}

// An emoji typed into the subject counts once, and a paste past the limit
// leaves the field at a hundred whole characters.
TEST_F(SupportViewTest, TheSubjectCounterCountsAnEmojiOnce)
{
    signIn();
    show();
    ASSERT_TRUE(waitShown("support-ticket-card-4001"));
    click("support-tab-new-ticket");
    ASSERT_TRUE(waitShown("support-subject-field"));
    // Four bytes in UTF-8 and two units in QString, so QString::size() would say 2 for this one
    // character.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    type("support-subject-field", QStringLiteral("VPN ") + smile);
    // Four characters of "VPN " with its space and one emoji make 5; counted in QString units it
    // would be 6.
    EXPECT_EQ(textOf("support-subject-counter"), "5/100");
    type("support-subject-field", smile.repeated(120));
    EXPECT_EQ(textOf("support-subject-counter"), "100/100");
    // 120 emoji are 240 units. A cut at 100 units would leave 50 emoji; the field has to keep 100
    // of them, which is 200 units.
    EXPECT_EQ(textOf("support-subject-field"), smile.repeated(100));
}

TEST_F(SupportViewTest, TheConversationShowsBothBubblesAndAReplyOnItsWay)
{
    signIn();
    show();
    ASSERT_TRUE(waitShown("support-ticket-card-4001"));
    click("support-ticket-card-4001");
    ASSERT_TRUE(waitShown("support-detail"));
    EXPECT_EQ(textOf("support-title"), "#4001");
    EXPECT_EQ(textOf("support-open-subject"), "Slow speeds in the evening");
    ASSERT_TRUE(waitShown("support-bubble-support"));
    EXPECT_TRUE(shown("support-bubble-user"));
    // The reply counter stays hidden while the field is empty.
    EXPECT_FALSE(shown("support-reply-counter"));

    // Taken before sending, so the check for one more bubble does not depend on how many messages
    // the catalogue holds.
    const int bubbles = static_cast<int>(all("support-bubble-text").size());
    // The delay of 1500 ms holds the reply in flight while the send button's colour is checked.
    backend.scriptOnce("PUT", kTicket, fakes::FakeAnswer::success(Json::object(), "Reply sent").after(1500ms));
    type("support-reply-field", QStringLiteral("Still slow tonight, from 9 pm on."));
    EXPECT_EQ(textOf("support-reply-counter"), "33/500");
    click("support-send-button");
    ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requestCount("PUT", kTicket) == 1; }));
    // Grey while the request runs. The wait above makes sure that it has reached the backend and
    // has not been answered yet.
    EXPECT_EQ(find("support-send-button")->property("color").value<QColor>(), QColor(0x9E9E9E));
    look("detail-sending-light-wide-en");
    // Sent: the bubble is there at once, the field empty.
    ASSERT_TRUE(testing_support::waitUntil([&] { return textOf("support-reply-field").isEmpty(); }));
    EXPECT_TRUE(testing_support::waitUntil([&] { return all("support-bubble-text").size() == bubbles + 1; }));
    EXPECT_EQ(all("support-bubble-text").back()->property("text").toString(), "Still slow tonight, from 9 pm on.");
    EXPECT_EQ(all("support-bubble-age").back()->property("text").toString(), "Just now");
    // A sent reply raises no snack bar, although the answer carries the text "Reply sent".
    EXPECT_EQ(snackBar(), "");

    click("support-back-button");
    ASSERT_TRUE(waitShown("support-ticket-card-4001"));
    // The dot's item stays in the card and is only hidden, so it can still be found after the
    // ticket has been read.
    EXPECT_FALSE(findItem(find("support-ticket-card-4001"), "support-unread-dot")->isVisible());
}

TEST_F(SupportViewTest, SubjectsContentsAndRepliesArePlainTextThatWraps)
{
    // Before show(), so the first load already brings these texts.
    seedAwkwardTexts();
    signIn();
    show({400, 760});
    ASSERT_TRUE(waitShown("support-ticket-card-4001"));
    QQuickItem* card = find("support-ticket-card-4001");
    QQuickItem* subject = findItem(card, "support-ticket-subject");
    QQuickItem* preview = findItem(card, "support-ticket-preview");
    EXPECT_EQ(subject->property("textFormat").toInt(), Qt::PlainText);
    // The tags have to come through untouched; the text format alone would not show that something
    // had stripped or escaped them.
    EXPECT_EQ(subject->property("text").toString().toStdString(), catalogue.tickets.front()["subject"]);
    EXPECT_EQ(preview->property("textFormat").toInt(), Qt::PlainText);
    // contentWidth is the width of the laid out text. The one pixel allows for rounding.
    EXPECT_LE(preview->property("contentWidth").toReal(), preview->width() + 1);

    click("support-ticket-card-4001");
    ASSERT_TRUE(waitShown("support-bubble-support"));
    testing_support::spin(100ms);
    // The list scrolled to its end: the support's reply is built.
    const QList<QQuickItem*> texts = all("support-bubble-text");
    ASSERT_GE(texts.size(), 2);
    bool replyShown = false;
    for (QQuickItem* text : texts) {
        EXPECT_EQ(text->property("textFormat").toInt(), Qt::PlainText);
        // A word longer than the bubble breaks inside it.
        EXPECT_LE(text->property("contentWidth").toReal(), text->width() + 1);
        // Collects over all bubbles, because the reply's place among them is not fixed here.
        replyShown = replyShown || text->property("text").toString() == "<u>Use</u> " + QString(90, QLatin1Char('y'));
    }
    EXPECT_TRUE(replyShown);
    EXPECT_EQ(textOf("support-open-subject").toStdString(), catalogue.tickets.front()["subject"]);
    look("detail-awkward-light-narrow-en");
}

// Long lists keep the reader's place: the ticket list and a long
// conversation, scrolled to their middle, keep the same row at the top and
// make at most one new delegate when a refresh changes one record and when
// the language changes.
TEST_F(SupportViewTest, TheTicketsAndALongConversationKeepTheirPlace)
{
    const std::string demoId = catalogue.tickets.front()["user_id"];
    for (int i = 0; i < 200; ++i) {
        // A copy, not a reference: push_back() may move the stored tickets while the loop runs.
        Json ticket = catalogue.tickets[1];
        // Ids run from 6000 to 6199. With 4001 and 4002 above them, ticket 6000 + i stands on row
        // i + 2.
        ticket["id"] = 6000 + i;
        ticket["subject"] = "Question " + std::to_string(i);
        catalogue.tickets.push_back(ticket);
    }
    // Taken only after the tickets have been added, since growing the list could leave an earlier
    // reference dangling. The edit in the third case goes through it.
    Json& conversation = catalogue.tickets.front();
    const std::string time = conversation["responses"].back()["time"];
    // Even numbers come from the user and odd ones from support, so the last, "Message 199", is a
    // support message.
    for (int i = 0; i < 200; ++i)
        conversation["responses"].push_back(
            Json {{"from", i % 2 ? "support" : "user"}, {"time", time}, {"txt", "Message " + std::to_string(i)}});
    signIn();
    show();
    ASSERT_TRUE(waitShown("support-ticket-card-4001"));
    // The C++ object behind the QML gives the test the loading flags and row data that the
    // delegates alone do not show.
    auto* screen = qobject_cast<SupportScreen*>(find("support-screen")->property("screenState").value<QObject*>());
    ASSERT_TRUE(screen);
    const auto delegateText = [](QQuickItem* list, int row, const char* key) {
        QQuickItem* delegate = nullptr;
        // itemAtIndex() returns null for a row the list has not built; the helper then gives an
        // empty text, which the waiting conditions take as not there yet.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, row));
        QQuickItem* item = delegate ? findItem(delegate, QString::fromLatin1(key)) : nullptr;
        return item ? item->property("text").toString() : QString();
    };
    const auto refreshed = [&] { return !screen->isLoading() && !screen->isRefreshing(); };

    // The cases run in order on one stage and build on each other: the second leaves the language
    // at Chinese, the third opens the conversation, and the fourth switches back to English.
    const struct {
        const char* name;
        const char* list;
        const char* delegates;
        std::function<void()> prepare;
        // Gets the row at the top of the view, so that a case can change something the reader is
        // looking at.
        std::function<void(int first)> change;
        // The change is in.
        std::function<bool(QQuickItem* list, int first)> shown;
    } cases[] = {
        {"the tickets, one renamed", "support-ticket-list", "support-ticket-card-", [] {},
            [&](int first) {
                // The row under the first: 4001 and 4002 lead the list.
                for (Json& ticket : catalogue.tickets)
                    if (ticket["id"] == 6000 + first - 1)
                        ticket["subject"] = "Renamed question";
                // Row first + 1 holds id 6000 + first - 1: with row 100 on top, that is ticket
                // 6099 on row 101. The screen learns of the new subject only through this refresh.
                click("support-refresh-button");
            },
            [&](QQuickItem* list, int first) {
                // Waits for the delegate's text as well as for the end of the refresh, so the
                // place is compared once the change is on screen.
                return refreshed() && delegateText(list, first + 1, "support-ticket-subject") == "Renamed question";
            }},
        {"the tickets in another language", "support-ticket-list", "support-ticket-card-", [] {},
            [&](int) { stage->item()->setProperty("locale", QStringLiteral("zh")); },
            [&](QQuickItem* list, int first) {
                // Two steps have to be done: the row data has left the English label, and the
                // delegate shows the same text as the row data.
                const QString label = screen->ticketRows()[first].toMap().value("statusLabel").toString();
                return label != "CLOSED" && delegateText(list, first, "ticket-status-label") == label;
            }},
        {"the conversation, its last message edited", "support-message-list", "support-bubble-",
            [&] {
                // Its card is far above, out of view.
                screen->tapTicket(0);
                ASSERT_TRUE(waitShown("support-bubble-support"));
                // The move to the end takes 300 ms.
                testing_support::spin(500ms);
            },
            [&](int) {
                // The last message lies far below the middle, where its delegate need not exist,
                // so this case waits for the conversation data and not for a bubble.
                conversation["responses"].back()["txt"] = "Edited message";
                click("support-refresh-button");
            },
            [&](QQuickItem*, int) { return refreshed() && screen->conversation().back()["txt"] == "Edited message"; }},
        {"the conversation in another language", "support-message-list", "support-bubble-", [] {},
            [&](int) { stage->item()->setProperty("locale", QStringLiteral("en")); },
            [&](QQuickItem* list, int first) {
                // The character 0x524D tells the Chinese age from the English one; once it is
                // gone, the delegate has to show the same age as the row data.
                const QString age = screen->messageRows()[first].toMap().value("age").toString();
                return !age.contains(QChar(0x524d)) && delegateText(list, first, "support-bubble-age") == age;
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        QQuickItem* list = find(QString::fromLatin1(c.list));
        ASSERT_TRUE(list);
        testing_support::scrollToRow(list, 100);
        // Keeping the place proves little near the top, so the list must really have scrolled to
        // about row 100.
        ASSERT_GT(testing_support::firstRowInView(list), 90);
        // The key is a prefix, since each delegate's own key goes on with a ticket id or a sender.
        // The callback returns only when the change is shown, or when the wait has run out and
        // failed the test.
        testing_support::expectKeepsPlace(list, QString::fromLatin1(c.delegates), [&](int first) {
            c.change(first);
            EXPECT_TRUE(testing_support::waitUntil([&] { return c.shown(list, first); }));
        });
    }
}

// Only with QUORVAL_GALLERY_DIR: the states to look at in both themes, wide
// and narrow, in a Latin, a CJK and an Arabic language.
TEST_F(SupportViewTest, GalleryInBothThemesAndThreeScripts)
{
    if (!testing_support::galleryWanted())
        GTEST_SKIP() << "set QUORVAL_GALLERY_DIR to write the gallery";
    // Three languages, two sizes and two themes make twelve rounds with six pictures each.
    for (const testing_support::GalleryVariant& v : testing_support::galleryVariants(
             {"en", "zh", "ar"}, {{"wide", QSize(1100, 760)}, {"narrow", QSize(400, 760)}})) {
        const QString& name = v.name;
        SCOPED_TRACE(name.toStdString());
        const QString& locale = v.locale;
        quorval::ThemeState::instance().show(v.dark ? quorval::darkTheme() : quorval::lightTheme());
        // A new catalogue for each round, so nothing that the round before changed, such as a
        // ticket that was read, shows up in the next pictures.
        catalogue = fakes::FakeCatalogue();
        quorval::TapThrottle::instance().resetForTesting();

        signIn(fakes::FakeCatalogue::kAdminEmail);
        show(v.size, locale);
        ASSERT_TRUE(waitShown("support-ticket-card-4101"));
        look("list-" + name);

        signIn();
        // An answer that never comes holds the loading state for as long as the picture takes.
        backend.scriptOnce("GET", kTickets, fakes::FakeAnswer::hang());
        show(v.size, locale);
        ASSERT_TRUE(waitShown("support-loading"));
        look("loading-" + name);
        // Only after the picture, because the loading state rests on the request still hanging.
        drainRequests();

        backend.script("GET", kTickets, fakes::FakeAnswer::success(Json {{"tickets", Json::array()}}));
        show(v.size, locale);
        ASSERT_TRUE(waitShown("support-empty-state"));
        look("empty-" + name);

        backend.script("GET", kTickets, fakes::FakeAnswer::envelope(500, "Database unavailable"));
        show(v.size, locale);
        ASSERT_TRUE(waitShown("support-load-error"));
        look("error-" + name);
        // Without this the error answer would stay in force, and the form and the conversation
        // below would have no tickets to start from.
        backend.clearScripts();

        show(v.size, locale);
        ASSERT_TRUE(waitShown("support-ticket-card-4001"));
        click("support-tab-new-ticket");
        ASSERT_TRUE(waitShown("support-subject-field"));
        type("support-subject-field",
            QStringLiteral("Slow speeds in the evening, every day this week, Tokyo and "
                           "Osaka both, since the update"));
        // The sentence has 29 characters with its space, so 33 copies make 957. That is under the
        // 960 allowed here and close to the field's limit of 1000.
        type("support-message-field", QString(QStringLiteral("Connections drop after 8 pm. ")).repeated(33).left(960));
        look("form-" + name);

        click("support-tab-my-tickets");
        ASSERT_TRUE(waitShown("support-ticket-card-4001"));
        // The tabs slide for 300 ms.
        testing_support::spin(400ms);
        click("support-ticket-card-4001");
        ASSERT_TRUE(waitShown("support-bubble-support"));
        // The count below has to start at zero, or the reply sent in an earlier round would count
        // as this one's.
        backend.clearRequests();
        backend.scriptOnce("PUT", kTicket, fakes::FakeAnswer::hang());
        type("support-reply-field", QStringLiteral("Still slow tonight, from 9 pm on."));
        click("support-send-button");
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requestCount("PUT", kTicket) == 1; }));
        look("detail-sending-" + name);
        drainRequests();
        // The same order as in TearDown(): the screen goes before the api it uses, and the next
        // round signs in afresh.
        stage.reset();
        api.reset();
    }
}
