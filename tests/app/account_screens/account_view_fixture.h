/*
 * Puts the account views into a Qt Quick window and lets a test find items by objectName, send
 * them input and take pictures of them. SetUp installs recording dependencies as the defaults of
 * the screen classes before show builds a stage, so the views work against the fixture's own lists
 * instead of a clipboard or browser. A test calls show first, because the lookup and input helpers
 * go through the stage. TearDown drops the stage before the defaults it may still use.
 */
#pragma once

// The account area's views in AccountStage.qml, by element key, over the
// real providers and the fake catalogue: a QuickStage with real keys and
// clicks, and the gallery of a state in every theme, size and script.

#include "screen_test_support.h"

#include "app/shell_navigation/quick_stage.h"

#include "account/account_screen.h"
#include "account/devices_screen.h"
#include "account/login_screen.h"
#include "account/profile_screen.h"
#include "account/rating_dialog.h"
#include "account/register_screen.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "shell/app_main.h"
#include "support/quick_support.h"
#include "ui/pages/support_ticket_seam.h"

#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace account_view_testing {

using namespace screen_testing;
using namespace std::chrono_literals;
using quorval::AccountScreen;
using quorval::DevicesScreen;
using quorval::ProfileScreen;
using quorval::RatingDialog;

// The support area's answer, as the profile's support row asks it.
class StubTickets : public quorval::SupportTicketSeam {
public:
    bool unread = false;
    // Optional; runs inside each refresh, so a test can count refreshes or change unread in the
    // middle of one.
    std::function<void()> refreshed;
    bool hasUnreadTicketReply(const QVariant&, const QVariantMap&) const override { return unread; }
    QCoro::Task<> refreshSupportTicketCache(QPointer<QQuickItem>, QPointer<QObject>) override
    {
        if (refreshed)
            refreshed();
        co_return;
    }
};

// The visible item of that key, the one added last first, so that a dialog
// wins over the page under it.
inline QQuickItem* findVisible(QQuickItem* root, const QString& key)
{
    // An invisible parent ends the search of its whole subtree.
    if (!root || !root->isVisible())
        return nullptr;
    const QList<QQuickItem*> children = root->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (QQuickItem* found = findVisible(*it, key))
            return found;
    // Children have been tried by now, so a nested item with the same key wins over its parent. An
    // item without width or height does not count as visible.
    return root->objectName() == key && root->width() > 0 && root->height() > 0 ? root : nullptr;
}

class AccountViewFixture : public ScreenFixture {
protected:
    std::unique_ptr<quick_testing::QuickStage> stage;
    QStringList copied;
    QStringList opened;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        quorval::registerQmlTypes();
        // The theme is shared by the whole process, so each test sets it instead of relying on
        // what ran before.
        quorval::ThemeState::instance().show(quorval::lightTheme());
        auto deps = dependencies();
        deps.findSettings = [this] { return settings.get(); };
        deps.copyText = [this](const QString& text) { copied << text; };
        // Records the address and reports success without opening anything.
        deps.openUrl = [this](QUrl url) -> QCoro::Task<bool> {
            opened << url.toString();
            co_return true;
        };
        deps.websiteAddress = [] { return QStringLiteral("https://quorval.example/"); };
        // Keeps only the text, as an info message; the action's label and callback are dropped, so
        // a test cannot trigger the action from here.
        deps.showInfoWithAction = [this](QQuickItem*, const QString& text, std::chrono::milliseconds, const QString&,
                                      std::function<void()>) {
            shown.push_back({AccountMessageKind::info, text});
        };
        ProfileScreen::setDefaultDependencies(deps);
        AccountScreen::setDefaultDependencies(deps);
        DevicesScreen::setDefaultDependencies(deps);
        RatingDialog::setDefaultDependencies(deps);
        quorval::RegisterScreen::setDefaultDependencies(deps);
        quorval::LoginScreen::setDefaultDependencies(deps);
    }
    void TearDown() override
    {
        // The views go first, while the dependencies they were built with are still installed.
        stage.reset();
        // The defaults hold lambdas that capture this fixture; left in place, they would point to
        // a destroyed object in the next test.
        ProfileScreen::setDefaultDependencies(std::nullopt);
        AccountScreen::setDefaultDependencies(std::nullopt);
        DevicesScreen::setDefaultDependencies(std::nullopt);
        RatingDialog::setDefaultDependencies(std::nullopt);
        quorval::RegisterScreen::setDefaultDependencies(std::nullopt);
        quorval::LoginScreen::setDefaultDependencies(std::nullopt);
        quorval::ThemeState::instance().show(quorval::lightTheme());
        ScreenFixture::TearDown();
    }

    void show(const char* mode, QSize size = {1165, 900}, const char* locale = "en", bool guide = false)
    {
        // Destroys the old stage before the new one is built; the assignment alone would have both
        // alive for a moment.
        stage.reset();
        stage = std::make_unique<quick_testing::QuickStage>(QUrl::fromLocalFile(QStringLiteral(ACCOUNT_STAGE_QML)),
            size,
            QVariantMap {{QStringLiteral("mode"), QString::fromLatin1(mode)},
                {QStringLiteral("locale"), QString::fromLatin1(locale)}, {QStringLiteral("showLoginGuide"), guide}});
        // A failed assertion leaves only this method, not the test that called it.
        ASSERT_TRUE(stage->item());
        testing_support::spin(50ms);
    }
    void resize(QSize size)
    {
        stage->resize(size);
        testing_support::spin(30ms);
    }

    QQuickItem* find(const char* key) const
    {
        return findVisible(stage->window().contentItem(), QString::fromLatin1(key));
    }
    QQuickItem* anyItem(const char* key) const
    {
        return testing_support::findItem(stage->window().contentItem(), QString::fromLatin1(key));
    }
    // Asks for the moment only; after a change that takes time to appear, waitShown and waitGone
    // keep asking up to a limit.
    bool shownNow(const char* key) const { return find(key) != nullptr; }
    bool waitShown(const char* key, std::chrono::milliseconds limit = 10s)
    {
        return testing_support::waitUntil([&] { return shownNow(key); }, limit);
    }
    bool waitGone(const char* key)
    {
        return testing_support::waitUntil([&] { return !shownNow(key); });
    }
    // Shown and wholly inside the window (a step slides in from the side).
    bool waitInView(const char* key, std::chrono::milliseconds limit = 20s)
    {
        return testing_support::waitUntil(
            [&] {
                // Looked up anew at each try, since the item may appear or be replaced while the
                // wait runs.
                QQuickItem* item = find(key);
                return item
                    && QRectF(0, 0, stage->window().width(), stage->window().height())
                           .contains(testing_support::sceneBox(item));
            },
            limit);
    }
    QString textOf(const char* key) const
    {
        QQuickItem* item = find(key);
        // A missing item and an item without a text property both give an empty string, so an
        // expected empty text does not prove the item is there.
        return item ? item->property("text").toString() : QString();
    }
    void click(const char* key)
    {
        QQuickItem* item = find(key);
        ASSERT_TRUE(item) << key;
        // Clicks the middle of the item in window coordinates: an unscaled item of 100 by 40 at
        // (200, 300) is hit at (250, 320). Whatever lies on top at that point receives the click.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&stage->window(), Qt::LeftButton, {}, centre.toPoint());
        testing_support::spin(30ms);
    }
    void key(Qt::Key key)
    {
        QTest::keyClick(&stage->window(), key);
        testing_support::spin(30ms);
    }
    // Sends one key click per char to the window, so it suits plain ASCII text, and the field must
    // have the focus beforehand.
    void typeText(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&stage->window(), *c);
    }
    QString focused() const
    {
        return stage->window().activeFocusItem() ? stage->window().activeFocusItem()->objectName() : QString();
    }

    // The window's width at which the item of that key is exactly `width`
    // wide: the page's margins follow the window's width, so it is found by
    // trying.
    void widenUntil(const char* key, qreal width)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            QQuickItem* item = find(key);
            ASSERT_TRUE(item) << key;
            // Each round widens the window by what the item still lacks: at 380 of 400 it grows by
            // 20. If the margins take 4 of those, the next round adds 4 more.
            const qreal missing = width - item->width();
            if (qFuzzyIsNull(missing))
                return;
            // A gap of less than half a pixel rounds to 0 and the window stays as it is, so such a
            // width ends in the failure below.
            resize({stage->window().width() + static_cast<int>(std::lround(missing)), stage->window().height()});
        }
        FAIL() << key << " never became " << width << " wide";
    }

    ProfileScreen* profileState() const
    {
        QQuickItem* view = anyItem("profile-screen");
        // Null when the view is missing or its screenState is of another type.
        return view ? qobject_cast<ProfileScreen*>(view->property("screenState").value<QObject*>()) : nullptr;
    }

    // Needs both the call's own success and a guest session afterwards.
    bool signInAsGuest() { return await(api->bootstrapGuestSilently(), 20s) && api->isGuest(); }
    void signOutLocally()
    {
        awaitVoid([this]() -> QCoro::Task<> { co_await api->logout(true); }(), 20s);
        testing_support::spin(50ms);
    }
    // Counts over all requests the backend has recorded, so a test compares the number before and
    // after its step. The slash at the end of the prefix keeps a path such as "/v1/devices" out.
    int deviceRevocations() const
    {
        return static_cast<int>(
            std::count_if(backend.requests().begin(), backend.requests().end(), [](const fakes::FakeRequest& r) {
                return r.method == "DELETE" && r.path.startsWith(QLatin1String("/v1/device/"));
            }));
    }

    void look(const QString& name)
    {
        // Without the variable no time is spent and no picture is taken, so ordinary runs can call
        // this freely.
        if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
            return;
        // A longer pause than after other steps, so that movement can settle before the picture.
        testing_support::spin(700ms);
        testing_support::saveForLooking(stage->window().grabWindow(), name + QStringLiteral(".png"));
    }
    // Every theme, size and script of a state the steps bring back.
    void gallery(const char* name, const char* mode, const std::function<void()>& steps)
    {
        if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
            return;
        // Two themes, two sizes and three locales make 12 pictures per call.
        for (const bool dark : {false, true})
            for (const QSize size : {QSize(1165, 720), QSize(720, 445)})
                for (const char* locale : {"en", "ja", "ar"}) {
                    // Set before show, so the new stage is built in this theme from the start.
                    quorval::ThemeState::instance().show(dark ? quorval::darkTheme() : quorval::lightTheme());
                    show(mode, size, locale);
                    // The stage is new each time, so the steps must lead to the state from the
                    // beginning. The fixture is not set up again between rounds, so what they
                    // change in the account or backend carries over to the next one.
                    steps();
                    // The name "login" gives, for one round, "login-dark-ja-720x445", to which
                    // look adds ".png".
                    look(QStringLiteral("%1-%2-%3-%4x%5")
                             .arg(QLatin1String(name), dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                 QLatin1String(locale))
                             .arg(size.width())
                             .arg(size.height()));
                }
        quorval::ThemeState::instance().show(quorval::lightTheme());
    }
};

} // namespace account_view_testing
