// The wallet page's two waiting states by their element keys, against the
// fake catalogue with a request that does not answer: the transaction list
// while the wallet loads and the withdrawal form while it submits; the
// form's currency menu, which a tap outside closes alone; and a long list
// that keeps the reader's place. With
// QUORVAL_GALLERY_DIR set it writes both in both themes, wide and narrow,
// in a Latin, a CJK and an Arabic language.

#include "provider_test_support.h"

#include "app/shell_navigation/quick_stage.h"

#include "core/services/tap_throttle.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "referral/wallet/wallet_screen.h"
#include "referral/wallet/withdrawal_dialog.h"
#include "shell/app_main.h"
#include "support/gallery_variants.h"
#include "support/list_view_checks.h"
#include "support/quick_support.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

#include <functional>

using namespace provider_testing;
using namespace std::chrono_literals;
using quorval::WalletScreen;
using quorval::WithdrawalDialog;
using testing_support::findItem;

namespace {

const QString kWallet = QStringLiteral("/v1/wallet");

class WalletViewTest : public BackendProviderFixture {
protected:
    std::unique_ptr<ApiProvider> api;

    void SetUp() override
    {
        BackendProviderFixture::SetUp();
        // The guard's 30 s last 3 s: room for a busy machine.
        timing->scale[quorval::ApiWait::guardLimit] = 0.1;
        // A hung answer stays one attempt, with no retry of its own.
        timing->scale[quorval::ApiWait::attemptLimit] = 1.0;
        quorval::TapThrottle::instance().resetForTesting();
        quorval::WithdrawalRequest::inFlight().reset();
        quorval::registerQmlTypes();
        quorval::ThemeState::instance().show(quorval::lightTheme());
        WalletScreen::Dependencies deps;
        deps.api = [this] { return api.get(); };
        WalletScreen::setDefaultDependencies(deps);
    }

    void TearDown() override
    {
        stage.reset();
        api.reset();
        WalletScreen::setDefaultDependencies(std::nullopt);
        quorval::WithdrawalRequest::inFlight().reset();
        quorval::ThemeState::instance().show(quorval::lightTheme());
        quorval::TapThrottle::instance().resetForTesting();
        BackendProviderFixture::TearDown();
    }

    void signIn()
    {
        signInAccount(fakes::FakeCatalogue::kDemoEmail);
        api = std::make_unique<ApiProvider>(service());
    }

    void show(QSize size, const QString& locale)
    {
        stage.reset();
        stage = std::make_unique<quick_testing::QuickStage>(QUrl::fromLocalFile(QStringLiteral(WALLET_STAGE_QML)), size,
            QVariantMap {{QStringLiteral("locale"), locale}});
        ASSERT_TRUE(stage->item());
    }

    // Dialogs open above the page, in the window.
    QQuickItem* find(const QString& key) const { return stage->inWindow(key); }
    static bool visible(QQuickItem* item) { return item && item->isVisible(); }
    bool shown(const QString& key) const { return stage->shows(key); }
    bool waitShown(const QString& key) { return stage->waitShows(key); }
    void click(const QString& key) { stage->click(key); }
    void type(const QString& key, const QString& text) { stage->setText(key, text); }

    // Scrolls the flickable that holds `item` to its end.
    static void scrollToEnd(QQuickItem* item)
    {
        QQuickItem* scroller = item;
        while (scroller && !scroller->inherits("QQuickFlickable"))
            scroller = scroller->parentItem();
        ASSERT_NE(scroller, nullptr);
        const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
        if (end > 0)
            scroller->setProperty("contentY", end);
    }

    // Waits until the item of that key has stopped moving (the form slides
    // up when it opens).
    bool standsStill(const QString& key)
    {
        QRectF last;
        return testing_support::waitUntil([&] {
            QQuickItem* item = find(key);
            const QRectF now = item ? testing_support::sceneBox(item) : QRectF();
            const bool still = item && now == last;
            last = now;
            testing_support::spin(50ms);
            return still;
        });
    }

    // A box's fill as #aarrggbb.
    std::string tint(const QString& key) const
    {
        QQuickItem* item = find(key);
        return item ? item->property("color").value<QColor>().name(QColor::HexArgb).toStdString() : std::string();
    }

    WithdrawalDialog* form() const
    {
        QQuickItem* route = find(QStringLiteral("withdrawal-route"));
        return route ? qobject_cast<WithdrawalDialog*>(route->property("form").value<QObject*>()) : nullptr;
    }

    void look(const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
            return;
        // The page fades in and the form slides up.
        testing_support::spin(600ms);
        testing_support::saveForLooking(stage->window().grabWindow(), name + QStringLiteral(".png"));
    }

    std::unique_ptr<quick_testing::QuickStage> stage;
};

} // namespace

// Without QUORVAL_GALLERY_DIR only the first variant runs: the states are
// checked all the same.
TEST_F(WalletViewTest, TheLoadingListAndTheSubmittingForm)
{
    std::vector<testing_support::GalleryVariant> variants
        = testing_support::galleryVariants({"en", "zh", "ar"}, {{"1280", QSize(1280, 800)}, {"720", QSize(720, 800)}});
    if (!testing_support::galleryWanted())
        variants.resize(1);
    for (const testing_support::GalleryVariant& v : variants) {
        const QString& name = v.name;
        SCOPED_TRACE(name.toStdString());
        const QString& locale = v.locale;
        quorval::ThemeState::instance().show(v.dark ? quorval::darkTheme() : quorval::lightTheme());
        catalogue = fakes::FakeCatalogue();
        quorval::TapThrottle::instance().resetForTesting();

        // The wallet's first load does not answer: the spinner, no list and
        // no empty state.
        signIn();
        backend.scriptOnce("GET", kWallet, fakes::FakeAnswer::hang());
        show(v.size, locale);
        ASSERT_TRUE(waitShown("wallet-loading"));
        EXPECT_FALSE(shown("wallet-transaction-list"));
        EXPECT_FALSE(shown("wallet-empty-state"));
        // Nor a balance before the wallet's answer: the card loads too.
        EXPECT_TRUE(shown("wallet-balance-loading"));
        EXPECT_FALSE(shown("wallet-balance"));
        look("loading-" + name);
        drainRequests();

        // Loaded, the form filled and sent, and the withdrawal does not
        // answer: the button spins, and the page's withdraw button with it.
        show(v.size, locale);
        ASSERT_TRUE(waitShown("wallet-transaction-0"));
        EXPECT_FALSE(shown("wallet-loading"));
        EXPECT_FALSE(shown("wallet-balance-loading"));
        EXPECT_EQ(find("wallet-balance")->property("text").toString(), QStringLiteral("A$864.50"));
        click("wallet-withdraw-button");
        ASSERT_TRUE(testing_support::waitUntil([&] { return form() != nullptr; }));
        ASSERT_TRUE(waitShown("withdrawal-dialog"));
        form()->selectCurrency(QStringLiteral("EUR"));
        type("withdrawal-holder-name", QStringLiteral("Demo User"));
        type("withdrawal-bank1", QStringLiteral("DE89370400440532013000"));
        type("withdrawal-address", QStringLiteral("1 Example Way"));
        type("withdrawal-city", QStringLiteral("Berlin"));
        type("withdrawal-postal", QStringLiteral("10115"));
        ASSERT_TRUE(form()->isComplete());
        // The instructions and the note keep their tints.
        EXPECT_EQ(tint("withdrawal-instructions"), "#142196f3");
        EXPECT_EQ(tint("withdrawal-confirmation-note"), "#1fff9800");
        backend.clearRequests();
        backend.scriptOnce("PUT", kWallet, fakes::FakeAnswer::hang());
        // The form slides up for 200 ms and lays out its filled fields; then
        // it scrolls to its end, where the button is.
        testing_support::spin(300ms);
        QQuickItem* submit = find("withdrawal-submit");
        ASSERT_NE(submit, nullptr);
        scrollToEnd(submit);
        click("withdrawal-submit");
        ASSERT_TRUE(testing_support::waitUntil([&] { return backend.requestCount("PUT", kWallet) == 1; }));
        EXPECT_TRUE(form()->busy());
        EXPECT_TRUE(visible(findItem(submit, "primary-button-spinner")));
        EXPECT_FALSE(visible(findItem(submit, "primary-button-content")));
        EXPECT_TRUE(shown("wallet-withdraw-busy"));
        look("submitting-" + name);
        drainRequests();
        stage.reset();
        api.reset();
        quorval::WithdrawalRequest::inFlight().reset();
    }
}

TEST_F(WalletViewTest, ATapOutsideTheOpenCurrencyMenuOrEscapeClosesOnlyTheMenu)
{
    signIn();
    show(QSize(720, 800), QStringLiteral("en"));
    ASSERT_TRUE(waitShown("wallet-transaction-0"));
    click("wallet-withdraw-button");
    ASSERT_TRUE(testing_support::waitUntil([&] { return form() != nullptr; }));
    ASSERT_TRUE(waitShown("withdrawal-dialog"));
    ASSERT_TRUE(standsStill("withdrawal-currency-picker"));
    ASSERT_EQ(form()->selectedCode(), QStringLiteral("AUD"));
    type("withdrawal-holder-name", QStringLiteral("Demo User"));
    type("withdrawal-bank1", QStringLiteral("062000"));
    type("withdrawal-bank2", QStringLiteral("12345678"));

    QPointer<QQuickItem> route = find("withdrawal-route");
    QQuickItem* picker = find("withdrawal-currency-picker");
    QQuickItem* menu = find("withdrawal-currency-menu");
    ASSERT_TRUE(route && picker && menu);
    const QRectF sheet = testing_support::sceneBox(find("withdrawal-dialog"));
    const QPoint dimmed(10, 10);
    ASSERT_LT(dimmed.y(), sheet.top());
    const auto tapAt = [&](QPoint at) { QTest::mouseClick(&stage->window(), Qt::LeftButton, {}, at); };

    const auto press = [&](Qt::Key key) { QTest::keyClick(&stage->window(), key); };

    struct Case {
        const char* what;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"a tap on the dimmed area around the sheet", [&] { tapAt(dimmed); }},
        {"a tap on the sheet's header",
            [&] { tapAt(quick_testing::QuickStage::centreOf(find("withdrawal-balance"))); }},
        {"a tap on the picker", [&] { tapAt(quick_testing::QuickStage::centreOf(picker)); }},
        {"Escape", [&] { press(Qt::Key_Escape); }},
        {"the back key", [&] { press(Qt::Key_Back); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click("withdrawal-currency-picker");
        ASSERT_TRUE(visible(menu));
        c.close();
        EXPECT_FALSE(visible(menu));
        EXPECT_TRUE(route && route->property("open").toBool());
        EXPECT_EQ(stage->textOf("withdrawal-bank1"), QStringLiteral("062000"));
        EXPECT_EQ(stage->textOf("withdrawal-bank2"), QStringLiteral("12345678"));
        EXPECT_EQ(form()->bank2(), QStringLiteral("12345678"));
    }

    // Open, the menu reaches down to the room measured under the picker,
    // and a row still takes its tap.
    click("withdrawal-currency-picker");
    ASSERT_TRUE(visible(menu));
    QVariant gap;
    ASSERT_TRUE(QMetaObject::invokeMethod(route, "s", Q_RETURN_ARG(QVariant, gap), Q_ARG(QVariant, 8)));
    const qreal room = stage->window().height() - testing_support::sceneBox(picker).bottom() - gap.toReal();
    ASSERT_GT(room, WithdrawalDialog::kMenuMinSpace);
    EXPECT_NEAR(menu->height(), room, 1.0);
    click("withdrawal-currency-HKD");
    EXPECT_FALSE(visible(menu));
    EXPECT_EQ(form()->selectedCode(), QStringLiteral("HKD"));
    EXPECT_EQ(form()->holderName(), QStringLiteral("Demo User"));

    // With the menu closed the same tap is the form's way out.
    tapAt(dimmed);
    EXPECT_TRUE(testing_support::waitUntil([&] { return !route || !route->property("open").toBool(); }));
}

// Read halfway down 200 transactions, the list keeps its place and its rows
// through a refresh that changes one record, a change of language and one
// of theme: the same row on top, at most one new row.
TEST_F(WalletViewTest, ALongListKeepsThePlaceAcrossRefreshLanguageAndTheme)
{
    fakes::CatalogueAccount& demo = *catalogue.accountByEmail(fakes::FakeCatalogue::kDemoEmail);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-300);
    demo.transactions.clear();
    for (int i = 0; i < 200; ++i)
        demo.transactions.push_back(Json {{"id", "t-" + std::to_string(8000 + i)}, {"type", "credit"},
            {"reason", "deposit"}, {"amount", 100 + i}, {"status", "completed"},
            {"created_at", start.addDays(i).toString(Qt::ISODate).toStdString()}});
    signIn();
    show(QSize(809, 500), QStringLiteral("en"));
    ASSERT_TRUE(waitShown("wallet-transaction-0"));
    QQuickItem* list = find("wallet-transaction-list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->property("count").toInt(), 200);
    testing_support::scrollToMiddle(list);
    const QString tile = QStringLiteral("wallet-transaction-");

    const testing_support::ListStep cases[] = {
        {"a refresh with the top row's record changed",
            [&](int topRow) {
                // Newest first: the top row is the record that many from the end.
                demo.transactions[std::size_t(199 - topRow)]["amount"] = 99999;
                const int loads = backend.requestCount("POST", kWallet);
                click("wallet-refresh-button");
                ASSERT_TRUE(testing_support::waitUntil(
                    [&] { return backend.requestCount("POST", kWallet) > loads && !api->isLoading(); }));
                ASSERT_TRUE(waitShown("wallet-transaction-list"));
            }},
        {"Chinese", [&](int) { stage->item()->setProperty("locale", QStringLiteral("zh")); }},
        {"the dark theme", [&](int) { quorval::ThemeState::instance().show(quorval::darkTheme()); }},
    };
    const int middle = testing_support::firstRowInView(list);
    ASSERT_GT(middle, 50);
    ASSERT_LT(middle, 150);
    testing_support::expectKeepsPlaceThrough(list, tile, cases);
    // The changed record shows in the row that was there.
    const int top = testing_support::firstRowInView(list);
    QQuickItem* row = find(tile + QString::number(top));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(findItem(row, "wallet-transaction-amount")->property("text").toString(), QStringLiteral("+A$999.99"));
}
