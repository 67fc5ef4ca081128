// The session dialog on its own: which buttons it offers, the result each
// way out closes it with, and which of the caller's actions then runs.

#include "messenger_stage.h"

#include "ui/messenger/session_expired_dialog.h"
#include "ui/messenger/vmx_messenger.h"

using namespace messenger_testing;
using namespace quorval;
using std::chrono::milliseconds;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

// Runs the session dialog on a shown window, one fresh stage and one set of zero counts for each
// test. A test starts the dialog's task with show(), waits for the dialog's items by object name,
// ends the dialog by click, key, route or loss of its content, and then runs the task to its
// result. The callbacks do nothing but count themselves, so one comparison of the counts tells
// which action ran and that the others did not.
struct Calls {
    int signIn = 0;
    int signOut = 0;
    int dismiss = 0;
    bool operator==(const Calls&) const = default;
};

// GoogleTest uses this when a comparison of two Calls fails, so the message names the counts
// instead of showing raw bytes.
std::ostream& operator<<(std::ostream& out, const Calls& calls)
{
    return out << "{signIn " << calls.signIn << ", signOut " << calls.signOut << ", dismiss " << calls.dismiss << "}";
}

class SessionDialogTest : public ::testing::Test {
protected:
    MessengerStage stage;
    Calls calls;

    QCoro::Task<bool> show(bool hasSavedConfig)
    {
        // The callbacks go in as sign-out, sign-in, dismiss, while Calls lists sign-in first: {1,
        // 0, 0} means the second one ran.
        return showSessionDialog(
            nullptr, hasSavedConfig, [this] { ++calls.signOut; }, [this] { ++calls.signIn; },
            [this] { ++calls.dismiss; });
    }
};

} // namespace

TEST_F(SessionDialogTest, TheSignOutButtonIsOfferedOnlyWithASavedConfiguration)
{
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved configuration" : "none saved");
        auto task = show(saved);
        ASSERT_TRUE(stage.waitFor(QStringLiteral("session-expired-sign-in")));
        EXPECT_TRUE(stage.find(QStringLiteral("session-expired-skip"))->isVisible());
        EXPECT_EQ(stage.find(QStringLiteral("session-expired-secondary"))->isVisible(), saved);
        stage.host()->topRoute()->close();
        // Tests that the task finished at all, not the bool it gave, which is of no interest here.
        ASSERT_TRUE(runTask(std::move(task)));
        // The next round looks its items up by the same names, so the old dialog must be gone or
        // its buttons would be found instead.
        ASSERT_TRUE(waitUntil([&] { return !stage.find(QStringLiteral("session-expired-dialog")); }));
    }
}

TEST_F(SessionDialogTest, EachWayOutClosesWithItsResultThenRunsItsAction)
{
    struct Case {
        const char* name;
        std::function<void()> choose;
        bool result;
        Calls calls;
    };
    // Signing out gives false just as a dismissal does, so only the counts tell them apart: {0, 1,
    // 0} against {0, 0, 1}.
    const Case cases[] = {
        {"sign in", [&] { stage.click(stage.find(QStringLiteral("session-expired-sign-in"))); }, true, {1, 0, 0}},
        {"sign out", [&] { stage.click(stage.find(QStringLiteral("session-expired-secondary"))); }, false, {0, 1, 0}},
        {"skip", [&] { stage.click(stage.find(QStringLiteral("session-expired-skip"))); }, false, {0, 0, 1}},
        {"Escape", [&] { stage.press(Qt::Key_Escape); }, false, {0, 0, 1}},
        {"the barrier",
            [&] {
                stage.clickAt({12, 12});
            },
            false, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = {};
        auto task = show(true);
        // Being visible is not enough here: a click aims at the button's centre, which may still
        // move while the sheet comes in.
        ASSERT_TRUE(stage.waitUntilShown(QStringLiteral("session-expired-sign-in")));
        c.choose();
        const std::optional<bool> result = runTask(std::move(task));
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, c.result);
        EXPECT_EQ(calls, c.calls);
        ASSERT_TRUE(waitUntil([&] { return !stage.find(QStringLiteral("session-expired-dialog")); }));
        // Nothing more runs once it is gone.
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(SessionDialogTest, ADialogThatGoesWithItsWindowCountsAsDismissed)
{
    auto task = show(false);
    ASSERT_TRUE(stage.waitFor(QStringLiteral("session-expired-dialog")));
    stage.clear();
    const std::optional<bool> result = runTask(std::move(task));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(calls, (Calls {0, 0, 1}));
}

TEST_F(SessionDialogTest, ItsTextsComeFromTheActiveLanguage)
{
    stage.setLocale(QStringLiteral("de"));
    auto task = show(true);
    ASSERT_TRUE(stage.waitFor(QStringLiteral("session-expired-title")));
    const QString title = stage.find(QStringLiteral("session-expired-title"))->property("text").toString();
    // An empty text would also differ from the English one, so both are checked.
    EXPECT_FALSE(title.isEmpty());
    EXPECT_NE(title, QStringLiteral("Session Expired"));
    const QString message = stage.find(QStringLiteral("session-expired-message"))->property("text").toString();
    EXPECT_NE(message, QStringLiteral("Your session has expired. Please log in again to continue."));
    EXPECT_FALSE(message.isEmpty());
    stage.host()->topRoute()->close();
    runTask(std::move(task));
}
