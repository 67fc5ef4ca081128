// The profile tab, the rating dialog, the account page with its deletion
// view and the devices screen as views, by element key, over the real
// providers and the fake catalogue. With QUORVAL_GALLERY_DIR set it writes
// the states a screenshot of the running app cannot reach (the dialog while
// it loads and submits, the deletion steps, the devices' empty and error
// states), in both themes, wide and narrow, in three scripts.

#include "account_view_fixture.h"

#include "account/account_display.h"
#include "account/account_screen.h"
#include "account/devices_screen.h"
#include "account/profile_screen.h"
#include "account/rating_dialog.h"
#include "account/register_screen.h"
#include "core/services/tap_throttle.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "shell/app_main.h"
#include "support/list_view_checks.h"
#include "support/quick_support.h"
#include "ui/pages/support_ticket_seam.h"
#include "ui/views/text_masks.h"

#include <QQuickWindow>
#include <QTest>

namespace {

using namespace account_view_testing;

// Adds nothing to the fixture beyond a suite name. GoogleTest builds a new object for each test,
// so sessions, scripted answers and recorded navigations held in members start afresh. The tap
// throttle is reached through TapThrottle::instance() instead, which is why tests that press the
// same control again within one run reset it by hand.
class ProfileViewTest : public AccountViewFixture { };

// --- The profile tab -------------------------------------------------------------

TEST_F(ProfileViewTest, EachKindOfVisitorSeesItsCardsAndRows)
{
    // The calls below fill these flags by position, so a flag added in the middle would shift the
    // meaning of each brace list. For example {false, true, true, false, false, false} stands for
    // the sign-in card and the quick access, and nothing else.
    struct Expected {
        bool unavailable, signInCard, quickAccess, memberCard, rateSpeed, logout;
    };
    // Reads the six elements at once, without waiting, so the caller must have let the view
    // settle. EXPECT rather than ASSERT lets one run report each wrong element of a visitor, and
    // the trace names the visitor.
    const auto expect = [this](const char* visitor, Expected e) {
        SCOPED_TRACE(visitor);
        EXPECT_EQ(shownNow("profile-unavailable"), e.unavailable);
        EXPECT_EQ(shownNow("profile-sign-in-card"), e.signInCard);
        EXPECT_EQ(shownNow("profile-quick-access"), e.quickAccess);
        EXPECT_EQ(shownNow("profile-membership-card"), e.memberCard);
        EXPECT_EQ(shownNow("profile-rate-speed-entry"), e.rateSpeed);
        EXPECT_EQ(shownNow("profile-logout-entry"), e.logout);
    };
    // The flag is set before show(), and the tab is shown again after it changes, so each of the
    // two cases gets a view made with its own setting.
    withProvider = false;
    show("profile");
    expect("no provider", {true, false, false, false, false, false});
    withProvider = true;
    show("profile");
    expect("signed out", {false, true, true, false, false, false});

    ASSERT_TRUE(signInAsGuest());
    // From here on the session changes under a view that is already on the stage. The short spin
    // lets its bindings catch up before expect() reads them.
    testing_support::spin(50ms);
    expect("guest", {false, false, false, true, true, true});
    EXPECT_EQ(textOf("profile-member-name"), en->guest());
    // The guest's line says what the account is, under no e-mail label.
    EXPECT_EQ(textOf("profile-member-identifier"), en->usingTemporaryGuestAccount());
    // Ends the guest's session first, so that what the member sees comes from the member's own
    // sign-in.
    signOutLocally();

    ASSERT_TRUE(loginDemo());
    testing_support::spin(50ms);
    expect("member", {false, false, false, true, true, true});
    EXPECT_EQ(textOf("profile-member-name"), api->displayName());
    EXPECT_TRUE(textOf("profile-member-identifier").contains(QString::fromLatin1(FakeCatalogue::kDemoEmail)));
    // The expected text goes through maskIdentifier itself: the test proves that the masked form
    // is on screen, not what the mask looks like.
    EXPECT_TRUE(textOf("profile-user-id").contains(quorval::maskIdentifier(api->userId())));
    EXPECT_EQ(textOf("profile-membership-badge-text"), QStringLiteral("MEMBER"));
    // The wallet tile never tells what the wallet holds.
    QQuickItem* wallet = find("profile-wallet-entry");
    ASSERT_TRUE(wallet);
    EXPECT_EQ(wallet->property("value").toString(), QStringLiteral("$*** AUD"));
}

TEST_F(ProfileViewTest, BreakpointsStandTheViewsSideBySideOrStackThem)
{
    show("profile", {900, 900});
    QQuickItem* grid = find("profile-quick-access-grid");
    ASSERT_TRUE(grid);
    // The pair 600 and 599 holds the breakpoint from both sides: four columns at 600, two columns
    // one pixel below. A comparison changed from "at least" to "more than" would fail the first
    // half.
    widenUntil("profile-quick-access", 600);
    EXPECT_EQ(grid->property("columns").toInt(), 4);
    widenUntil("profile-quick-access", 599);
    EXPECT_EQ(grid->property("columns").toInt(), 2);

    QQuickItem* panes = find("profile-body-panes");
    ASSERT_TRUE(panes);
    // The same two-sided check for the body's panes, whose limit of 720 is separate from the
    // grid's 600.
    widenUntil("profile-body-panes", 720);
    EXPECT_TRUE(panes->property("sideBySide").toBool());
    widenUntil("profile-body-panes", 719);
    EXPECT_FALSE(panes->property("sideBySide").toBool());

    // The member block is looked up only after a sign-in, since a signed-out visitor gets the
    // sign-in card in place of the membership card.
    ASSERT_TRUE(loginDemo());
    testing_support::spin(50ms);
    QQuickItem* block = find("profile-member-block");
    ASSERT_TRUE(block);
    widenUntil("profile-member-block", 760);
    EXPECT_TRUE(block->property("sideBySide").toBool());
    QQuickItem* tiles = find("profile-member-tiles");
    ASSERT_TRUE(tiles);
    // The position shows that the layout really follows the flag: side by side, the tiles start at
    // their parent's top edge (y is 0), and once stacked they are pushed below it (y above 0).
    EXPECT_EQ(tiles->y(), 0);
    widenUntil("profile-member-block", 759);
    EXPECT_FALSE(block->property("sideBySide").toBool());
    EXPECT_GT(tiles->y(), 0);
}

TEST_F(ProfileViewTest, TheGuideRunsWithTheRouteFlagAndStopsAtTheSignInTap)
{
    // The last argument starts the view with the guide on, the same switch that showLoginGuide
    // flips further down.
    show("profile", {1165, 900}, "en", true);
    EXPECT_TRUE(profileState()->guideRunning());
    EXPECT_TRUE(shownNow("profile-login-guide-ring"));
    EXPECT_TRUE(shownNow("profile-guide-glow"));

    // The property changes on the live item, without a new show(), so the state has to follow
    // later changes of the flag and not just its first value.
    stage->item()->setProperty("showLoginGuide", false);
    testing_support::spin(30ms);
    EXPECT_FALSE(profileState()->guideRunning());
    EXPECT_FALSE(shownNow("profile-login-guide-ring"));
    EXPECT_FALSE(shownNow("profile-guide-glow"));

    stage->item()->setProperty("showLoginGuide", true);
    testing_support::spin(30ms);
    EXPECT_TRUE(profileState()->guideRunning());
    // showLoginGuide is still true when the card is tapped. The guide must stop all the same, so
    // guideRunning() cannot be a plain copy of the flag.
    click("profile-sign-in-card");
    EXPECT_FALSE(profileState()->guideRunning());
    EXPECT_EQ(navigations.back(), QStringLiteral("push /login"));
}

// A guest's account lives on this device only: one who has a real account
// finds the way to it on the member card, a member does not.
TEST_F(ProfileViewTest, AGuestFindsTheSignInOnTheMemberCard)
{
    show("profile");
    ASSERT_TRUE(signInAsGuest());
    testing_support::spin(50ms);
    ASSERT_TRUE(shownNow("profile-guest-sign-in"));
    EXPECT_EQ(textOf("profile-guest-sign-in-label"), en->signInToExistingAccount());
    click("profile-guest-sign-in");
    // Comparing the whole list, not its last entry, also proves that one tap pushes the route
    // once.
    EXPECT_EQ(navigations, QStringList {QStringLiteral("push /login")});

    // Emptied so that the keyboard's push is again the only entry: Return on the focused control
    // must do exactly what the tap did.
    navigations.clear();
    find("profile-guest-sign-in")->forceActiveFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(navigations, QStringList {QStringLiteral("push /login")});

    signOutLocally();
    ASSERT_TRUE(loginDemo());
    testing_support::spin(50ms);
    EXPECT_FALSE(shownNow("profile-guest-sign-in"));
}

// A guest made a minute ago never had a membership: the card shows no
// badge rather than "EXPIRED".
TEST_F(ProfileViewTest, ABrandNewGuestShowsNoMembershipBadge)
{
    show("profile");
    ASSERT_TRUE(signInAsGuest());
    ASSERT_TRUE(waitShown("profile-membership-card"));
    // An absent badge cannot be waited for. The card is up, the spin gives a badge time to appear,
    // and the check that no membership refresh is running rules out that it is merely still on its
    // way.
    testing_support::spin(100ms);
    EXPECT_FALSE(api->isRefreshingMembership());
    EXPECT_FALSE(shownNow("profile-membership-badge"));
}

// The unlock's count forgets after 2 s without a tap; a sign-out clears
// the stored unlock but not the count.
TEST_F(ProfileViewTest, FiveQuickTapsOfTheAboutTileUnlockTheServiceLog)
{
    show("profile");
    // Counts the unlock message among all messages recorded so far, so the later checks compare
    // running totals (1, then 2) and other messages in between do not disturb them.
    const auto unlockMessages = [this] {
        return std::count_if(
            shown.begin(), shown.end(), [this](const Shown& s) { return s.text == en->developerModeActivated(); });
    };
    // Four taps stay one short of the unlock. They also leave the tile folded, while the nine taps
    // made by the time the body is checked leave it open.
    for (int i = 0; i < 4; ++i)
        click("profile-about-entry");
    EXPECT_TRUE(profileState()->aboutExpanded() == false);
    // Waits 200 ms beyond the 2 s limit. The next tap must then count as 1; had the first four
    // been kept, it would have been the fifth and unlocked the log.
    testing_support::spin(2200ms);
    click("profile-about-entry");
    EXPECT_EQ(settings->serviceLogTapCount(), 1);
    // These four follow the single tap above without a pause, so the count reaches 1 + 4 = 5 and
    // the log unlocks.
    for (int i = 0; i < 4; ++i)
        click("profile-about-entry");
    EXPECT_TRUE(settings->showServiceLogs());
    EXPECT_EQ(unlockMessages(), 1);
    EXPECT_TRUE(shownNow("profile-about-body"));
    // A sixth quick tap, with the log already unlocked, repeats the message, which brings the
    // total to 2.
    click("profile-about-entry");
    EXPECT_EQ(unlockMessages(), 2);

    ASSERT_TRUE(loginDemo());
    signOutLocally();
    EXPECT_FALSE(settings->showServiceLogs());
    // One tap is enough here because the count outlived the sign-out. The total of messages stays
    // at 2, so this second unlock comes without one.
    click("profile-about-entry");
    EXPECT_TRUE(settings->showServiceLogs());
    EXPECT_EQ(unlockMessages(), 2);
}

// The logout question is a line and two buttons: the sheet is as tall as
// they are, not 70 % of the window; the guest's longer warning shows whole.
TEST_F(ProfileViewTest, TheLogoutSheetIsAsTallAsItsQuestion)
{
    // Ties a way of signing in to the key of the text its logout sheet shows; the loop below uses
    // `who` for the sign-in as well as for the trace.
    struct Case {
        const char* who;
        const char* text;
    };
    const Case cases[] = {{"member", "profile-logout-confirmation"}, {"guest", "profile-logout-guest-warning"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // Escape at the end of a pass closes the sheet without logging out, so the next pass has
        // to end the previous user's session itself.
        signOutLocally();
        // Each pass presses the logout row again soon after the last one; without the reset the
        // throttle could swallow that press.
        quorval::TapThrottle::instance().resetForTesting();
        // The QByteArray makes this a comparison of the characters. Two plain char pointers would
        // be compared by address.
        ASSERT_TRUE(QByteArray(c.who) == "guest" ? signInAsGuest() : loginDemo());
        show("profile", {1165, 720});
        click("profile-logout-entry");
        ASSERT_TRUE(waitInView(c.text));
        ASSERT_TRUE(waitInView("profile-logout-confirm"));
        QQuickItem* panel = find("app-dialog");
        ASSERT_TRUE(panel);
        // For a window 720 high the limit is 360, whereas a sheet of 70 % would stand 504 high and
        // fail. The limit is half the window rather than an exact height, so a change of font or
        // padding does not break the test.
        EXPECT_LT(panel->height(), 0.5 * stage->window().height());
        // Nothing of the question is cut: it ends above the footer.
        const QRectF text = testing_support::sceneBox(find(c.text));
        const QRectF footer = testing_support::sceneBox(find("app-dialog-footer"));
        // Both boxes are in scene coordinates, so they can be compared although the items have
        // different parents. The one pixel of slack allows for fractional edges.
        EXPECT_LE(text.bottom(), footer.top() + 1);
        key(Qt::Key_Escape);
        EXPECT_TRUE(waitGone(c.text));
    }
}

TEST_F(ProfileViewTest, AGuestLogsOutOnThisDeviceAndAMemberThroughTheBackend)
{
    ASSERT_TRUE(signInAsGuest());
    show("profile");
    // Drops the requests of the sign-in and of the tab's opening, so that the check for
    // revocations at the end of this half looks at the logout alone.
    backend.clearRequests();
    click("profile-logout-entry");
    ASSERT_TRUE(waitShown("profile-logout-guest-warning"));
    EXPECT_EQ(textOf("profile-logout-guest-warning"), en->guestDataWarning());
    click("profile-logout-confirm");
    ASSERT_TRUE(testing_support::waitUntil([this] { return !api->isLoggedIn(); }, 20s));
    EXPECT_TRUE(waitGone("profile-logout-guest-warning"));
    // The sign-out's clearing ends after the session does: its message
    // follows the clearing's end, whenever that comes on a busy machine.
    ASSERT_TRUE(testing_support::waitUntil(
        [this] {
            // Each poll moves the test's clock on by 100 ms, so a delay measured on that clock
            // runs out however slowly the machine gets there.
            clock->advance(100ms);
            return !navigations.empty();
        },
        20s));
    EXPECT_EQ(lastShown(), en->loggedOutSuccessfully());
    EXPECT_EQ(navigations.back(), QStringLiteral("go /profile"));
    // A guest's logout must not revoke a device at the backend; the member's logout at the end of
    // this test revokes exactly one.
    EXPECT_EQ(deviceRevocations(), 0);

    // The logout row was pressed a moment ago for the guest, and the press below must not count as
    // a repeat of it.
    quorval::TapThrottle::instance().resetForTesting();
    ASSERT_TRUE(loginDemo());
    testing_support::spin(50ms);
    click("profile-logout-entry");
    ASSERT_TRUE(waitShown("profile-logout-confirmation"));
    // Cancel keeps the member signed in.
    click("profile-logout-cancel");
    EXPECT_TRUE(waitGone("profile-logout-confirmation"));
    EXPECT_TRUE(api->isLoggedIn());
    // Needed once more: the cancelled question used up a press of the same row, and the throttle
    // does not know that nothing came of it.
    quorval::TapThrottle::instance().resetForTesting();
    backend.clearRequests();
    click("profile-logout-entry");
    ASSERT_TRUE(waitShown("profile-logout-confirm"));
    click("profile-logout-confirm");
    ASSERT_TRUE(testing_support::waitUntil([this] { return !api->isLoggedIn(); }, 20s));
    // The session may end before all requests have come in. Settling first gives a surplus
    // revocation time to arrive, so the 1 below means one and no more.
    settle();
    EXPECT_EQ(deviceRevocations(), 1);
}

TEST_F(ProfileViewTest, TheSupportRowWarnsWhenSignedOutAndShowsTheUnreadDot)
{
    show("profile");
    click("profile-support-entry");
    EXPECT_EQ(lastKind(), AccountMessageKind::warning);
    EXPECT_EQ(lastShown(), en->pleaseLoginToContinue());
    // The warning comes with a move to the profile tab whose showLoginGuide flag starts the guide
    // there, so a signed-out visitor is led to the sign-in card.
    EXPECT_EQ(navigations.back(), QStringLiteral("go /profile?showLoginGuide=true"));
    EXPECT_FALSE(shownNow("profile-support-dot"));

    // The stub lives on this test's stack while the profile state outlasts the test body. That is
    // why the state is given a null pointer at the end, before the stub goes out of scope.
    StubTickets tickets;
    tickets.unread = true;
    profileState()->setSupportTickets(&tickets);
    testing_support::spin(30ms);
    // Nobody is signed in yet at this point: the dot follows the tickets' unread flag and not the
    // session.
    EXPECT_TRUE(shownNow("profile-support-dot"));
    ASSERT_TRUE(loginDemo());
    click("profile-support-entry");
    EXPECT_EQ(navigations.back(), QStringLiteral("push /support"));
    profileState()->setSupportTickets(nullptr);
}

TEST_F(ProfileViewTest, TheThemeSwitchAndTheLanguageSheetGoThroughTheSettings)
{
    show("profile");
    // Remembers the mode found at the start, so that the test holds whichever theme the settings
    // begin with.
    const bool dark = settings->isDarkMode();
    click("profile-theme-toggle");
    EXPECT_NE(settings->isDarkMode(), dark);
    // The toggle flips the mode, while a tap on a label sets that label's mode. Tapping the label
    // of the starting mode therefore has to bring it back.
    click(dark ? "profile-theme-dark" : "profile-theme-light");
    EXPECT_EQ(settings->isDarkMode(), dark);

    click("profile-language-card");
    ASSERT_TRUE(waitShown("profile-language-sheet"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitGone("profile-language-sheet"));

    click("profile-language-card");
    // The row is about to be clicked, so the test waits until it is in view. The row for Japanese
    // further down is only waited for as shown, because focus and Return need no pointer position.
    ASSERT_TRUE(waitInView("profile-language-option-de"));
    click("profile-language-option-de");
    EXPECT_TRUE(waitGone("profile-language-sheet"));
    EXPECT_EQ(settings->languageCode(), QStringLiteral("de"));
    // The card gives the language in its own spelling, "Deutsch" and not "German", as it does for
    // Japanese below.
    EXPECT_EQ(textOf("profile-language-name"), QStringLiteral("Deutsch"));

    // A row further down the list is reached by the keyboard.
    click("profile-language-card");
    ASSERT_TRUE(waitShown("profile-language-option-ja"));
    find("profile-language-option-ja")->forceActiveFocus();
    key(Qt::Key_Return);
    EXPECT_TRUE(waitGone("profile-language-sheet"));
    EXPECT_EQ(settings->languageCode(), QStringLiteral("ja"));
    EXPECT_EQ(textOf("profile-language-name"), QString::fromUtf8("日本語"));
}

// The two consent rows line up: boxes in one column, labels starting at one
// edge in one size, in both directions; a tap on the age label ticks its box.
TEST_F(ProfileViewTest, TheConsentBoxesAndTheirLabelsLineUp)
{
    // Arabic runs from right to left, so the second pass measures the mirrored form.
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        show("register", {1165, 1200}, locale);
        ASSERT_TRUE(waitShown("register-age"));
        const QRectF ageBox = testing_support::sceneBox(find("register-age"));
        const QRectF termsBox = testing_support::sceneBox(find("register-terms"));
        const QRectF ageLabel = testing_support::sceneBox(find("register-age-label"));
        const QRectF termsLabel = testing_support::sceneBox(find("register-terms-label"));
        EXPECT_DOUBLE_EQ(ageBox.left(), termsBox.left());
        EXPECT_DOUBLE_EQ(ageBox.width(), termsBox.width());
        // Both edges of the labels are compared, since the edge where the text starts is the left
        // one in English and the right one in Arabic.
        EXPECT_DOUBLE_EQ(ageLabel.left(), termsLabel.left());
        EXPECT_DOUBLE_EQ(ageLabel.right(), termsLabel.right());
        // Compares the pixel size alone, so the two texts may differ in weight or underline
        // without failing the test.
        EXPECT_EQ(find("register-age-label")->property("font").value<QFont>().pixelSize(),
            find("register-terms-entry")->property("font").value<QFont>().pixelSize());
    }
    // The form's entrance (500 ms) ends first.
    testing_support::spin(600ms);
    // The view on the stage is the Arabic one from the last pass. Comparing with the state read
    // just before the tap keeps the check free of the box's starting value.
    const bool before = find("register-age")->property("checked").toBool();
    click("register-age-label");
    EXPECT_NE(find("register-age")->property("checked").toBool(), before);
}

// A consent counts only when the user gave it: both boxes start unticked,
// the gate asks for each, and the ticks the user makes are what is sent.
TEST_F(ProfileViewTest, TheRegistrationsConsentBoxesStartUntickedAndTheGateAsksForEach)
{
    show("register", {1165, 1200});
    ASSERT_TRUE(waitShown("register-age"));
    EXPECT_FALSE(find("register-age")->property("checked").toBool());
    EXPECT_FALSE(find("register-terms")->property("checked").toBool());

    // All three text fields are filled in before the first submit, so that a refusal can come only
    // from the consent gate and not from an empty field or passwords that differ.
    find("register-username")->forceActiveFocus();
    typeText("newuser01");
    find("register-password")->forceActiveFocus();
    typeText("password1");
    find("register-confirm-password")->forceActiveFocus();
    typeText("password1");
    // Enter in the last field, each time past the button's throttle.
    const auto submit = [this] {
        quorval::TapThrottle::instance().resetForTesting();
        find("register-confirm-password")->forceActiveFocus();
        key(Qt::Key_Return);
    };
    // With both boxes unticked it is the age that is asked for. The terms get their message only
    // once the age is ticked, so this also fixes the order of the two questions.
    submit();
    EXPECT_TRUE(testing_support::waitUntil([&] { return lastShown() == en->pleaseConfirmAtLeast13(); }));

    find("register-age")->forceActiveFocus();
    key(Qt::Key_Space);
    EXPECT_TRUE(find("register-age")->property("checked").toBool());
    submit();
    EXPECT_TRUE(testing_support::waitUntil([&] { return lastShown() == en->pleaseAcceptTerms(); }));
    // Read after two refused submits: neither may have reached the backend.
    EXPECT_EQ(requests("POST", "/v1/auth/register"), 0);

    find("register-terms")->forceActiveFocus();
    key(Qt::Key_Space);
    EXPECT_TRUE(find("register-terms")->property("checked").toBool());
    submit();
    // The count is exact: of the three submits only the one with both ticks is sent, and it is
    // sent once.
    EXPECT_TRUE(testing_support::waitUntil([&] { return requests("POST", "/v1/auth/register") == 1; }, 20s));
}

// The knob stands toward the current mode's label in either writing
// direction.
TEST_F(ProfileViewTest, TheThemeKnobSitsBesideTheCurrentModesLabelInBothDirections)
{
    for (const char* locale : {"en", "ar"}) {
        show("profile", {1165, 900}, locale);
        // Two rounds cover both modes, because each ends with a tap that flips the theme. After
        // the second the mode is back where it began, so the next language starts from the same
        // one.
        for (int round = 0; round < 2; ++round) {
            const bool dark = settings->isDarkMode();
            // Gives the knob time to finish its move after the last flip; measured on the way it
            // could still be on the old side.
            testing_support::spin(300ms);
            const qreal toggle = testing_support::sceneBox(find("profile-theme-toggle")).center().x();
            const qreal knob = testing_support::sceneBox(anyItem("profile-theme-knob")).center().x();
            const qreal label
                = testing_support::sceneBox(find(dark ? "profile-theme-dark" : "profile-theme-light")).center().x();
            // Compares sides, not distances. With the toggle's centre at 500, a knob at 490 and a
            // label at 430 both lie to the left and agree; mirrored, both lie to the right and
            // agree again. Just one of them changing sides fails.
            EXPECT_EQ(knob < toggle, label < toggle) << locale << (dark ? " dark" : " light");
            click("profile-theme-toggle");
            ASSERT_NE(settings->isDarkMode(), dark);
        }
    }
}

// "System Default" is ticked while the app follows the system, and the
// language chosen once one is.
TEST_F(ProfileViewTest, TheLanguageSheetTicksSystemDefaultWhileItIsInUse)
{
    show("profile");
    // A precondition: an empty locale is the state in which the app follows the system, and the
    // test means nothing if a language is already stored.
    ASSERT_FALSE(settings->locale().has_value());
    // Collects the code of each selected row instead of looking up one row, so comparing with a
    // list of one also proves that no second row is ticked.
    const auto ticked = [this] {
        QStringList codes;
        for (const QVariant& row : profileState()->languageOptions()) {
            const QVariantMap map = row.toMap();
            if (map.value(QStringLiteral("selected")).toBool())
                codes << map.value(QStringLiteral("code")).toString();
        }
        return codes;
    };
    EXPECT_EQ(ticked(), QStringList {QStringLiteral("system")});
    click("profile-language-card");
    ASSERT_TRUE(waitShown("profile-language-option-system"));
    QQuickItem* systemRow = find("profile-language-option-system");
    // The search starts at the system row, so a check mark in some other row cannot satisfy it.
    EXPECT_TRUE(testing_support::findItem(systemRow, QStringLiteral("profile-language-check"))->isVisible());

    ASSERT_TRUE(waitInView("profile-language-option-de"));
    click("profile-language-option-de");
    EXPECT_TRUE(waitGone("profile-language-sheet"));
    EXPECT_EQ(ticked(), QStringList {QStringLiteral("de")});
}

TEST_F(ProfileViewTest, TheCopiedUserIdIsTheUnmaskedOne)
{
    ASSERT_TRUE(loginDemo());
    show("profile");
    click("profile-user-id-line");
    // ASSERT, because front() on an empty list in the next line would be undefined behaviour.
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.front(), api->userId());
    // The other half of the rule: the full id goes to the clipboard, yet the line on screen must
    // not contain it.
    EXPECT_FALSE(textOf("profile-user-id").contains(api->userId()));
    EXPECT_EQ(lastShown(), en->uidCopiedToClipboard());
}

// The account's reloads one after another, the configuration, then the
// support tickets; signed out only the check and the configuration.
TEST_F(ProfileViewTest, TheRefreshButtonReloadsInItsOrder)
{
    ASSERT_TRUE(loginDemo());
    show("profile");
    StubTickets tickets;
    // -1 means that the tickets' turn has not come yet; 0 would be a valid count of requests. The
    // callback notes how many requests the backend had received when the tickets were refreshed.
    int requestsBeforeTickets = -1;
    tickets.refreshed = [&] { requestsBeforeTickets = static_cast<int>(backend.requests().size()); };
    profileState()->setSupportTickets(&tickets);
    // Lets the requests of the sign-in and of the tab's opening finish and then drops them, so
    // that what is recorded afterwards belongs to the button.
    settle();
    backend.clearRequests();
    click("profile-refresh-button");
    ASSERT_TRUE(testing_support::waitUntil([&] { return requestsBeforeTickets >= 0; }, 20s));
    QStringList paths;
    for (const fakes::FakeRequest& request : backend.requests())
        paths << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    // Equal numbers mean that no request has come in since the tickets' refresh began, so the
    // tickets really were last.
    EXPECT_EQ(requestsBeforeTickets, paths.size());
    // The check, the membership, the devices, the referral code and its
    // figures, then the configuration: each after the one before.
    int last = -1;
    for (const char* step : {"POST /v1/user", "GET /v1/member", "POST /v1/device", "GET /v1/affiliate",
             "POST /v1/affiliate", "POST /v1/member"}) {
        // On a string list indexOf matches whole entries, so "GET /v1/member" and "POST
        // /v1/member" stay apart. Searching from last + 1 demands the order but allows other
        // requests in between.
        const int at = static_cast<int>(paths.indexOf(QString::fromLatin1(step), last + 1));
        EXPECT_GT(at, last) << step << " in " << paths.join(", ").toStdString();
        // A missing step gives -1, and max() then keeps the old place. If the step after index 2
        // is missing, the next is still sought from index 3, so one gap does not blur the rest.
        last = std::max(last, at);
    }
    profileState()->setSupportTickets(nullptr);
}

TEST_F(ProfileViewTest, TheRefreshButtonNamesItselfInTheLanguageOnHover)
{
    ASSERT_TRUE(loginDemo());
    for (const char* locale : {"en", "zh", "ar"}) {
        SCOPED_TRACE(locale);
        show("profile", {1165, 900}, locale);
        QQuickItem* button = find("profile-refresh-button");
        ASSERT_TRUE(button);
        QQuickItem* tooltip = anyItem("profile-refresh-tooltip");
        ASSERT_TRUE(tooltip);
        EXPECT_FALSE(tooltip->property("shown").toBool());
        // mouseMove() takes window coordinates, and the button's own centre has to be mapped to
        // them.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        // From elsewhere onto the button: a move to where the pointer
        // already is would be no move.
        QTest::mouseMove(&stage->window(), QPoint(1, 1));
        settle();
        QTest::mouseMove(&stage->window(), centre.toPoint());
        EXPECT_TRUE(testing_support::waitUntil([&] { return tooltip->property("shown").toBool(); }));
        // The expected text comes from the language of this pass; `en` would hold for the first
        // pass alone.
        const auto messages = quorval::AppLocalizations::forLocale(quorval::AppLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(tooltip->property("text").toString(), messages->refresh());
        // The style's tooltip loaded and carries the text.
        ASSERT_TRUE(testing_support::waitUntil([&] { return tooltip->property("status").toInt() == 1; }));
        // The inner object must carry the text as well: the outer property checked above could be
        // right while the tooltip that is actually drawn had never received it.
        QObject* target = tooltip->property("item").value<QObject*>();
        ASSERT_TRUE(target);
        EXPECT_EQ(target->property("text").toString(), messages->refresh());
        // Parks the pointer in the opposite corner, on the last row of a window 900 high, so that
        // it does not rest on the button when the next language is shown.
        QTest::mouseMove(&stage->window(), QPoint(1, 899));
        settle();
    }
}

TEST_F(ProfileViewTest, TabReachesEveryRowTileAndCard)
{
    ASSERT_TRUE(loginDemo());
    show("profile", {1165, 1400});
    QQuickItem* start = find("profile-refresh-button");
    ASSERT_TRUE(start);
    start->forceActiveFocus();
    // A set, because this test asks only whether each control can be reached; the order is not its
    // subject.
    QSet<QString> reached;
    // Thirty steps are twice the fifteen keys listed below, which leaves room for other stops on
    // the way.
    for (int i = 0; i < 30; ++i) {
        key(Qt::Key_Tab);
        reached << focused();
    }
    for (const char* row : {"profile-my-account-button", "profile-user-id-line", "profile-wallet-entry",
             "profile-orders-entry", "profile-devices-entry", "profile-referral-entry", "profile-theme-toggle",
             "profile-language-card", "profile-rate-speed-entry", "profile-homepage-entry", "profile-about-entry",
             "profile-terms-entry", "profile-privacy-entry", "profile-support-entry", "profile-logout-entry"})
        EXPECT_TRUE(reached.contains(QString::fromLatin1(row))) << row;
}

// --- The rating dialog ------------------------------------------------------------

TEST_F(ProfileViewTest, TheRatingDialogLoadsSubmitsAndTakesNoTapWhileSubmitting)
{
    ASSERT_TRUE(loginDemo());
    show("profile");
    // Scripted before the tap, since opening the dialog is what sends the request. The 600 ms keep
    // it loading long enough to be observed, and the 3 is the rating that must then be filled in.
    backend.scriptOnce("GET", QStringLiteral("/v1/review"), FakeAnswer::success(Json {{"stars", 3}}).after(600ms));
    click("profile-rate-speed-entry");
    ASSERT_TRUE(waitShown("rating-dialog"));
    EXPECT_TRUE(shownNow("rating-dialog-loading"));
    EXPECT_FALSE(shownNow("rating-dialog-stars"));
    ASSERT_TRUE(waitShown("rating-dialog-stars", 20s));
    // Counts through each star's own `filled` property, from 1 to 5.
    const auto filled = [this] {
        int count = 0;
        for (int star = 1; star <= 5; ++star)
            if (find(QStringLiteral("rating-star-%1").arg(star).toLatin1().constData())->property("filled").toBool())
                ++count;
        return count;
    };
    EXPECT_EQ(filled(), 3);

    // The failure is delayed so that the submitting state can be examined, and it is scripted
    // once, so the later tap on the fifth star gets the backend's ordinary answer.
    backend.scriptOnce(
        "POST", QStringLiteral("/v1/review"), FakeAnswer::envelope(500, "Review store down").after(800ms));
    click("rating-star-4");
    // The star fills with the tap, while the answer is still 800 ms away.
    EXPECT_EQ(filled(), 4);
    EXPECT_TRUE(shownNow("rating-dialog-progress"));
    EXPECT_FALSE(find("rating-star-2")->isEnabled());
    EXPECT_FALSE(find("rating-dialog-close")->isEnabled());
    // Neither a star nor the close button nor Escape reacts meanwhile.
    click("rating-star-2");
    click("rating-dialog-close");
    EXPECT_EQ(filled(), 4);
    EXPECT_TRUE(shownNow("rating-dialog"));
    ASSERT_TRUE(testing_support::waitUntil([this] { return !shownNow("rating-dialog-progress"); }, 20s));
    // A refused rating keeps the user's choice of 4 on screen rather than falling back to the
    // loaded 3, and the stars take taps again for another try.
    EXPECT_EQ(filled(), 4);
    EXPECT_EQ(lastShown(), en->failedToSubmitRating());
    EXPECT_TRUE(find("rating-star-2")->isEnabled());
    // One request in all: the tap on the second star during the submit has sent nothing.
    EXPECT_EQ(requests("POST", "/v1/review"), 1);

    click("rating-star-5");
    ASSERT_TRUE(testing_support::waitUntil([this] { return lastShown() == en->thanksForRating(); }, 20s));
    EXPECT_TRUE(waitGone("rating-dialog"));

    click("profile-rate-speed-entry");
    ASSERT_TRUE(waitShown("rating-dialog-stars", 20s));
    // Opened again, the dialog starts from the accepted 5 and not from the 3 or the refused 4.
    EXPECT_EQ(filled(), 5);
    // Tab walks the stars and the close button, inside the dialog.
    find("rating-star-1")->forceActiveFocus();
    QSet<QString> reached;
    // Six steps from the first star make one full round: stars 2 to 5, the close button, and star
    // 1 again. The exact set below then shows that the focus did not leave the dialog.
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        reached << focused();
    }
    EXPECT_EQ(reached,
        (QSet<QString> {QStringLiteral("rating-star-1"), QStringLiteral("rating-star-2"),
            QStringLiteral("rating-star-3"), QStringLiteral("rating-star-4"), QStringLiteral("rating-star-5"),
            QStringLiteral("rating-dialog-close")}));
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitGone("rating-dialog"));
}

TEST_F(ProfileViewTest, GalleryOfTheRatingDialogWhileItLoadsAndSubmits)
{
    ASSERT_TRUE(loginDemo());
    gallery("rating-loading", "profile", [this] {
        // Scripted inside the callback, because a one-time answer serves a single request and each
        // picture opens the dialog anew. An answer that hangs keeps the loading state for as long
        // as the picture needs it.
        backend.scriptOnce("GET", QStringLiteral("/v1/review"), FakeAnswer::hang());
        // Below the fold of the narrow window: opened as its row would.
        profileState()->showRatingDialog();
        waitShown("rating-dialog-loading");
    });
    gallery("rating-ready", "profile", [this] {
        profileState()->showRatingDialog();
        waitShown("rating-dialog-stars", 20s);
    });
    gallery("rating-submitting", "profile", [this] {
        // Only the submit hangs. The load is answered as usual, since the stars have to be there
        // before one can be tapped.
        backend.scriptOnce("POST", QStringLiteral("/v1/review"), FakeAnswer::hang());
        profileState()->showRatingDialog();
        waitShown("rating-dialog-stars", 20s);
        click("rating-star-4");
    });
}

// --- The devices screen -------------------------------------------------------------

TEST_F(ProfileViewTest, DevicesCountDetailsCopyAndRemoval)
{
    ASSERT_TRUE(loginDemo());
    show("devices");
    // Two devices are the least this test can work with, the current one and one to remove. The
    // check on isLoading() makes sure the count taken next is final.
    ASSERT_TRUE(testing_support::waitUntil([this] { return api->devices().size() >= 2 && !api->isLoading(); }, 20s));
    testing_support::spin(50ms);
    const int before = static_cast<int>(api->devices().size());
    EXPECT_TRUE(textOf("devices-count")
                    .contains(QString::number(before) + QStringLiteral(" / ") + QString::number(api->deviceLimit())));

    QString currentSerial;
    QString otherSerial;
    for (const Json& device : api->devices()) {
        // A missing serial becomes an empty string here and is caught by the two ASSERTs after the
        // loop.
        const QString serial = QString::fromStdString(device.value("serial", std::string()));
        if (device.value("is_current", false))
            currentSerial = serial;
        else if (otherSerial.isEmpty())
            otherSerial = serial;
    }
    ASSERT_FALSE(currentSerial.isEmpty());
    ASSERT_FALSE(otherSerial.isEmpty());

    // The current device: its badge, and a dialog that only closes.
    const QByteArray current = ("device-card-" + currentSerial).toUtf8();
    ASSERT_TRUE(find(current.constData()));
    click(current.constData());
    ASSERT_TRUE(waitShown("device-details"));
    EXPECT_TRUE(shownNow("device-details-close"));
    EXPECT_FALSE(shownNow("device-details-remove"));
    // Masked on screen, whole on the clipboard: the copy below yields the full serial.
    EXPECT_EQ(textOf("device-serial"), quorval::maskDeviceSerial(currentSerial));
    click("device-serial-copy");
    EXPECT_EQ(copied, QStringList {currentSerial});
    // Tab goes from the copy control to the dialog's button and back.
    find("device-serial-copy")->forceActiveFocus();
    QSet<QString> reached;
    // Four steps go more than once round the two controls, so both are met wherever the round
    // begins.
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Tab);
        reached << focused();
    }
    EXPECT_TRUE(reached.contains(QStringLiteral("device-details-close")))
        << QStringList(reached.values()).join(", ").toStdString();
    EXPECT_TRUE(reached.contains(QStringLiteral("device-serial-copy")))
        << QStringList(reached.values()).join(", ").toStdString();
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitGone("device-details"));

    // Another device goes at once, without a further question.
    const QByteArray other = ("device-card-" + otherSerial).toUtf8();
    click(other.constData());
    ASSERT_TRUE(waitShown("device-details-remove"));
    click("device-details-remove");
    ASSERT_TRUE(testing_support::waitUntil([this] { return lastShown() == en->deviceRemovedSuccessfully(); }, 20s));
    // The message can come before the list has redrawn, so the card's disappearance is waited for
    // separately.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !find(other.constData()); }, 20s));
    EXPECT_EQ(static_cast<int>(api->devices().size()), before - 1);
}

// A long list keeps the reader's place: scrolled to its middle, a refresh
// that renames one device, or another language, leaves the same device at
// the top and makes at most one new card.
TEST_F(ProfileViewTest, TheDevicesListKeepsItsPlaceAcrossRefreshesAndLanguages)
{
    ASSERT_TRUE(loginDemo());
    // A reference into the fake catalogue's own record: what is changed here is what the next load
    // of the devices answers. The rename further down works the same way.
    auto& devices = catalogue.accountByEmail(FakeCatalogue::kDemoEmail)->devices;
    for (int i = 0; i < 200; ++i) {
        const std::string number = std::to_string(1000 + i);
        // The numbers run from 1000 to 1199, and an odd i makes a mobile device. Number 1101 (i =
        // 101) is therefore mobile, which the language case below relies on; 1102 is a desktop.
        devices.push_back({5000 + i, "Device " + number, "demo-serial-bulk-" + number, i % 2 ? "mobile" : "desktop",
            "192.0.2.1", QDateTime::currentDateTimeUtc().addDays(-30), QDateTime::currentDateTimeUtc()});
    }
    show("devices");
    // More than 200 and not exactly 200, since the account's own devices are in the list as well.
    ASSERT_TRUE(testing_support::waitUntil([this] { return api->devices().size() > 200 && !api->isLoading(); }, 20s));
    QQuickItem* list = nullptr;
    // The pointer is assigned inside the condition, so the wait ends with `list` already set.
    ASSERT_TRUE(testing_support::waitUntil([&] { return (list = find("devices-list")) != nullptr; }));
    auto* state = qobject_cast<DevicesScreen*>(anyItem("devices-screen")->property("screenState").value<QObject*>());
    ASSERT_TRUE(state);
    const std::unique_ptr<quorval::AppLocalizations> zh
        = quorval::AppLocalizations::forLocale(quorval::AppLocale(QStringLiteral("zh")));
    const QString renamedSerial = QStringLiteral("demo-serial-bulk-1102");

    // Each case couples a change with the text that proves it has arrived. Without that proof the
    // list could be compared while it still shows the old data, and the test would pass for
    // nothing.
    const struct {
        const char* name;
        std::function<void()> change;
        // Shown once the change is in: (card key, item key, text).
        const char* card;
        const char* item;
        QString text;
    } cases[] = {
        {"a refresh with one device renamed",
            [&] {
                // The serial was added in the loop above, so the search is certain to find it. The
                // name changes in the catalogue only; the screen learns of it through the refresh.
                std::find_if(devices.begin(), devices.end(),
                    [&](const auto& device) { return device.serial == renamedSerial.toStdString(); })
                    ->name
                    = "Renamed device";
                state->refreshDevices();
            },
            "device-card-demo-serial-bulk-1102", "device-name", QStringLiteral("Renamed device")},
        {"another language", [&] { stage->item()->setProperty("locale", QStringLiteral("zh")); },
            "device-card-demo-serial-bulk-1101", "device-platform", zh->mobile()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::scrollToRow(list, 100);
        // Guards against an empty success: a list still at its top would keep its place through a
        // reset as well.
        ASSERT_GT(testing_support::firstRowInView(list), 90);
        // The change runs as a callback, so that the helper can look at the list before it and
        // after it.
        testing_support::expectKeepsPlace(list, QStringLiteral("device-card-"), [&](int) {
            c.change();
            EXPECT_TRUE(testing_support::waitUntil([&] {
                // Looked up again on each poll: a refresh may replace the card, and for a moment
                // there may be none, which counts as not yet.
                QQuickItem* card = anyItem(c.card);
                QQuickItem* shown = card ? testing_support::findItem(card, QString::fromLatin1(c.item)) : nullptr;
                return shown && shown->property("text").toString() == c.text && !api->isLoading();
            }));
        });
    }
}

// Each card names the platform once, under the device's name; its foot
// says what a tap shows.
TEST_F(ProfileViewTest, ADeviceCardNamesItsPlatformOnce)
{
    ASSERT_TRUE(loginDemo());
    show("devices");
    ASSERT_TRUE(testing_support::waitUntil([this] { return !api->devices().empty() && !api->isLoading(); }, 20s));
    ASSERT_TRUE(waitShown("device-name", 20s));
    const Json& first = api->devices().front();
    // The local name hides the fixture's key() function for the rest of this test.
    const QByteArray key = ("device-card-" + QString::fromStdString(first.value("serial", std::string()))).toUtf8();
    QQuickItem* card = find(key.constData());
    ASSERT_TRUE(card);
    const QString platform = quorval::devicePlatformLabel(
        QString::fromStdString(first.value("system", std::string())), en->mobile(), en->desktop());
    QStringList texts;
    // Walks the card's whole item tree and takes the text of each visible text item. It is a
    // std::function because a plain lambda cannot call itself by name, and the class is matched by
    // its name since QQuickText is not part of Qt's public API.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->isVisible() && item->inherits("QQuickText"))
            texts << item->property("text").toString();
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(card);
    // count() compares whole strings, so a device name that merely contains the platform's word
    // does not add to it.
    EXPECT_EQ(texts.count(platform), 1) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(en->viewDetails())) << texts.join(" | ").toStdString();
}

TEST_F(ProfileViewTest, ARefusedRemovalShowsTheErrorStateUntilARetry)
{
    ASSERT_TRUE(loginDemo());
    show("devices");
    ASSERT_TRUE(testing_support::waitUntil([this] { return api->devices().size() >= 2 && !api->isLoading(); }, 20s));
    testing_support::spin(50ms);
    QString otherSerial;
    // Ends with the last device that is not the current one; which of them is refused makes no
    // difference.
    for (const Json& device : api->devices())
        if (!device.value("is_current", false))
            otherSerial = QString::fromStdString(device.value("serial", std::string()));
    // The answer is scripted once and for the removal alone, so the retry's load of the list
    // succeeds.
    backend.scriptOnce("DELETE", QStringLiteral("/v1/device/{serial}"), FakeAnswer::envelope(403, "Device is locked"));
    click(("device-card-" + otherSerial).toUtf8().constData());
    ASSERT_TRUE(waitShown("device-details-remove"));
    click("device-details-remove");
    ASSERT_TRUE(waitShown("list-screen-error", 20s));
    EXPECT_EQ(lastKind(), AccountMessageKind::error);
    EXPECT_EQ(textOf("list-screen-error-text"), lastShown());
    // The error state takes the list's place although the devices loaded before are still known.
    EXPECT_FALSE(shownNow("devices-list"));
    ASSERT_TRUE(waitGone("device-details"));
    click("list-screen-retry");
    ASSERT_TRUE(waitGone("list-screen-error"));
    EXPECT_TRUE(waitShown("devices-list", 20s));
}

TEST_F(ProfileViewTest, WhileTheFirstLoadRunsTheEmptyStateShowsWithTheSpinner)
{
    ASSERT_TRUE(loginDemo());
    // The empty answer keeps the screen empty after the load too, although the demo account has
    // devices. The same element can thus be checked during the load and after it.
    backend.scriptOnce("POST", QStringLiteral("/v1/device"),
        FakeAnswer::success(Json {{"devices", Json::array()}, {"device_limit", 5}}).after(800ms));
    show("devices");
    ASSERT_TRUE(waitShown("list-screen-spinner"));
    EXPECT_TRUE(shownNow("devices-empty"));
    // The spinner and the refresh button exclude each other, so the button's return serves below
    // as the sign that the load is over.
    EXPECT_FALSE(shownNow("list-screen-refresh"));
    ASSERT_TRUE(waitShown("list-screen-refresh", 20s));
    EXPECT_TRUE(shownNow("devices-empty"));
    EXPECT_TRUE(textOf("devices-count").contains(QStringLiteral("0 / 5")));
}

TEST_F(ProfileViewTest, GalleryOfTheDevicesEmptyAndInError)
{
    ASSERT_TRUE(loginDemo());
    // The narrow profile tab has its devices tile below the fold, where a
    // screenshot's tap cannot reach: the list and a device's details.
    gallery("devices", "devices", [this] { waitShown("devices-list", 20s); });
    gallery("devices-details", "devices", [this] {
        // The first card: the one a narrow window shows whole.
        waitShown("device-name", 20s);
        const QString serial = QString::fromStdString(api->devices().front().value("serial", std::string()));
        click(("device-card-" + serial).toUtf8().constData());
        waitShown("device-details");
    });
    // Every load of these two answers the same.
    backend.script("POST", QStringLiteral("/v1/device"),
        FakeAnswer::success(Json {{"devices", Json::array()}, {"device_limit", 5}}));
    // The empty state shows during the load already, so waiting for it alone would picture the
    // spinner as well. The second wait holds on until the load has ended.
    gallery("devices-empty", "devices", [this] {
        waitShown("devices-empty", 20s);
        testing_support::waitUntil([this] { return !api->isLoading(); });
    });
    // Removes the lasting empty answer before the failure is scripted for the same request.
    backend.clearScripts();
    backend.script("POST", QStringLiteral("/v1/device"), FakeAnswer::envelope(500, "Device service is down"));
    gallery("devices-error", "devices", [this] { waitShown("list-screen-error", 20s); });
    backend.clearScripts();
}

// --- The account page and its deletion view --------------------------------------

TEST_F(ProfileViewTest, AnEmailAccountsDeletionWalksBothStepsByKey)
{
    ASSERT_TRUE(loginDemo());
    show("account", {1165, 1100});
    ASSERT_TRUE(waitShown("account-details"));
    click("account-copy-user-id");
    EXPECT_EQ(copied, QStringList {api->userId()});
    click("account-delete-row");
    ASSERT_TRUE(waitInView("delete-continue-button"));
    EXPECT_FALSE(shownNow("delete-username-notice"));

    // An empty password sends nothing, by button or by Enter.
    backend.clearRequests();
    // Both ways of submitting are tried before the count is read, so the 0 below covers the button
    // and Enter together.
    click("delete-continue-button");
    find("delete-password")->forceActiveFocus();
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(requests("POST", "/v1/auth/delete"), 0);

    // The field still has the focus from above, so the typed characters land in it without another
    // tap.
    typeText(FakeCatalogue::kDemoPassword);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitInView("delete-verify-button"));
    EXPECT_TRUE(textOf("deletion-sent-to").contains(QString::fromLatin1(FakeCatalogue::kDemoEmail)));
    EXPECT_EQ(textOf("delete-resend"), en->resendCode());

    find("code-box-0")->forceActiveFocus();
    // No button is pressed after the typing: a full code is sent by itself, and a wrong one brings
    // up the error.
    typeText("999999");
    ASSERT_TRUE(waitShown("delete-code-error", 20s));
    EXPECT_EQ(textOf("delete-code-error"), en->invalidVerificationCode());
    EXPECT_EQ(lastKind(), AccountMessageKind::error);

    click("delete-resend");
    ASSERT_TRUE(testing_support::waitUntil([this] { return lastShown() == en->codeResent(); }, 20s));
    // A new code starts the countdown at 60. It runs on the test's clock, so advancing that by one
    // second gives 59 without any real wait.
    EXPECT_EQ(textOf("delete-resend"), en->resendCodeIn(QStringLiteral("60")));
    clock->advance(1s);
    EXPECT_EQ(textOf("delete-resend"), en->resendCodeIn(QStringLiteral("59")));

    // Back leaves the code step for the password step, cancel the view.
    click("deletion-back");
    ASSERT_TRUE(waitInView("delete-cancel-button"));
    click("delete-cancel-button");
    ASSERT_TRUE(waitShown("account-details"));

    click("account-delete-row");
    ASSERT_TRUE(waitInView("delete-continue-button"));
    // Leaving the view must discard the typed password, so the second entry finds an empty field.
    EXPECT_EQ(find("delete-password")->property("text").toString(), QString());
    find("delete-password")->forceActiveFocus();
    typeText(FakeCatalogue::kDemoPassword);
    // The first round submitted with Enter; this one uses the button, so both ways are proven to
    // lead to the code step.
    click("delete-continue-button");
    ASSERT_TRUE(waitInView("delete-verify-button"));
    find("code-box-0")->forceActiveFocus();
    typeText(FakeCatalogue::kVerificationCode);
    ASSERT_TRUE(testing_support::waitUntil([this] { return lastShown() == en->accountDeletedSuccessfully(); }, 20s));
    EXPECT_FALSE(api->isLoggedIn());
    // The rebuild without a user leaves for the profile tab at once; the
    // wait after the message then finds the page leaving already.
    clock->advance(500ms);
    // The list was not cleared in this test, so a size of 1 also shows that moving between the
    // steps, back and cancel changed no route.
    ASSERT_EQ(navigations.size(), 1);
    EXPECT_TRUE(navigations.front().startsWith(QStringLiteral("go /profile")));
}

// Cancel plays the way in backwards, off screen, so the next entry comes in
// from the side and faded as the first did.
TEST_F(ProfileViewTest, EveryEntryOfTheDeletionViewSlidesAndFadesIn)
{
    ASSERT_TRUE(loginDemo());
    show("account", {1165, 1100});
    // Both items exist before the view is first opened and are looked up once. The same pointers
    // then serve both entries.
    QQuickItem* motion = anyItem("deletion-motion");
    QQuickItem* step = anyItem("deletion-step");
    ASSERT_TRUE(motion && step);
    struct Frame {
        qreal opacity;
        qreal x;
    };
    QList<Frame> frames;
    // Takes the position at the very moment the opacity changes, so each frame shows how far the
    // slide and the fade had come together.
    QObject::connect(motion, &QQuickItem::opacityChanged, motion, [&] {
        frames << Frame {motion->opacity(), step->x()};
    });
    for (const int entry : {1, 2}) {
        SCOPED_TRACE(entry);
        // Emptied for each entry, so that front() is the first frame of this entry and not of an
        // earlier one or of the way out.
        frames.clear();
        click("account-delete-row");
        ASSERT_TRUE(waitInView("delete-continue-button"));
        ASSERT_TRUE(testing_support::waitUntil([&] { return motion->opacity() == 1; }));
        ASSERT_FALSE(frames.isEmpty());
        // An entry without animation would jump straight to 1 and record that as its first frame.
        EXPECT_LT(frames.front().opacity, 1);
        // The motion has ended here, so step->x() is the place of rest, and the first frame must
        // lie to the right of it.
        EXPECT_GT(frames.front().x, step->x());

        click("delete-cancel-button");
        ASSERT_TRUE(waitShown("account-details"));
        // The way out has to finish before the next pass, or the second entry would begin from a
        // half-faded state.
        EXPECT_TRUE(testing_support::waitUntil([&] { return motion->opacity() == 0; }));
    }
}

TEST_F(ProfileViewTest, TheDeletionPasswordsEyeShowsAndHidesIt)
{
    ASSERT_TRUE(loginDemo());
    show("account", {1165, 1100});
    click("account-delete-row");
    ASSERT_TRUE(waitInView("delete-continue-button"));
    QQuickItem* field = find("delete-password");
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    typeText("Secret-1");
    // displayText is what the field draws, with the mask applied, whereas text holds the real
    // value. The last check reads text to show that hiding changes the display alone.
    const auto shownText = [field] { return field->property("displayText").toString().toStdString(); };
    EXPECT_NE(shownText(), "Secret-1");
    click("delete-password-eye");
    EXPECT_EQ(shownText(), "Secret-1");
    click("delete-password-eye");
    EXPECT_NE(shownText(), "Secret-1");
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Secret-1"));
}

TEST_F(ProfileViewTest, AUserNameAccountGoesWithItsPasswordAndAGuestsRowSignsOut)
{
    ASSERT_TRUE(login(
        QString::fromLatin1(FakeCatalogue::kUsernameAccount), QString::fromLatin1(FakeCatalogue::kUsernamePassword)));
    show("account", {1165, 1100});
    click("account-delete-row");
    ASSERT_TRUE(waitShown("delete-username-notice"));
    find("delete-password")->forceActiveFocus();
    typeText(FakeCatalogue::kUsernamePassword);
    key(Qt::Key_Return);
    ASSERT_TRUE(testing_support::waitUntil([this] { return lastShown() == en->accountDeletedSuccessfully(); }, 20s));
    // An account known by a user name is deleted with the password alone; no code step stands
    // between Enter and the success message.
    EXPECT_FALSE(shownNow("deletion-code-step"));
    EXPECT_FALSE(api->isLoggedIn());

    ASSERT_TRUE(signInAsGuest());
    // The deletion above has navigated as well, and the count at the end is meant for the guest's
    // sign-out alone.
    navigations.clear();
    show("account", {1165, 1100});
    click("account-delete-row");
    ASSERT_TRUE(testing_support::waitUntil([this] { return !api->isLoggedIn(); }, 20s));
    EXPECT_FALSE(shownNow("account-deletion"));
    // The page's own sign-out, or its rebuild without a user, whichever
    // comes first, leaves for the profile tab, once.
    ASSERT_TRUE(testing_support::waitUntil([this] { return !navigations.isEmpty(); }));
    // Gives a second navigation time to show up; without the pause the check for exactly one could
    // pass too early.
    testing_support::spin(100ms);
    ASSERT_EQ(navigations.size(), 1);
    EXPECT_TRUE(navigations.front().startsWith(QStringLiteral("go /profile")));
}

TEST_F(ProfileViewTest, TabReachesTheAccountPagesCopyButtonsAndTheDeleteRow)
{
    ASSERT_TRUE(loginDemo());
    // The expected order contains the referral's copy button, so the code is loaded before the
    // page is shown. The lambda holds `this` for its coroutine and, as a temporary, lives until
    // the end of the whole statement, hence until awaitVoid() has returned.
    awaitVoid([this]() -> QCoro::Task<> { co_await api->loadReferralCode(); }(), 20s);
    show("account", {1165, 1100});
    find("account-back")->forceActiveFocus();
    QStringList order;
    // Four steps from the back button lead through the other three stops and to it again. A list
    // is compared and not a set, since here the order counts.
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Tab);
        order << focused();
    }
    EXPECT_EQ(order,
        (QStringList {QStringLiteral("account-copy-user-id"), QStringLiteral("account-copy-referral"),
            QStringLiteral("account-delete-row"), QStringLiteral("account-back")}));
}

TEST_F(ProfileViewTest, GalleryOfBothDeletionSteps)
{
    ASSERT_TRUE(loginDemo());
    // The page is taller than the narrow window: its delete row is reached
    // through the page's own state.
    const auto page = [this] {
        // A function rather than a stored pointer: the screen is looked up at each call, so a page
        // shown anew for the next picture is found.
        return qobject_cast<AccountScreen*>(anyItem("account-screen")->property("screenState").value<QObject*>());
    };
    gallery("delete-password", "account", [&] { page()->onDeletePressed(); });
    gallery("delete-code", "account", [&] {
        page()->onDeletePressed();
        page()->setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
        // The pictures follow each other quickly and each one taps the button again, which the
        // throttle could otherwise drop.
        quorval::TapThrottle::instance().resetForTesting();
        page()->tapContinue();
        // The code step comes only after the password has been answered for, so the picture has to
        // wait for it.
        waitShown("deletion-code-step", 20s);
    });
}

} // namespace
