// A new user's way through the account screens against the fake backend:
// register by e-mail with the mailed code, sign in with the user-name
// account, reset a password by code and sign in with the new one; a
// member's way through the profile tab, the devices screen and the rating
// dialog; and both kinds of account deleted from the account page.

#include "screen_test_support.h"

#include "account/account_screen.h"
#include "account/devices_screen.h"
#include "account/login_screen.h"
#include "account/profile_screen.h"
#include "account/rating_dialog.h"
#include "account/register_screen.h"

#include <QSignalSpy>

namespace {

using namespace screen_testing;
using quorval::AccountScreen;
using quorval::DevicesScreen;
using quorval::LoginScreen;
using quorval::ProfileScreen;
using quorval::RatingDialog;
using quorval::RegisterScreen;
using quorval::SignupMode;
using quorval::VerificationCodeState;

// Adds a record of the mailed codes and short ways to sign in and out to the shared screen
// fixture, which supplies the api, the clock and the messages shown.
class AccountFlowTest : public ScreenFixture {
protected:
    std::vector<std::string> mailed;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        // Each entry is the address, a space and the code. The tests rely on that form when they
        // cut the code off the end.
        catalogue.onCodeMailed
            = [this](const std::string& to, const std::string& code) { mailed.push_back(to + " " + code); };
    }
    void signOut()
    {
        // A coroutine lambda's captures live in the lambda object, not in the coroutine's frame.
        // Calling it inside the argument keeps that object alive until awaitVoid returns.
        awaitVoid([this]() -> QCoro::Task<> { co_await api->logout(true); }());
    }
    // True only when the welcome was shown and the api holds a session, so a message without a
    // session counts as a failure, and so does the reverse.
    bool signIn(const QString& identifier, const QString& password)
    {
        // Otherwise a welcome from an earlier sign-in could be taken for this one's.
        shown.clear();
        LoginScreen screen(dependencies());
        screen.setIdentifier(identifier);
        screen.setPassword(password);
        awaitVoid(screen.submitLogin(), std::chrono::seconds(20));
        return lastShown() == en->welcomeBack() && api->isLoggedIn();
    }
    // Enters the whole code into the first box at once, as a paste would, instead of digit by
    // digit.
    static void type(VerificationCodeState& code, const std::string& digits)
    {
        code.boxInput(0, QString::fromStdString(digits), 6);
    }
};

TEST_F(AccountFlowTest, RegisterSignInAndResetAsANewUserWould)
{
    const QString address = QStringLiteral("newcomer@quorval.test");
    {
        RegisterScreen screen(dependencies());
        VerificationCodeState code;
        screen.setCodeInput(&code);
        screen.selectMode(SignupMode::email);
        screen.setEmail(address);
        screen.setPassword(QStringLiteral("first secret"));
        screen.setConfirmPassword(QStringLiteral("first secret"));
        screen.setAgeConfirmed(true);
        screen.setTermsAccepted(true);
        awaitVoid(screen.sendCode(), std::chrono::seconds(20));
        ASSERT_TRUE(screen.codeSent());
        // Asserted, because back() on an empty vector is undefined.
        ASSERT_EQ(mailed.size(), 1u);
        EXPECT_EQ(mailed.back(), "newcomer@quorval.test 246810");
        type(code, mailed.back().substr(mailed.back().size() - 6));
        awaitVoid(screen.submitCode(), std::chrono::seconds(20));
        EXPECT_EQ(lastShown(), en->registrationSuccessful());
        // The success text is checked before the clock moves and the navigation after it, without
        // waiting in real time.
        clock->advance(std::chrono::milliseconds(500));
        EXPECT_EQ(navigations.last(), QStringLiteral("go /dashboard"));
        EXPECT_TRUE(api->isLoggedIn());
        // Registering must leave a full member's session, not a guest's.
        EXPECT_FALSE(api->isGuest());
    }
    signOut();
    // An account the fake already knows, reached by user name instead of an e-mail address.
    EXPECT_TRUE(signIn(
        QString::fromLatin1(FakeCatalogue::kUsernameAccount), QString::fromLatin1(FakeCatalogue::kUsernamePassword)));
    signOut();
    {
        LoginScreen screen(dependencies());
        VerificationCodeState code;
        screen.openReset();
        screen.setResetEmail(address);
        // The new password is filled in before the code is requested; only the code itself is
        // entered after the mail.
        screen.setNewPassword(QStringLiteral("second secret"));
        screen.setConfirmPassword(QStringLiteral("second secret"));
        awaitVoid(screen.sendResetCode(), std::chrono::seconds(20));
        ASSERT_EQ(screen.resetStep(), 1);
        // The registration's mail is still in the list, so the reset's is the second.
        ASSERT_EQ(mailed.size(), 2u);
        screen.setCodeInput(&code);
        // Typed from the fake's constant this time, so the text of the second mail is not itself
        // checked.
        type(code, FakeCatalogue::kVerificationCode);
        awaitVoid(screen.confirmReset(), std::chrono::seconds(20));
        EXPECT_EQ(lastShown(), en->passwordResetSuccessfully());
    }
    // Clears any session the reset may have left, so that the attempts below start signed out.
    signOut();
    // The old password is tried first, while there is no session; success with the new one alone
    // would not show that the old one had stopped working.
    EXPECT_FALSE(signIn(address, QStringLiteral("first secret")));
    EXPECT_TRUE(signIn(address, QStringLiteral("second secret")));
}

TEST_F(AccountFlowTest, AMemberRemovesADeviceRatesAndSignsOut)
{
    ASSERT_TRUE(
        signIn(QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword)));
    // Kept through the whole test: its device count and visitor are read again after the removal
    // and the logout, so it has to follow changes made elsewhere.
    ProfileScreen profile(dependencies());
    EXPECT_EQ(profile.visitor(), QStringLiteral("member"));
    profile.openShortcut(QStringLiteral("/device"));
    EXPECT_EQ(navigations.last(), QStringLiteral("push /device"));
    {
        DevicesScreen devices(dependencies());
        awaitVoid(devices.runRefresh(), std::chrono::seconds(20));
        // A copy, so its size still gives the count from before the removal.
        const QVariantList before = devices.devices()->rows();
        QString other;
        // Picks a device other than the current one; with several, the last in the list wins.
        for (const QVariant& entry : before)
            if (!entry.toMap().value(QStringLiteral("is_current")).toBool())
                other = entry.toMap().value(QStringLiteral("serial")).toString();
        // Without a second device the removal below would have no target.
        ASSERT_FALSE(other.isEmpty());
        awaitVoid(devices.runRemove(other), std::chrono::seconds(20));
        EXPECT_EQ(lastShown(), en->deviceRemovedSuccessfully());
        EXPECT_EQ(devices.devices()->count(), before.size() - 1);
    }
    // The profile was not told of the removal; its text must match the list the api holds now.
    EXPECT_EQ(profile.devicesValue(), QString::number(api->devices().size()));
    {
        RatingDialog rating(dependencies());
        // Must be listening before the submit, or the request to close would be missed.
        QSignalSpy closed(&rating, &RatingDialog::closeRequested);
        awaitVoid(rating.runLoad(), std::chrono::seconds(20));
        awaitVoid(rating.runSubmit(4), std::chrono::seconds(20));
        EXPECT_EQ(closed.size(), 1);
        EXPECT_EQ(lastShown(), en->thanksForRating());
    }
    {
        // A new dialog has no memory of the first, so the 4 stars must come from what its own load
        // finds.
        RatingDialog again(dependencies());
        awaitVoid(again.runLoad(), std::chrono::seconds(20));
        EXPECT_EQ(again.stars(), 4);
    }
    // Logging out takes two steps here, the tap and then the confirmation, and only the second is
    // awaited.
    profile.tapLogout();
    awaitVoid(profile.runConfirmLogout(), std::chrono::seconds(20));
    clock->advance(std::chrono::milliseconds(100));
    EXPECT_EQ(lastShown(), en->loggedOutSuccessfully());
    EXPECT_EQ(profile.visitor(), QStringLiteral("signedOut"));
}

TEST_F(AccountFlowTest, BothKindsOfAccountAreDeletedFromTheAccountPage)
{
    // A user-name account, made and deleted with its password alone.
    {
        RegisterScreen screen(dependencies());
        screen.setUsername(QStringLiteral("leaver2026"));
        screen.setPassword(QStringLiteral("leaver-pass-1"));
        screen.setConfirmPassword(QStringLiteral("leaver-pass-1"));
        screen.setAgeConfirmed(true);
        screen.setTermsAccepted(true);
        // No code input is attached and no mail is awaited: a user-name account is registered in
        // one call.
        awaitVoid(screen.registerWithUsername(), std::chrono::seconds(20));
        ASSERT_EQ(lastShown(), en->registrationSuccessful());
    }
    {
        AccountScreen page(dependencies());
        // Works on the session the registration left behind, without a sign-in in between.
        ASSERT_TRUE(page.usernameAccount());
        EXPECT_EQ(page.identifier(), QStringLiteral("leaver2026"));
        page.onDeletePressed();
        page.setPassword(QStringLiteral("leaver-pass-1"));
        awaitVoid(page.continueDeletion(), std::chrono::seconds(20));
        EXPECT_EQ(lastShown(), en->accountDeletedSuccessfully());
        // The password alone completes this deletion, so the page must not move on to a code.
        EXPECT_FALSE(page.codeStepVisible());
    }
    EXPECT_FALSE(api->isLoggedIn());
    // Shows that the account itself is gone, not just the session.
    EXPECT_FALSE(signIn(QStringLiteral("leaver2026"), QStringLiteral("leaver-pass-1")));

    // An e-mail account, deleted with the code the fake mails.
    ASSERT_TRUE(
        signIn(QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword)));
    {
        AccountScreen page(dependencies());
        VerificationCodeState code;
        page.setCodeInput(&code);
        page.onDeletePressed();
        page.setPassword(QString::fromLatin1(FakeCatalogue::kDemoPassword));
        // Drops whatever was mailed earlier, so the count of 1 below belongs to this deletion
        // alone.
        mailed.clear();
        awaitVoid(page.continueDeletion(), std::chrono::seconds(20));
        // For an e-mail account the password only gets as far as the code step; confirmDeletion
        // finishes the job.
        ASSERT_TRUE(page.codeStepVisible());
        ASSERT_EQ(mailed.size(), 1u);
        type(code, mailed.back().substr(mailed.back().size() - 6));
        awaitVoid(page.confirmDeletion(), std::chrono::seconds(20));
        EXPECT_EQ(lastShown(), en->accountDeletedSuccessfully());
    }
    EXPECT_FALSE(api->isLoggedIn());
    EXPECT_FALSE(
        signIn(QString::fromLatin1(FakeCatalogue::kDemoEmail), QString::fromLatin1(FakeCatalogue::kDemoPassword)));
}

} // namespace
