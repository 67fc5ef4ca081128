// The sign-in, account and device texts the product fixes word for word:
// every English text, the dashes of the user-name rules, the languages that
// say registration date, the session-expired dialog's texts and the
// messages with arguments these screens fill in. Compared with format
// characters removed and every space as U+0020, as the other fixed texts
// are.

#include "core/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/language_messages.h"
#include "l10n_data.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace quorval;
using namespace testing_l10n;

namespace {

// The area's English texts; "Passwords do not match" and "Please enter a
// valid email" belong to two messages each.
const char* const kAccountEnglish[] = {
    // Sign-in, sign-up and verification.
    R"(8–20 characters, letters and digits only)",
    R"(Already have an account?)",
    R"(An account registered with a username has no email address, so its password cannot be reset. Enter the email address you registered with.)",
    R"(and)",
    R"(Authentication required for full access)",
    R"(Confirm Password)",
    R"(Create Account)",
    R"(Create Account Now)",
    R"(Don't have an account?)",
    R"(Email)",
    R"(Email may take a few minutes to arrive. Please also check your spam folder.)",
    R"(Email or username)",
    R"(Enter a valid email address, or a username of 8–20 letters and digits)",
    R"(Enter verification code)",
    R"(Enter your email address and we'll send you a link to reset your password)",
    R"(Enter your password)",
    R"(For security reasons, sessions expire after a period of inactivity.)",
    R"(Forgot Password?)",
    R"(Get Started Free)",
    R"(How do you want to sign up?)",
    R"(I accept the)",
    R"(I confirm that I am at least 13 years old)",
    R"(If you ever forget your password, you can reset it with a verification code sent to this email address.)",
    R"(Invalid verification code)",
    R"(Logged out successfully)",
    R"(Login Again)",
    R"(Login failed)",
    R"(New Password)",
    R"(Not authenticated)",
    R"(Password)",
    R"(Password must be at least 8 characters)",
    R"(Password reset successfully)",
    R"(Passwords do not match)",
    R"(Passwords do not match)",
    R"(Please accept the Terms of Use and Privacy Policy)",
    R"(Please confirm that you are at least 13 years old to continue)",
    R"(Please enter a username)",
    R"(Please enter a valid email)",
    R"(Please enter a valid email)",
    R"(Please enter your email)",
    R"(Please enter your email or username)",
    R"(Please login to continue)",
    R"(Referral Code (Optional))",
    R"(Registration failed)",
    R"(Registration successful!)",
    R"(Resend code)",
    R"(Reset Password)",
    R"(Send Verification Code)",
    R"(Session Expired)",
    R"(Sign In)",
    R"(This username is already taken. Please choose another.)",
    R"(Use 8–20 characters: letters (A–Z, a–z) and digits (0–9) only)",
    R"(Username)",
    R"(Verification)",
    R"(Verification code sent)",
    R"(Verify)",
    R"(Verify Email)",
    R"(We keep no readable copy of your username or password. If you forget either, the password cannot be reset and this account — including any membership you have paid for — cannot be recovered.)",
    R"(We've sent a 6-digit code to)",
    R"(Welcome back!)",
    R"(Your session has expired. Please log in again to continue.)",
    // Profile and account.
    R"(Account deleted successfully)",
    R"(Account deletion failed)",
    R"(Account Information)",
    R"(Are you sure you want to logout?)",
    R"(Delete Account)",
    R"(Delete My Account)",
    R"(Enter your password to confirm)",
    R"(Failed to submit rating. Please try again.)",
    R"(Guest)",
    R"(Logout)",
    R"(Privacy and Support)",
    R"(Rate the speed)",
    R"(Registered)",
    R"(Thanks for your rating!)",
    R"(This account was registered with a username and has no email address, so no verification code will be sent. Entering your password deletes the account immediately.)",
    R"(This action cannot be undone. All your data, including membership status, wallet balance, order history, and devices will be permanently deleted.)",
    R"(This action will permanently delete your account and all associated data.)",
    R"(UID)",
    R"(UID copied to clipboard)",
    R"(User Info)",
    R"(Warning)",
    R"(You're using a temporary guest account)",
    R"(Your data is stored on this device only. If you uninstall the app, clear app data, or switch devices, all your information including membership, wallet balance, and order history will be permanently lost.)",
    // Devices.
    R"(Activity History)",
    R"(Current)",
    R"(Desktop)",
    R"(Device Details)",
    R"(Device Information)",
    R"(Device removed successfully)",
    R"(Devices)",
    R"(Mobile)",
    R"(No devices connected to your account)",
    R"(No devices found)",
    R"(Remove Device)",
    R"(Serial Number)",
    R"(Total Devices)",
    R"(Updated)",
    // The sign-in and registration screens' own.
    R"(Sign in to continue)",
    R"(Enter your email address and a new password. We'll email you a 6-digit code to confirm the change.)",
    R"(Enter the 6-digit code sent to your email)",
    R"(Password reset failed)",
    R"(Please enter the complete 6-digit code)",
    R"(Verification code resent)",
    R"(No answer came from the server, so it is not known whether this went through. Please check before trying again.)",
    // The profile tab's, the account page's and the devices screen's own.
    R"(Sign in to an existing account)",
    R"(Preferences)",
    R"(General)",
    R"(Wallet)",
    R"(Platform)",
    R"(Active)",
    R"(Inactive)",
};

// Single languages whose translation the product fixes word for word.
const std::vector<FixedTranslation> kVerbatim = {
    {"fil", "UID", R"(User ID)"},
};

// Selects the group of messages the shared checks below look at. English wordings are looked up
// within this area, so a text that moves to another area has to move to that area's test as well.
const char* const kArea = "account";

// Gives the message object of one language, through which the tests call messages as methods and
// fill in arguments. The caller owns the result. A call such as
// messagesFor("bn")->passwordTooShort(8) drops the object at the end of the expression, which is
// fine here because the rows keep the returned QString and not the object.
std::unique_ptr<AppLocalizations> messagesFor(const char* code)
{
    return AppLocalizations::forLocale(localeFromCode(QString::fromLatin1(code)));
}

// Reads a text straight from the localization data by language code and message id, without going
// through AppLocalizations. The looked-up value is dereferenced at once, so the id has to be one
// that the language has; the loops below use it for every language in the data. The result has
// passed through comparable, so expected strings are written with plain spaces.
QString dataText(const std::string& code, const char* id)
{
    return comparable(QString::fromStdString(l10nData().value(code, id)->get<std::string>()));
}

// The two dashes are named by code point because they, and the hyphen, are hard to tell apart in
// an editor, and the tests below depend on exactly which one a text uses.
constexpr QChar kEnDash(0x2013);
constexpr QChar kEmDash(0x2014);

} // namespace

// Checks the table against the area's messages in the data. A text used by two messages is listed
// twice on purpose, so dropping the second "Passwords do not match" as a duplicate would change
// what is compared.
TEST(VerbatimAccount, EveryEnglishTextIsAPlainMessageOfTheArea)
{
    expectAreaEnglishTexts(kArea, kAccountEnglish);
    // One addend for each commented section of the table, in order: sign-in, profile, devices, the
    // sign-in screens' own and the profile screens' own, 112 in all. Adding or removing a text
    // means changing the addend of its section too, which makes an accidental edit of the list
    // visible.
    EXPECT_EQ(std::size(kAccountEnglish), 61u + 23u + 14u + 7u + 7u);
}

// Rows are keyed by the English wording and not by a message id. The one row here says that where
// English shows "UID", Filipino shows "User ID"; rewording the English text means changing the key
// with it.
TEST(VerbatimAccount, FixedTranslationsAreReproduced)
{
    expectFixedTranslations(kArea, kVerbatim);
}

// English writes its ranges with en dashes; the character rule of the
// other languages writes hyphens.
TEST(VerbatimAccount, UsernameRulesKeepTheirDashes)
{
    // The four dashes are those of 8–20, A–Z, a–z and 0–9. The count is exact, so a single range
    // typed with another character brings it to 3 and fails.
    EXPECT_EQ(dataText("en", "usernameCharacterRule").count(kEnDash), 4);
    EXPECT_FALSE(dataText("en", "usernameCharacterRule").contains(QLatin1Char('-')));
    // The escape takes exactly four hex digits, so this literal is 8, the en dash U+2013 and then
    // the digits 20, not one longer code point.
    EXPECT_TRUE(dataText("en", "enterValidEmailOrUsername").contains(QStringLiteral("8\u201320")));
    for (const std::string& code : l10nData().languages) {
        // English follows the opposite rule, checked above, and would fail both expectations in
        // this loop.
        if (code == "en")
            continue;
        const QString rule = dataText(code, "usernameCharacterRule");
        EXPECT_FALSE(rule.contains(kEnDash)) << code << ": " << rule.toStdString();
        // The ranges are required in Latin letters and ASCII digits in every language, including
        // those written in another script, since they state which characters a user name may hold.
        for (const char* range : {"A-Z", "a-z", "0-9"})
            EXPECT_TRUE(rule.contains(QLatin1String(range))) << code << ": " << range;
    }
}

// The warning of a user-name account sets off its aside with em dashes in
// every language.
TEST(VerbatimAccount, UsernameAccountWarningKeepsItsEmDashes)
{
    EXPECT_EQ(dataText("en", "usernameAccountWarning").count(kEmDash), 2);
    // Other languages need at least two rather than exactly two. Chinese, for example,
    // conventionally writes one dash as two U+2014 in a row, so an aside set off on both sides
    // counts 4.
    for (const std::string& code : l10nData().languages)
        EXPECT_GE(dataText(code, "usernameAccountWarning").count(kEmDash), 2) << code;
}

// "Registered" is a date label in these languages, a plain participle in
// the others; every language names the user ID in words, not "UID".
TEST(VerbatimAccount, RegisteredAndUserIdLabels)
{
    // Maps a language to a fragment that its label must contain, not to the whole label. The match
    // is case-sensitive: the German fragment is lower case because it is expected inside a
    // compound such as "Registrierungsdatum", and a label reading just "Datum" would not match.
    const std::map<std::string, QString> dateWord
        = {{"de", QStringLiteral("datum")}, {"fil", QStringLiteral("Petsa")}, {"fr", QStringLiteral("Date")},
            {"ja", QStringLiteral("日")}, {"ko", QStringLiteral("일")}, {"km", QStringLiteral("កាលបរិច្ឆេទ")},
            {"my", QStringLiteral("ရက်စွဲ")}, {"ta", QStringLiteral("தேதி")}, {"te", QStringLiteral("తేదీ")},
            {"ur", QStringLiteral("تاریخ")}, {"vi", QStringLiteral("Ngày")}, {"zh", QStringLiteral("時間")}};
    for (const std::string& code : l10nData().languages) {
        SCOPED_TRACE(code);
        const QString registered = dataText(code, "registered");
        // Codes are looked up exactly, so zh_SG does not fall under the zh entry. A language
        // without an entry gets no check of this label here and goes on to the user ID check.
        if (const auto word = dateWord.find(code); word != dateWord.end()) {
            EXPECT_TRUE(registered.contains(word->second)) << registered.toStdString();
        }
        if (code != "en") {
            EXPECT_NE(dataText(code, "uid"), QStringLiteral("UID"));
        }
    }
    // Simplified Chinese is pinned to the participle in full, while zh must contain a word for
    // time. Copying one Chinese text over the other therefore fails in either direction.
    EXPECT_EQ(dataText("zh_SG", "registered"), QStringLiteral("已注册"));
}

// The session-expired dialog's five texts: title, explanation, note, the
// sign-in-again button and the sign-out button shown beside it.
TEST(VerbatimAccount, SessionExpiredDialogTexts)
{
    const auto en = messagesFor("en");
    EXPECT_EQ(en->sessionExpired(), QStringLiteral("Session Expired"));
    // These expectations call the message methods instead of reading the data, so they cover the
    // text as the dialog would receive it from AppLocalizations.
    EXPECT_EQ(
        en->sessionExpiredMessage(), QStringLiteral("Your session has expired. Please log in again to continue."));
    EXPECT_EQ(en->sessionsExpireAfterInactivity(),
        QStringLiteral("For security reasons, sessions expire after a period of inactivity."));
    EXPECT_EQ(en->loginAgain(), QStringLiteral("Login Again"));
    EXPECT_EQ(en->logout(), QStringLiteral("Logout"));
    for (const LanguageVariant& variant : languageMessages) {
        // The code is a C string, so it is wrapped in std::string to compare characters and not
        // pointers. English has to be left out, as each of its texts equals itself and would fail
        // the inequality below.
        if (std::string(variant.code) == "en")
            continue;
        const auto m = variant.create();
        // Pairs each translation with its English text. Only the first pair names its type: that
        // fixes the element type of the list, and the bare braces after it convert to the same
        // type. The pairs hold their own strings, so they last for the whole loop.
        for (const auto& [text, english] : {std::pair {m->sessionExpired(), en->sessionExpired()},
                 {m->sessionExpiredMessage(), en->sessionExpiredMessage()},
                 {m->sessionsExpireAfterInactivity(), en->sessionsExpireAfterInactivity()},
                 {m->loginAgain(), en->loginAgain()}, {m->logout(), en->logout()}}) {
            // The empty case needs its own check because an empty text differs from the English
            // one and would pass the next line.
            EXPECT_FALSE(text.isEmpty()) << variant.code;
            // Catches a language that still shows the English text, without fixing the wording of
            // the translation.
            EXPECT_NE(text, english) << variant.code;
        }
    }
}

// The messages with arguments of these screens, and the consent line that
// joins three messages and two links.
TEST(VerbatimAccount, FilledMessagesOfTheArea)
{
    const auto en = messagesFor("en");
    // A row keeps the finished message by value next to its UTF-8 expectation. The code only
    // labels a failure; it does not choose the language, so it has to agree with the object the
    // text was built from.
    struct Row {
        const char* code;
        QString text;
        const char* expected;
    };
    // The rows cover the places where languages differ. The password length is a number and
    // Bengali writes 8 as ৮, while the countdown arrives as ready text and keeps its digits.
    // Japanese and Turkish put the seconds first, and the unit is s, d or 秒. One extra day still
    // reads "1 days", as this English message has a single form. The last row joins its parts with
    // plain spaces in the order the English sentence needs.
    const Row rows[] = {
        {"en", en->passwordTooShort(8), "Password must be at least 8 characters"},
        {"en", en->passwordMinLength(), "Password must be at least 8 characters"},
        {"bn", messagesFor("bn")->passwordTooShort(8), "পাসওয়ার্ড কমপক্ষে ৮ অক্ষরের হতে হবে"},
        {"en", en->resendCodeIn(QStringLiteral("45")), "Resend code in 45s"},
        {"de", messagesFor("de")->resendCodeIn(QStringLiteral("45")), "Code erneut senden in 45 s"},
        {"id", messagesFor("id")->resendCodeIn(QStringLiteral("9")), "Kirim ulang kode dalam 9d"},
        {"ja", messagesFor("ja")->resendCodeIn(QStringLiteral("9")), "9秒後に再送"},
        {"tr", messagesFor("tr")->resendCodeIn(QStringLiteral("9")), "9s içinde tekrar gönder"},
        {"en", en->startJourneyWith(QStringLiteral("Quorval")), "Start your journey with Quorval"},
        {"ko", messagesFor("ko")->startJourneyWith(QStringLiteral("쿼르발")), "쿼르발과(와) 함께 여정을 시작하세요"},
        {"zh_SG", messagesFor("zh_SG")->startJourneyWith(QStringLiteral("夸沃瓦尔")), "开启您的夸沃瓦尔之旅"},
        {"en", en->sentSixDigitCodeTo() + QLatin1Char(' ') + en->verificationAddress(QStringLiteral("ana@example.org")),
            "We've sent a 6-digit code to ana@example.org"},
        {"en", en->getExtraDaysFree(1), "Get extra 1 days free"},
        {"en",
            en->iAcceptThe() + QLatin1Char(' ') + en->termsOfUse() + QLatin1Char(' ') + en->andWord() + QLatin1Char(' ')
                + en->privacyPolicy(),
            "I accept the Terms of Use and Privacy Policy"},
    };
    // Both sides go through comparable, so a row may write an ordinary space where the message has
    // a no-break one, as between a number and its unit. The expectation is decoded as UTF-8
    // because many rows are not ASCII.
    for (const Row& row : rows)
        EXPECT_EQ(comparable(row.text), comparable(QString::fromUtf8(row.expected))) << row.code;
}
