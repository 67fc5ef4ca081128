// A new user's way through the two screens against the fake backend:
// register by e-mail with the mailed code, sign in with the user-name
// account, reset a password by code and sign in with the new one.

#include "screen_test_support.h"

#include "account/login_screen.h"
#include "account/register_screen.h"

namespace {

using namespace screen_testing;
using quorval::LoginScreen;
using quorval::RegisterScreen;
using quorval::SignupMode;
using quorval::VerificationCodeState;

class AccountFlowTest : public ScreenFixture {
protected:
    std::vector<std::string> mailed;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        catalogue.onCodeMailed
            = [this](const std::string& to, const std::string& code) { mailed.push_back(to + " " + code); };
    }
    void signOut()
    {
        awaitVoid([this]() -> QCoro::Task<> { co_await api->logout(true); }());
    }
    bool signIn(const QString& identifier, const QString& password)
    {
        shown.clear();
        LoginScreen screen(dependencies());
        screen.setIdentifier(identifier);
        screen.setPassword(password);
        awaitVoid(screen.submitLogin(), std::chrono::seconds(20));
        return lastShown() == en->welcomeBack() && api->isLoggedIn();
    }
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
        awaitVoid(screen.sendCode(), std::chrono::seconds(20));
        ASSERT_TRUE(screen.codeSent());
        ASSERT_EQ(mailed.size(), 1u);
        EXPECT_EQ(mailed.back(), "newcomer@quorval.test 246810");
        type(code, mailed.back().substr(mailed.back().size() - 6));
        awaitVoid(screen.submitCode(), std::chrono::seconds(20));
        EXPECT_EQ(lastShown(), en->registrationSuccessful());
        clock->advance(std::chrono::milliseconds(500));
        EXPECT_EQ(navigations.last(), QStringLiteral("go /dashboard"));
        EXPECT_TRUE(api->isLoggedIn());
        EXPECT_FALSE(api->isGuest());
    }
    signOut();
    EXPECT_TRUE(signIn(
        QString::fromLatin1(FakeCatalogue::kUsernameAccount), QString::fromLatin1(FakeCatalogue::kUsernamePassword)));
    signOut();
    {
        LoginScreen screen(dependencies());
        VerificationCodeState code;
        screen.openReset();
        screen.setResetEmail(address);
        screen.setNewPassword(QStringLiteral("second secret"));
        screen.setConfirmPassword(QStringLiteral("second secret"));
        awaitVoid(screen.sendResetCode(), std::chrono::seconds(20));
        ASSERT_EQ(screen.resetStep(), 1);
        ASSERT_EQ(mailed.size(), 2u);
        screen.setCodeInput(&code);
        type(code, FakeCatalogue::kVerificationCode);
        awaitVoid(screen.confirmReset(), std::chrono::seconds(20));
        EXPECT_EQ(lastShown(), en->passwordResetSuccessfully());
    }
    signOut();
    EXPECT_FALSE(signIn(address, QStringLiteral("first secret")));
    EXPECT_TRUE(signIn(address, QStringLiteral("second secret")));
}

} // namespace
