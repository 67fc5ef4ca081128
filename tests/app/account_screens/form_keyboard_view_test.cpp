// The account forms by keyboard, with real keys: Tab walks every control of
// the registration, sign-in, reset and deletion forms, each stop shows its
// focus and scrolls into sight in a short window; Return sends the form
// from its fields but does not choose a sign-up mode; a dialog gives the
// focus back to the control that opened it.

#include "account_view_fixture.h"

#include "core/theme.h"

#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace {

using namespace account_view_testing;

class FormKeyboardViewTest : public AccountViewFixture {
protected:
    QQuickItem* focusItem() const { return stage->window().activeFocusItem(); }

    // A keyboard focus shows: a field by its focused edge, any other
    // control by its focus ring.
    static bool showsFocus(QQuickItem* item)
    {
        if (item->inherits("QQuickTextInput")) {
            auto* edge = item->property("background").value<QQuickItem*>();
            auto* pen = edge ? edge->property("border").value<QObject*>() : nullptr;
            return pen
                && pen->property("color").value<QColor>() == quorval::ThemeState::instance().input().focusedBorderColor;
        }
        const std::function<bool(QQuickItem*)> ringIn = [&](QQuickItem* at) {
            if (at->objectName() == QLatin1String("focus-ring") && at->isVisible() && at->width() > 0)
                return true;
            const QList<QQuickItem*> children = at->childItems();
            return std::any_of(children.begin(), children.end(), ringIn);
        };
        return ringIn(item);
    }
    bool inWindow(QQuickItem* item) const
    {
        const QRectF box = testing_support::sceneBox(item);
        return box.top() >= 0 && box.bottom() <= stage->window().height();
    }

    // Tabs round the form from `from` back to it: the stops in order, each
    // checked for its focus and its place in the window.
    QStringList walk(const char* from)
    {
        QQuickItem* start = find(from);
        EXPECT_TRUE(start) << from;
        if (!start)
            return {};
        start->forceActiveFocus(Qt::TabFocusReason);
        QStringList stops;
        for (int i = 0; i < 40; ++i) {
            key(Qt::Key_Tab);
            QQuickItem* item = focusItem();
            if (!item || item == start)
                break;
            const QString name = item->objectName();
            stops << name;
            EXPECT_TRUE(showsFocus(item)) << "no focus shown on " << name.toStdString();
            EXPECT_TRUE(inWindow(item)) << name.toStdString() << " is out of sight";
        }
        return stops;
    }
};

TEST_F(FormKeyboardViewTest, TabShowsAndScrollsToEveryControlOfEachForm)
{
    struct Case {
        const char* name;
        const char* mode;
        std::function<void()> reach;
        const char* from;
        QStringList mustStop;
    };
    const Case cases[] = {
        {"registration by user name", "register", nullptr, "register-back",
            {"register-mode-username", "register-mode-email", "register-username", "register-password-eye",
                "register-referral-code", "register-age", "register-terms", "register-terms-entry",
                "register-privacy-entry", "register-submit", "register-sign-in"}},
        {"registration by e-mail", "register",
            [this] {
                find("register-mode-email")->forceActiveFocus(Qt::TabFocusReason);
                key(Qt::Key_Space);
            },
            "register-back", {"register-email", "register-confirm-password-eye", "register-submit"}},
        {"sign-in", "login", nullptr, "login-back",
            {"login-identifier", "login-password", "login-password-eye", "login_button", "login-forgot-password",
                "login-create-account"}},
        {"reset", "login",
            [this] {
                find("login-forgot-password")->forceActiveFocus(Qt::TabFocusReason);
                key(Qt::Key_Space);
            },
            "login-back",
            {"login-reset-email", "login-new-password", "login-confirm-password-eye", "reset_password_button"}},
        {"deletion", "account",
            [this] {
                find("account-delete-row")->forceActiveFocus(Qt::TabFocusReason);
                key(Qt::Key_Return);
                ASSERT_TRUE(waitShown("delete-continue-button"));
                find("delete-password")->forceActiveFocus();
                typeText("password1");
            },
            "deletion-back",
            {"delete-password", "delete-password-eye", "delete-continue-button", "delete-cancel-button"}},
    };
    ASSERT_TRUE(loginDemo());
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Short enough that the lower controls start below the fold.
            show(c.mode, {809, 500});
            if (QString::fromLatin1(c.mode) == QLatin1String("account")) {
                ASSERT_TRUE(waitShown("account-details"));
            }
            // The entrance ends first.
            testing_support::spin(900ms);
            if (c.reach)
                c.reach();
            testing_support::spin(700ms);
            const QStringList stops = walk(c.from);
            for (const QString& stop : c.mustStop)
                EXPECT_TRUE(stops.contains(stop))
                    << stop.toStdString() << " not reached; stops: " << stops.join(QLatin1Char(' ')).toStdString();
        }
    }
}

TEST_F(FormKeyboardViewTest, ReturnSendsTheRegistrationFromItsFieldsButChoosesNoMode)
{
    show("register", {809, 500});
    testing_support::spin(700ms);
    QQuickItem* reg = anyItem("register-screen");
    ASSERT_TRUE(reg);
    auto* state = reg->property("registerState").value<QObject*>();
    ASSERT_TRUE(state);

    for (const char* tile : {"register-mode-username", "register-mode-email"}) {
        SCOPED_TRACE(tile);
        find(tile)->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        key(Qt::Key_Enter);
        EXPECT_FALSE(state->property("emailMode").toBool());
        EXPECT_TRUE(shownNow("register-username"));
        EXPECT_TRUE(shown.empty()) << "a tile's Return sent the form";
    }
    key(Qt::Key_Space);
    EXPECT_TRUE(state->property("emailMode").toBool());
    find("register-mode-username")->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    ASSERT_FALSE(state->property("emailMode").toBool());

    // Return in any field is the submit button's tap: the empty user name is
    // the first thing the gate finds.
    for (const char* field :
        {"register-username", "register-password", "register-confirm-password", "register-referral-code"}) {
        SCOPED_TRACE(field);
        quorval::TapThrottle::instance().resetForTesting();
        find(field)->forceActiveFocus();
        key(Qt::Key_Return);
        EXPECT_TRUE(waitShown("register-username-error"));
        EXPECT_EQ(textOf("register-username-error"), en->pleaseEnterUsername());
    }
}

TEST_F(FormKeyboardViewTest, ADialogGivesTheFocusBackToTheControlThatOpenedIt)
{
    struct Case {
        const char* link;
        Qt::Key open;
        bool byEscape;
    };
    const Case cases[] = {
        {"register-terms-entry", Qt::Key_Return, true},
        {"register-privacy-entry", Qt::Key_Space, true},
        {"register-terms-entry", Qt::Key_Enter, false},
    };
    show("register", {809, 500});
    testing_support::spin(700ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + (c.byEscape ? " escape" : " close button"));
        find("register-referral-code")->forceActiveFocus(Qt::TabFocusReason);
        // Reached by Tab, as a keyboard user reaches it.
        for (int i = 0; i < 10 && focused() != QLatin1String(c.link); ++i)
            key(Qt::Key_Tab);
        ASSERT_EQ(focused().toStdString(), c.link);
        key(c.open);
        ASSERT_TRUE(waitShown("legal-text"));
        if (c.byEscape)
            key(Qt::Key_Escape);
        else
            click("legal-close-button");
        ASSERT_TRUE(waitGone("legal-text"));
        EXPECT_EQ(focused().toStdString(), c.link);
        EXPECT_TRUE(showsFocus(focusItem()));
        EXPECT_TRUE(inWindow(focusItem()));
        // The next Tab goes on from the link, not from the top of the form.
        key(Qt::Key_Tab);
        EXPECT_NE(focused().toStdString(), "register-back");
        EXPECT_NE(focused().toStdString(), "register-mode-username");
    }
}

} // namespace
