// The payment sheet as the shop opens it: the real PaymentSheet.qml in a
// modal route of the root messenger layer, over a real state against the
// fake catalogue and the fake card processor, checked by element key in
// each of its states: the method list with the balance tile usable or not,
// the promo section's four states, the card form's checks, paying, the QR
// panel (its code read back with zbar), the polling panel, success, a
// declined card with its retry, and failures. With QUORVAL_GALLERY_DIR set
// it writes every state in both themes, wide and narrow, in a Latin, a CJK
// and an Arabic language.

#include "payment_test_support.h"

#include "app/shell_navigation/quick_stage.h"
#include "messenger_stage.h"

#include "core/money_format.h"
#include "core/services/tap_throttle.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "shop/payment_launcher.h"
#include "support/gallery_variants.h"
#include "support/qr_reader.h"
#include "support/quick_support.h"

#include <QQuickItem>
#include <QTest>

namespace {

using namespace payment_testing;
using quorval::PaymentLauncher;
using quorval::PaymentRequest;
using quorval::PaymentResult;
using quorval::SheetPaymentLauncher;

// How the sheet closed, once it has.
struct SheetOutcome {
    // Set last by awaitSheet(), so a test that has seen it true may read the result.
    bool closed = false;
    // Stays empty when the sheet closes without a payment, as it does on Cancel; a successful
    // payment fills it.
    std::optional<PaymentResult> result;
};

// A free coroutine, not a lambda: its arguments live in its own frame.
QCoro::Task<> awaitSheet(std::shared_ptr<PaymentLauncher> launcher, QPointer<QQuickItem> page, PaymentRequest request,
    std::shared_ptr<SheetOutcome> outcome)
{
    // The launcher, the request and the outcome belong to this frame, so they outlive the
    // fixture's own pointers while the sheet is open. The page is held by a QPointer, which turns
    // null if the page is destroyed.
    outcome->result = co_await launcher->openPaymentScreen(page, std::move(request));
    // This must follow the result: waiters poll this flag and read the result as soon as it is
    // true.
    outcome->closed = true;
}

// Each test runs one sheet at a time in a window of its own. launch() starts the shop's wait as a
// coroutine, the helpers look items up by key on every call, and payment time moves when a test
// advances the fake clock, while waitUntil() and spin() let real events run.
class PaymentViewTest : public PaymentFixture {
protected:
    // The window with the messenger in it. Destroying it is how closeStage() ends a sheet that is
    // still open.
    std::unique_ptr<messenger_testing::MessengerStage> stage;
    std::shared_ptr<PaymentLauncher> launcher = std::make_shared<SheetPaymentLauncher>();
    // Shared with the running coroutine, which writes into it. Null until launch() and again after
    // closeStage().
    std::shared_ptr<SheetOutcome> outcome;
    // Holds the shop's wait. It stays set after the sheet has closed, until closeStage() clears
    // it, and launch() refuses to start while it is set.
    std::unique_ptr<QCoro::Task<>> opening;
    // The addresses the backend handed out as "redirect_url".
    std::vector<QString> paymentPages;

    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the stage and the process-wide
        // settings below live inside its lifetime.
        PaymentFixture::SetUp();
        // The throttle is one instance for the whole process; without the reset a tap from an
        // earlier test could swallow the first tap of this one.
        quorval::TapThrottle::instance().resetForTesting();
        quorval::ThemeState::instance().show(quorval::lightTheme());
        // The launcher takes just a page and a request, so the fakes reach the sheet's state
        // through this class-wide default. It has to be in place before a sheet opens, and
        // TearDown() takes it away again.
        PaymentScreen::setDefaultDependencies(dependencies());
        catalogue.onPaymentPage = [this](const std::string&, const std::string& url) {
            paymentPages.push_back(QString::fromStdString(url));
        };
        // Known to the catalogue as 20 percent off. Codes have to be eight characters long to pass
        // the sheet's own check.
        catalogue.promoCodes["TWENTY20"] = 20;
        stage = std::make_unique<messenger_testing::MessengerStage>(QSize(400, 800));
        stage->window().requestActivate();
        // Key presses and active focus need an active window; type() would fail its focus check
        // without this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&stage->window()));
    }

    void TearDown() override
    {
        // The sheet goes first, while the dependencies it was opened with are still registered.
        closeStage();
        PaymentScreen::setDefaultDependencies(std::nullopt);
        quorval::ThemeState::instance().show(quorval::lightTheme());
        quorval::TapThrottle::instance().resetForTesting();
        PaymentFixture::TearDown();
    }

    // Drops the window with the sheet still open, as a closing app would,
    // and lets the shop's wait end.
    void closeStage()
    {
        // The window must go before the wait below: its destruction is what ends the coroutine of
        // an open sheet.
        stage.reset();
        // Null when nothing was launched on this stage, and then there is no wait to end. That
        // makes a call on an idle or already closed stage harmless.
        if (outcome) {
            EXPECT_TRUE(testing_support::waitUntil([&] { return outcome->closed; }));
        }
        // Dropped only after the wait has ended. Clearing both pointers is what lets launch() run
        // again.
        opening.reset();
        outcome.reset();
        drainRequests();
    }

    void showStage(QSize size, const QString& locale)
    {
        // Closes the previous stage itself, so a test can call this to replace the window that
        // SetUp() made.
        closeStage();
        stage = std::make_unique<messenger_testing::MessengerStage>(size);
        // The language is set before a sheet opens, so its texts and its direction are right from
        // the first frame.
        stage->setLocale(locale);
        stage->window().requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&stage->window()));
    }

    // The shop's request for the monthly plan.
    static PaymentRequest planRequest(std::int64_t amount, std::int64_t balance)
    {
        // Amounts are whole cents: 1250 is shown as A$12.50. The doubles hold such integers
        // exactly. The quantity is given both in the product map and in the request.
        PaymentRequest request;
        request.product
            = QVariantMap {{QStringLiteral("id"), QStringLiteral("p-monthly")}, {QStringLiteral("quantity"), 1}};
        request.amount = double(amount);
        request.availableBalance = double(balance);
        request.quantity = 1;
        return request;
    }
    // Opens the sheet as the shop does, without waiting for anything.
    void launch(std::int64_t amount = 999, std::int64_t balance = 0)
    {
        // A second launch needs closeStage() first. A failed ASSERT leaves this helper alone, and
        // the calling test runs on.
        ASSERT_FALSE(opening) << "one sheet at a time";
        // A new object for each launch, so a test cannot read the result of the sheet before.
        outcome = std::make_shared<SheetOutcome>();
        opening = std::make_unique<QCoro::Task<>>(
            awaitSheet(launcher, stage->page(), planRequest(amount, balance), outcome));
    }
    // The sheet, slid up over its method list.
    void open(std::int64_t amount = 999, std::int64_t balance = 0)
    {
        launch(amount, balance);
        // The panel can be visible while the sheet is still sliding; the second wait keeps clicks
        // and position checks from using coordinates that are about to change.
        ASSERT_TRUE(waitShown("payment-method-panel"));
        ASSERT_TRUE(waitSheetUp());
    }

    QQuickItem* find(const QString& key) const
    {
        // Searches the window afresh on every call and gives null when there is no stage or no
        // such item, so callers need not keep pointers across a panel change.
        return stage ? testing_support::findItem(stage->window().contentItem(), key) : nullptr;
    }
    PaymentScreen* state() const
    {
        // The state object lives inside the sheet's route, so it is looked for there. The result
        // is null before the route exists and after it has gone; tests that dereference it must
        // have a sheet open.
        QQuickItem* route = find(QStringLiteral("payment-sheet-route"));
        return route ? qobject_cast<PaymentScreen*>(quick_testing::QuickStage::findIn(route, "payment-state"))
                     : nullptr;
    }
    bool shown(const QString& key) const
    {
        QQuickItem* item = find(key);
        // isVisible() takes hidden parents into account, and the size check rules out items
        // collapsed to nothing. Clipping and scrolling are not considered: an item scrolled out of
        // its panel still counts as shown.
        return item && item->isVisible() && item->width() > 0 && item->height() > 0;
    }
    bool waitShown(const QString& key)
    {
        return testing_support::waitUntil([&] { return shown(key); }, 10s);
    }
    bool waitGone(const QString& key)
    {
        // An item that no longer exists counts as gone too, because shown() is false for it.
        return testing_support::waitUntil([&] { return !shown(key); }, 10s);
    }
    bool waitSheetUp()
    {
        return testing_support::waitUntil([&] {
            QQuickItem* sheet = find(QStringLiteral("payment-sheet"));
            // At rest the sheet's bottom edge sits on its parent's. In a parent 800 high, a sheet
            // of 600 has arrived when y is exactly 200; any other y means that it is still moving.
            return sheet && sheet->parentItem() && sheet->y() == sheet->parentItem()->height() - sheet->height();
        });
    }
    QString textOf(const QString& key) const
    {
        QQuickItem* item = find(key);
        // A missing item also gives the empty string, so an expected empty text says nothing about
        // whether the item exists.
        return item ? item->property("text").toString() : QString();
    }
    bool enabled(const QString& key) const
    {
        QQuickItem* item = find(key);
        // isEnabled() is false under a disabled parent as well, and a missing item counts as
        // disabled.
        return item && item->isEnabled();
    }
    QColor colourOf(const QString& key) const
    {
        QQuickItem* item = find(key);
        // A missing item or property gives an invalid colour, which equals no theme colour.
        return item ? item->property("color").value<QColor>() : QColor();
    }

    // Scrolls the panel that holds `item` until the item is inside it.
    static void reveal(QQuickItem* item)
    {
        // Walks up to the nearest Flickable around the item. Without one there is nothing to
        // scroll and the call does nothing.
        QQuickItem* scroller = item->parentItem();
        while (scroller && !scroller->inherits("QQuickFlickable"))
            scroller = scroller->parentItem();
        if (!scroller)
            return;
        auto* content = scroller->property("contentItem").value<QQuickItem*>();
        // Measured in the content's own coordinates, which do not change as the panel scrolls, so
        // the box can be compared with contentY directly.
        const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const qreal top = scroller->property("contentY").toReal();
        // The furthest the panel can scroll. Content shorter than the view would make this
        // negative, and std::clamp needs an upper bound not below its lower one.
        const qreal end = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
        qreal wanted = top;
        // With a view 300 high at contentY 0 and an item from 350 to 390, wanted becomes 390 - 300
        // + 8 = 98, and the item ends 8 above the view's lower edge. An item already inside leaves
        // wanted at the current position.
        if (box.bottom() > top + scroller->height())
            wanted = box.bottom() - scroller->height() + 8;
        // Checked second so that the top edge wins: an item taller than the view is shown from its
        // beginning.
        if (box.top() < wanted)
            wanted = box.top() - 8;
        // The margin of 8 can ask for a position outside the content, for instance -8 for an item
        // at the very top, so the value is held between 0 and the end.
        scroller->setProperty("contentY", std::clamp<qreal>(wanted, 0, end));
    }
    void click(const QString& key)
    {
        // Waits, scrolls and then clicks, so the pointer lands on something in view. It does not
        // ask whether the item is enabled.
        ASSERT_TRUE(waitShown(key)) << key.toStdString();
        reveal(find(key));
        stage->click(find(key));
    }
    // Key presses into whatever has the focus, one character each.
    void keys(const QString& text)
    {
        // toLatin1() gives 0 for a character outside Latin-1, so the text has to stay within that
        // set.
        for (const QChar c : text)
            QTest::keyClick(&stage->window(), c.toLatin1());
    }
    // Typing into the field of that key, key by key, as a person does.
    void type(const QString& key, const QString& text)
    {
        QQuickItem* field = find(key);
        ASSERT_TRUE(field) << key.toStdString();
        reveal(field);
        // Focus is set directly and not by a click, so typing uses up no tap. Text already in the
        // field is left there; callers that reuse a field empty it with clear() first.
        field->forceActiveFocus();
        ASSERT_TRUE(field->hasActiveFocus()) << key.toStdString();
        keys(text);
    }

    // Select all and delete, as a person empties a field.
    void clear(const QString& key)
    {
        QQuickItem* field = find(key);
        ASSERT_TRUE(field) << key.toStdString();
        field->forceActiveFocus();
        // On a field that is already empty the two presses change nothing, so this can run before
        // the first entry as well.
        QTest::keyClick(&stage->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&stage->window(), Qt::Key_Backspace);
        ASSERT_EQ(textOf(key), QString()) << key.toStdString();
    }
    void clearCard()
    {
        for (const char* field : {"payment-card-number", "payment-card-expiry", "payment-card-cvc"})
            clear(QLatin1String(field));
    }

    // A tap a while after the one before, past the buttons' throttle and the
    // grace after an apply.
    void tapLater(const QString& key)
    {
        // Two separate limits: the grace after an applied code is measured on the fixture's clock
        // and passed by advancing it, while the throttle is simply reset. Advancing the clock
        // moves whatever else runs on it too.
        clock->advance(PaymentScreen::promoRemoveGrace);
        quorval::TapThrottle::instance().resetForTesting();
        click(key);
    }
    void applyPromo(const QString& typed)
    {
        type(QStringLiteral("payment-promo-field"), typed);
        tapLater(QStringLiteral("payment-promo-apply"));
        // Waits for the check to end, whether the code was taken or refused. Tests that need it
        // applied ask hasAppliedPromo() themselves.
        ASSERT_TRUE(testing_support::waitUntil([&] { return !state()->isApplyingPromo(); }, 10s));
    }
    void choose(const QString& method)
    {
        click(QStringLiteral("payment-method-") + method);
        // Fails for a tile that cannot be used, because a tap on it leaves the selection as it
        // was.
        ASSERT_EQ(state()->selectedMethod(), method);
    }
    void pressPrimary()
    {
        // One button serves every panel: Continue on the method list, Pay now on the card form,
        // Try again after a failure. What the press does depends on the panel in view.
        ASSERT_TRUE(enabled(QStringLiteral("payment-primary-button")));
        click(QStringLiteral("payment-primary-button"));
    }
    // The card form of a chosen card, filled in its three fields.
    void fillCard(const QString& number, const QString& expiry = QStringLiteral("1131"),
        const QString& cvc = QStringLiteral("737"))
    {
        // Fields take bare digits and format them themselves: the default 1131 becomes 11/31. The
        // default CVC has three digits, one too few for cards that need four.
        ASSERT_TRUE(waitShown("payment-card-form"));
        type(QStringLiteral("payment-card-number"), number);
        type(QStringLiteral("payment-card-expiry"), expiry);
        type(QStringLiteral("payment-card-cvc"), cvc);
    }
    // The status check the polling has due: 15 s of ticks, then its answer.
    void nextCheck()
    {
        // Comparing with the count from before the step lets a test call this repeatedly, whatever
        // checks have been made already.
        const int before = requests("PUT", "/v1/confirm/payment/{id}");
        clock->advance(PaymentScreen::pollInterval);
        ASSERT_TRUE(
            testing_support::waitUntil([&] { return requests("PUT", "/v1/confirm/payment/{id}") > before; }, 5s));
        // The request has been counted at this point but its answer may still be on the way; this
        // lets the state take it in.
        settle();
    }
    // The sheet on its QR panel for `method`, with `promo` applied first.
    void reachQr(const QString& method, const QString& promo = {})
    {
        // Opens with the default amount of A$9.99 and no balance.
        open();
        // The promo field sits on the method list, which pressPrimary() leaves, so the code has to
        // be applied before that.
        if (!promo.isEmpty())
            applyPromo(promo);
        choose(method);
        pressPrimary();
        ASSERT_TRUE(waitShown("payment-qr-panel"));
    }

    // What zbar reads in the QR panel's white box, as the window draws it.
    QStringList codesShown()
    {
        const QImage window = stage->grab(100ms);
        const QRectF box = testing_support::sceneBox(find("payment-qr-box"));
        // Item boxes are in logical pixels and the grabbed image is in device pixels. At a ratio
        // of 2, a box at (50, 100) of 200 by 200 is cut out at (100, 200) with 400 by 400.
        // toAlignedRect() rounds outwards, so no edge of the code is lost.
        const qreal ratio = window.devicePixelRatio();
        return quorval_testing::readQrCodes(
            window.copy(QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect()));
    }

    void look(const QString& name)
    {
        // Without the variable this returns before the pause, so a call costs an ordinary run
        // nothing.
        if (qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR"))
            return;
        // Fades, the sheet's slide and the tiles' colour changes.
        testing_support::spin(450ms);
        testing_support::saveForLooking(stage->window().grabWindow(), name + QStringLiteral(".png"));
    }
};

// --- The method list -----------------------------------------------------------

TEST_F(PaymentViewTest, TheBalanceTileIsUsableOnlyWhenTheBalanceCoversTheAmount)
{
    // The first two rows sit on both sides of the limit for a price of 1250 cents: 1249 is one
    // cent short, and 1250 covers it exactly and counts as enough.
    struct Case {
        std::int64_t balance;
        bool usable;
        QString subtitle;
    };
    const Case cases[] = {
        {1249, false, en->insufficientBalance()},
        {1250, true, en->balance() + QStringLiteral(": A$12.50")},
        {86'450, true, en->balance() + QStringLiteral(": A$864.50")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        closeStage();
        showStage({400, 800}, QStringLiteral("en"));
        // The balance goes in with the request at launch, so each row needs a sheet of its own.
        open(1250, c.balance);
        EXPECT_EQ(textOf("payment-title"), en->selectPaymentMethod());
        EXPECT_EQ(textOf("payment-amount"), QStringLiteral("A$12.50"));
        // The order's methods in its order, one tile each.
        for (const char* method : {"card", "alipay", "wechat_pay", "balance"})
            EXPECT_TRUE(shown(QStringLiteral("payment-method-") + QLatin1String(method))) << method;
        QQuickItem* tile = find("payment-method-balance");
        EXPECT_EQ(tile->property("usable").toBool(), c.usable);
        EXPECT_EQ(textOf("payment-method-subtitle-balance"), c.subtitle);
        const QColor subtitleColour = colourOf("payment-method-subtitle-balance");
        // One comparison covers both directions: the subtitle has the error colour when the tile
        // is unusable and must not have it when it is usable.
        EXPECT_EQ(subtitleColour == quorval::lightTheme().colors.error, !c.usable);
        EXPECT_FALSE(enabled("payment-primary-button"));
        EXPECT_EQ(textOf("payment-primary-button"), en->continueLabel());
        EXPECT_EQ(textOf("payment-leave-button"), en->cancel());

        // A tap on the tile chooses it only when it is usable.
        click("payment-method-balance");
        // For the unusable tile there is no change to wait for, so this gives a wrong selection
        // time to show up.
        testing_support::spin(100ms);
        EXPECT_EQ(state()->selectedMethod(), c.usable ? QStringLiteral("balance") : QString());
        EXPECT_EQ(tile->property("selected").toBool(), c.usable);
        EXPECT_EQ(enabled("payment-primary-button"), c.usable);
    }
}

// While the wallet's figures are on their way the tile says so in the
// quiet colour; only a balance that cannot be had is told as an error.
TEST_F(PaymentViewTest, TheBalanceTileWaitsForTheWalletInTheQuietColour)
{
    // The hold has to be in place before the sheet opens, because the sheet asks for the wallet
    // while opening.
    backend.hold("GET", QStringLiteral("/v1/wallet"));
    showStage({400, 800}, QStringLiteral("en"));
    // Opened with the marker for a balance the shop does not know yet, so the figure has to come
    // from the wallet request held above.
    open(1250, PaymentScreen::balanceNotKnown);
    EXPECT_EQ(textOf("payment-method-subtitle-balance"), en->paymentBalanceChecking());
    EXPECT_NE(colourOf("payment-method-subtitle-balance"), quorval::lightTheme().colors.error);
    EXPECT_FALSE(find("payment-method-balance")->property("usable").toBool());
    backend.release();
    // The held answer now arrives, and the same tile becomes usable without reopening the sheet.
    ASSERT_TRUE(testing_support::waitUntil(
        [this] { return find("payment-method-balance")->property("usable").toBool(); }, 10s));
}

TEST_F(PaymentViewTest, AnOrderShowsTilesForItsKnownMethodsOnlyInItsOrder)
{
    // Set before open(), since the order made then brings its methods along. Two of the five names
    // have no tile, and they sit between the others to show that skipping them does not disturb
    // the order.
    catalogue.paymentMethods = {"zip", "apple", "card", "mystery", "klarna"};
    open();
    EXPECT_TRUE(shown("payment-method-zip"));
    EXPECT_TRUE(shown("payment-method-card"));
    EXPECT_TRUE(shown("payment-method-klarna"));
    // Stronger than not being shown: no tile is created at all for such a method.
    EXPECT_EQ(find("payment-method-apple"), nullptr);
    EXPECT_EQ(find("payment-method-mystery"), nullptr);
    // Compares the tiles' top edges in the window, so this checks the order a person sees and not
    // the order of the items in the tree.
    EXPECT_LT(testing_support::sceneBox(find("payment-method-zip")).top(),
        testing_support::sceneBox(find("payment-method-card")).top());
    EXPECT_LT(testing_support::sceneBox(find("payment-method-card")).top(),
        testing_support::sceneBox(find("payment-method-klarna")).top());
    EXPECT_EQ(textOf("payment-method-title-zip"), QStringLiteral("Zip"));
    EXPECT_EQ(textOf("payment-method-subtitle-zip"), en->buyNowPayLater());
}

// --- The promo section ---------------------------------------------------------

TEST_F(PaymentViewTest, ThePromoSectionInEachOfItsStates)
{
    // The price is 1250 and the balance 1000, 250 short. A code of 20 percent brings the price to
    // 1000, which the balance covers exactly, so the balance tile shows whether the discount
    // counts.
    open(1250, 1000);
    // Empty: the input and the apply button, nothing else.
    EXPECT_TRUE(shown("payment-promo-field"));
    EXPECT_TRUE(shown("payment-promo-apply"));
    EXPECT_FALSE(shown("payment-promo-error"));
    EXPECT_FALSE(shown("payment-promo-applied"));
    EXPECT_FALSE(shown("payment-promo-cashback"));
    EXPECT_FALSE(find("payment-method-balance")->property("usable").toBool());

    struct Case {
        const char* what;
        QString typed;
        QString kept;
        QString error; // empty: applied
        QString applied;
        QString cashback;
        bool balanceUsable;
    };
    // The kept text shows how the field cleans its input: "ab c" loses its space and becomes ABC,
    // and "twenty-20x" loses the dash, goes to capitals and is cut after eight characters to
    // TWENTY20. The rows share one sheet and run in this order, each starting from what the last
    // one left.
    const Case cases[] = {
        {"too short", QStringLiteral("ab c"), QStringLiteral("ABC"), en->promoCodeMustBe8Characters(), {}, {}, false},
        {"refused", QStringLiteral("nosuch00"), QStringLiteral("NOSUCH00"), en->promoCodeNotValid(), {}, {}, false},
        {"applied", QStringLiteral("twenty-20x"), QStringLiteral("TWENTY20"), {},
            QStringLiteral("Applied TWENTY20 (20% off)"), en->promoCashbackPercent(20), true},
        {"full discount", QStringLiteral("FREEPASS"), QStringLiteral("FREEPASS"), {},
            QStringLiteral("Applied FREEPASS (100% off)"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last row follows an applied code, which hides the input; removing that code brings
        // the field back.
        if (state()->hasAppliedPromo())
            tapLater("payment-promo-remove");
        ASSERT_TRUE(waitShown("payment-promo-field"));
        // A refused code stays in the field, and typing would be added to it.
        clear(QStringLiteral("payment-promo-field"));
        type(QStringLiteral("payment-promo-field"), c.typed);
        EXPECT_EQ(textOf("payment-promo-field"), c.kept);
        tapLater("payment-promo-apply");
        ASSERT_TRUE(testing_support::waitUntil([&] { return !state()->isApplyingPromo(); }, 10s));
        // The state has finished here; the short pause lets the items follow it before they are
        // looked at.
        testing_support::spin(50ms);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(shown("payment-promo-applied"));
            EXPECT_EQ(textOf("payment-promo-applied"), c.applied);
            EXPECT_TRUE(shown("payment-promo-remove"));
            EXPECT_FALSE(shown("payment-promo-field"));
            // A full discount leaves no cash-back to announce, so that row expects the line to be
            // hidden although the code is applied.
            EXPECT_EQ(shown("payment-promo-cashback"), !c.cashback.isEmpty());
            EXPECT_EQ(textOf("payment-promo-cashback"), c.cashback);
            // The border is a grouped property, so its colour is read through the object behind
            // it. QColor built from a plain RGB number is opaque.
            EXPECT_EQ(
                find("payment-promo-section")->property("border").value<QObject*>()->property("color").value<QColor>(),
                QColor(0x4CAF50));
        } else {
            EXPECT_TRUE(shown("payment-promo-error"));
            EXPECT_EQ(textOf("payment-promo-error"), c.error);
            EXPECT_TRUE(find("payment-promo-field")->property("hasError").toBool());
            // The input keeps what was typed, to be corrected.
            EXPECT_EQ(textOf("payment-promo-field"), c.kept);
            EXPECT_FALSE(shown("payment-promo-applied"));
        }
        // With the 20 percent code the comparison is 1000 against 1000, and with the full discount
        // nothing is left to cover. Both refused rows leave the price at 1250.
        EXPECT_EQ(find("payment-method-balance")->property("usable").toBool(), c.balanceUsable);
        // The header's amount is the full price whatever the promo.
        EXPECT_EQ(textOf("payment-amount"), QStringLiteral("A$12.50"));
    }

    // Removing the code empties the input and takes the balance tile back.
    tapLater("payment-promo-remove");
    ASSERT_TRUE(waitShown("payment-promo-field"));
    EXPECT_EQ(textOf("payment-promo-field"), QString());
    EXPECT_FALSE(shown("payment-promo-error"));
    EXPECT_FALSE(find("payment-method-balance")->property("usable").toBool());
}

TEST_F(PaymentViewTest, WhileTheCheckRunsTheApplyButtonSpinsAndTakesNoTap)
{
    open();
    // The request is taken but never answered, which holds the section in its checking state for
    // as long as the test needs.
    backend.scriptOnce("POST", QStringLiteral("/v1/promo"), FakeAnswer::hang());
    type(QStringLiteral("payment-promo-field"), QStringLiteral("WELCOM10"));
    click("payment-promo-apply");
    // Makes sure that the check has really gone out, so the count of 1 further down is a true
    // starting point.
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("POST", "/v1/promo") == 1; }));
    EXPECT_TRUE(shown("payment-promo-applying"));
    EXPECT_FALSE(enabled("payment-promo-apply"));
    // The label is emptied while the spinner stands in its place.
    EXPECT_EQ(textOf("payment-promo-apply"), QString());
    // Neither a tap nor the keyboard's submit sends a second check.
    stage->click(find("payment-promo-apply"));
    // Return in the field is a second way to submit, apart from the button, so it is tried as
    // well.
    find("payment-promo-field")->forceActiveFocus();
    QTest::keyClick(&stage->window(), Qt::Key_Return);
    // Nothing is expected to happen, so there is no event to wait for; the pause gives a stray
    // request time to arrive.
    testing_support::spin(200ms);
    EXPECT_EQ(requests("POST", "/v1/promo"), 1);
    // Ends the hanging check, after which the button takes its label back and can be used again.
    drainRequests();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !state()->isApplyingPromo(); }, 10s));
    EXPECT_FALSE(shown("payment-promo-applying"));
    EXPECT_TRUE(enabled("payment-promo-apply"));
    EXPECT_EQ(textOf("payment-promo-apply"), en->apply());
}

// A double click on Apply: the button turns into Remove under the pointer
// when the answer comes, and the burst's second click must not take the code
// away again; nor does a second Apply within the throttle send a check.
TEST_F(PaymentViewTest, ABurstOfClicksOnApplyKeepsTheCodeItApplied)
{
    // The throttle's time is the test's: only advancing it lets a tap by.
    quorval::TapThrottle::instance().setClockForTesting(
        [this] { return std::chrono::steady_clock::time_point(clock->now()); });
    open();
    type(QStringLiteral("payment-promo-field"), QStringLiteral("NOSUCH00"));
    click("payment-promo-apply");
    // The refused code leaves Apply in place, so a second click can be tried on the same button.
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("POST", "/v1/promo") == 1; }));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !state()->isApplyingPromo(); }, 10s));
    // The clock has not moved since the first click, so for the throttle this is part of the same
    // burst and the count stays at 1.
    click("payment-promo-apply");
    settle();
    EXPECT_EQ(requests("POST", "/v1/promo"), 1);

    clear(QStringLiteral("payment-promo-field"));
    type(QStringLiteral("payment-promo-field"), QStringLiteral("WELCOM10"));
    // Moves the clock past the first burst, so this tap starts a new check.
    tapLater(QStringLiteral("payment-promo-apply"));
    ASSERT_TRUE(waitShown("payment-promo-remove"));
    // No test time has passed since the code was applied, so both clicks fall inside the grace and
    // must not remove it.
    click("payment-promo-remove");
    click("payment-promo-remove");
    settle();
    EXPECT_TRUE(state()->hasAppliedPromo());
    EXPECT_TRUE(shown("payment-promo-applied"));

    // A deliberate click later removes it.
    tapLater("payment-promo-remove");
    EXPECT_FALSE(state()->hasAppliedPromo());
    EXPECT_TRUE(waitShown("payment-promo-field"));
}

// "Try Again" after a declined card keeps the applied code, shown as
// applied, and the next payment carries it.
TEST_F(PaymentViewTest, TryAgainAfterADeclineKeepsTheAppliedPromo)
{
    open();
    applyPromo(QStringLiteral("TWENTY20"));
    ASSERT_TRUE(state()->hasAppliedPromo());
    choose(QStringLiteral("card"));
    pressPrimary();
    fillCard(QString::fromLatin1(FakeCardProcessor::kDeclinedNumber));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-panel-error"));
    // Copied before the retry, which replaces the order's id; the difference is how the test knows
    // the new order.
    const QString firstOrder = *state()->orderId();

    // On the error panel the primary button is Try again.
    pressPrimary();
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return shown("payment-method-panel") && state()->orderId() && *state()->orderId() != firstOrder; }, 10s));
    ASSERT_TRUE(waitShown("payment-promo-applied"));
    EXPECT_EQ(textOf("payment-promo-applied"), QStringLiteral("Applied TWENTY20 (20% off)"));
    EXPECT_TRUE(shown("payment-promo-cashback"));

    choose(QStringLiteral("alipay"));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-qr-panel"));
    // The declined card never led to a payment request, so the one body here belongs to the second
    // attempt. value() falls back to an empty string, so a missing code fails the comparison and
    // does not throw.
    const QList<Json> sent = bodies("POST", "/v1/payment");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("promo_code", ""), "TWENTY20");
}

// On a low window the code fills the panel: the line that says the checks
// are failing comes up into sight above the footer when it appears.
TEST_F(PaymentViewTest, TheFailingChecksLineScrollsIntoSightOnALowWindow)
{
    // 560 is low enough that the QR panel has to scroll to show its last line.
    showStage({400, 560}, QStringLiteral("en"));
    reachQr(QStringLiteral("alipay"));
    // Stopped after the code is on show, so the payment exists and only the checks after it fail.
    stopBackend();
    for (int check = 0; check < 5; ++check) {
        clock->advance(PaymentScreen::pollInterval);
        // The state's own counter is watched here, because a stopped backend cannot count
        // requests. The intervals pass one by one, and each failed check is given time to finish
        // before the next falls due.
        ASSERT_TRUE(testing_support::waitUntil([&] { return state()->pollCount() == check + 1; }, 5s));
        settle();
        testing_support::spin(300ms);
        settle();
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return shown(QStringLiteral("payment-qr-check-trouble")); }, 10s));
    testing_support::spin(100ms);
    // shown() cannot tell whether the line is scrolled out of its panel, so the two boxes are
    // compared in window coordinates.
    const QRectF line = testing_support::sceneBox(find(QStringLiteral("payment-qr-check-trouble")));
    const QRectF panel = testing_support::sceneBox(find(QStringLiteral("payment-qr-panel")));
    EXPECT_TRUE(panel.contains(line)) << "line " << line.top() << "-" << line.bottom() << ", panel " << panel.top()
                                      << "-" << panel.bottom();
    // Running again before TearDown() closes the sheet that is still open.
    startBackend();
}

// --- The card form -------------------------------------------------------------

TEST_F(PaymentViewTest, TheCardFormShowsTheBrandAndTheExpiryMarkAndEnablesPayOnlyWhenAllChecksPass)
{
    open();
    choose(QStringLiteral("card"));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-card-form"));
    EXPECT_EQ(textOf("payment-title"), en->enterCardDetails());
    EXPECT_EQ(textOf("payment-primary-button"), en->payNow());
    EXPECT_FALSE(enabled("payment-primary-button"));
    // Empty: the three accepted brands, no expiry mark, the number focused.
    EXPECT_TRUE(find("payment-card-number")->hasActiveFocus());
    EXPECT_FALSE(shown("payment-card-brand"));
    EXPECT_TRUE(shown("payment-card-accepted-brand"));
    EXPECT_FALSE(shown("payment-card-expiry-valid"));

    struct Case {
        const char* what;
        QString number;
        QString expiry;
        QString cvc;
        QString numberShown;
        QString expiryShown;
        bool numberValid;
        bool expiryValid;
        bool cvcValid;
    };
    // The first three rows and the fourth and fifth break one field each. 4242424242424242 has a
    // Luhn sum of 80; with a last digit of 1 it is 79, which is no multiple of 10. 12/26 fails
    // where 01/27 passes, so those rows depend on the date the state is given. The fifth number
    // needs a CVC of four digits.
    const Case cases[] = {
        {"fails the Luhn check", QStringLiteral("4242424242424241"), QStringLiteral("1131"), QStringLiteral("737"),
            QStringLiteral("4242 4242 4242 4241"), QStringLiteral("11/31"), false, true, true},
        {"expired", QStringLiteral("4242424242424242"), QStringLiteral("1226"), QStringLiteral("737"),
            QStringLiteral("4242 4242 4242 4242"), QStringLiteral("12/26"), true, false, true},
        {"month 13", QStringLiteral("4242424242424242"), QStringLiteral("1331"), QStringLiteral("737"),
            QStringLiteral("4242 4242 4242 4242"), QStringLiteral("13/31"), true, false, true},
        {"short CVC", QStringLiteral("4242 4242 4242 4242"), QStringLiteral("0127"), QStringLiteral("73"),
            QStringLiteral("4242 4242 4242 4242"), QStringLiteral("01/27"), true, true, false},
        {"American Express with three CVC digits", QStringLiteral("378282246310005"), QStringLiteral("1131"),
            QStringLiteral("737"), QStringLiteral("3782 8224 6310 005"), QStringLiteral("11/31"), true, true, false},
        {"all pass", QStringLiteral("5555555555554444"), QStringLiteral("1131"), QStringLiteral("737"),
            QStringLiteral("5555 5555 5555 4444"), QStringLiteral("11/31"), true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The form stays open between rows and its fields keep the previous card, so they are
        // emptied first.
        clearCard();
        fillCard(c.number, c.expiry, c.cvc);
        EXPECT_EQ(textOf("payment-card-number"), c.numberShown);
        EXPECT_EQ(textOf("payment-card-expiry"), c.expiryShown);
        EXPECT_EQ(state()->isCardNumberValid(), c.numberValid);
        EXPECT_EQ(state()->isExpiryValid(), c.expiryValid);
        EXPECT_EQ(state()->isCvcValid(), c.cvcValid);
        EXPECT_EQ(shown("payment-card-expiry-valid"), c.expiryValid);
        EXPECT_TRUE(shown("payment-card-brand"));
        EXPECT_FALSE(shown("payment-card-accepted-brand"));
        // The button must follow all three checks together; only the last row passes them all.
        EXPECT_EQ(enabled("payment-primary-button"), c.numberValid && c.expiryValid && c.cvcValid);
    }
    // Read after the loop, so this is the brand mark of the last row's number.
    EXPECT_EQ(colourOf("payment-card-brand"), QColor(0xEB001B));
    // The CVC is drawn hidden.
    EXPECT_EQ(find("payment-card-cvc")->property("echoMode").toInt(), 2);
}

TEST_F(PaymentViewTest, TypingTheWholeCardMovesTheFocusFromFieldToField)
{
    open();
    choose(QStringLiteral("card"));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-card-form"));
    ASSERT_TRUE(find("payment-card-number")->hasActiveFocus());
    // One run of keys: the 16th digit moves on to the expiry, its fourth to
    // the CVC.
    keys(QStringLiteral("40000000000000021131737"));
    // The 23 keys split into 16 for the number, 1131 for the expiry and 737 for the CVC. A focus
    // change that came too early or too late would put digits into the wrong field.
    EXPECT_EQ(textOf("payment-card-number"), QStringLiteral("4000 0000 0000 0002"));
    EXPECT_EQ(textOf("payment-card-expiry"), QStringLiteral("11/31"));
    EXPECT_EQ(state()->cvc(), QStringLiteral("737"));
    EXPECT_TRUE(find("payment-card-cvc")->hasActiveFocus());
    EXPECT_TRUE(enabled("payment-primary-button"));
}

TEST_F(PaymentViewTest, InArabicTheCardBoxStaysLeftToRight)
{
    showStage({400, 800}, QStringLiteral("ar"));
    open();
    // The tiles follow the language: the glyph at the right, the mark at
    // the left.
    const QRectF tile = testing_support::sceneBox(find("payment-method-card"));
    // The glyph's left edge lies beyond the tile's middle, so the whole glyph is in the right
    // half.
    EXPECT_GT(testing_support::sceneBox(find("payment-method-glyph-card")).left(), tile.center().x());
    choose(QStringLiteral("card"));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-card-form"));
    // Empty, its hint starts at the left and the brands sit at the right.
    QQuickItem* number = find("payment-card-number");
    // The effective alignment is the one after mirroring, so left here means left on the screen
    // even in a right-to-left language.
    EXPECT_EQ(number->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    // The hint is a child that the text field makes for itself and has no key, so it is found by
    // its class name.
    QQuickItem* hint = nullptr;
    for (QQuickItem* child : number->childItems())
        if (child->inherits("QQuickPlaceholderText"))
            hint = child;
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    const QRectF field = testing_support::sceneBox(number);
    EXPECT_GT(testing_support::sceneBox(find("payment-card-accepted-brand")).left(), field.center().x());
    fillCard(QString::fromLatin1(FakeCardProcessor::kMastercardNumber));
    // Checked again with digits in the field, since the first check saw it empty.
    EXPECT_EQ(number->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
    EXPECT_GT(testing_support::sceneBox(find("payment-card-brand")).left(), field.center().x());
    // The row with expiry and CVC must not be mirrored either: expiry stays on the left, with its
    // mark at its right end.
    EXPECT_LT(testing_support::sceneBox(find("payment-card-expiry")).left(),
        testing_support::sceneBox(find("payment-card-cvc")).left());
    EXPECT_GT(testing_support::sceneBox(find("payment-card-expiry-valid")).left(),
        testing_support::sceneBox(find("payment-card-expiry")).center().x());
}

// --- Paying, the decline and its retry, failures ----------------------------------

TEST_F(PaymentViewTest, PayingShowsTheProcessingPanelUntilTheTokenRequestGivesUp)
{
    open();
    choose(QStringLiteral("card"));
    pressPrimary();
    // With this number the fake processor takes the token request and never answers, so the sheet
    // stays on its processing panel.
    fillCard(QString::fromLatin1(FakeCardProcessor::kHangingNumber));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-panel-processing"));
    EXPECT_TRUE(shown("payment-status-spinner"));
    EXPECT_EQ(textOf("payment-title"), en->processing());
    EXPECT_EQ(textOf("payment-primary-button"), en->processing());
    EXPECT_FALSE(enabled("payment-primary-button"));
    // Leaving stays possible while the payment is being processed; only the primary button is
    // blocked.
    EXPECT_TRUE(enabled("payment-leave-button"));
    EXPECT_EQ(textOf("payment-leave-button"), en->cancel());
    EXPECT_EQ(textOf("payment-amount"), QStringLiteral("A$9.99"));

    // The request has to be out before the clock moves, so that its timeout is already running
    // when the 30 seconds pass.
    ASSERT_TRUE(testing_support::waitUntil([&] { return processor.requests == 1; }, 10s));
    clock->advance(30s);
    ASSERT_TRUE(waitShown("payment-panel-error"));
    EXPECT_EQ(textOf("payment-status-text"), en->failedToProcessCard() + QStringLiteral(": ") + en->requestTimedOut());
    EXPECT_EQ(colourOf("payment-status-text"), quorval::lightTheme().colors.error);
}

TEST_F(PaymentViewTest, ADeclineShowsTheProcessorsTextAndTheRetryKeepsTheCard)
{
    open();
    choose(QStringLiteral("card"));
    pressPrimary();
    // An expiry different from fillCard()'s default, so the 09/31 found after the retry must come
    // from this entry.
    fillCard(QString::fromLatin1(FakeCardProcessor::kDeclinedNumber), QStringLiteral("0931"));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-panel-error"));
    EXPECT_EQ(textOf("payment-title"), en->paymentFailed());
    EXPECT_EQ(textOf("payment-status-text"), QString::fromLatin1(FakeCardProcessor::kDeclineMessage));
    EXPECT_TRUE(shown("payment-status-badge"));
    EXPECT_EQ(textOf("payment-primary-button"), en->tryAgain());
    EXPECT_TRUE(enabled("payment-primary-button"));
    EXPECT_EQ(textOf("payment-leave-button"), en->close());
    EXPECT_TRUE(enabled("payment-leave-button"));
    const QString firstOrder = *state()->orderId();

    // The retry cancels the order, makes the next, and the card is there.
    pressPrimary();
    // The id may be missing for a while between the old order and the new one, so it is tested
    // before it is dereferenced.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return shown("payment-method-panel") && state()->orderId() && *state()->orderId() != firstOrder; }, 10s));
    // The first order is closed at the backend and not left pending beside the new one.
    EXPECT_EQ(orderNamed(firstOrder)->status, "cancelled");
    // The card is still the chosen method: Continue goes straight on.
    EXPECT_TRUE(find("payment-method-card")->property("selected").toBool());
    EXPECT_TRUE(enabled("payment-primary-button"));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-card-form"));
    EXPECT_EQ(textOf("payment-card-number"), QStringLiteral("4000 0000 0000 0002"));
    EXPECT_EQ(textOf("payment-card-expiry"), QStringLiteral("09/31"));
    EXPECT_EQ(find("payment-card-cvc")->property("text").toString(), QStringLiteral("737"));
    // The checks hold for the restored card as well, so it can be paid without touching a field.
    EXPECT_TRUE(shown("payment-card-expiry-valid"));
    EXPECT_TRUE(enabled("payment-primary-button"));
}

TEST_F(PaymentViewTest, FailuresShowTheirTextsWithCloseAndTryAgain)
{
    // arrange runs before the sheet is launched and act once it is up, so a row can fail the
    // opening itself or a later step.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> act;
        QString shown;
    };
    // The first row fails while opening and needs no act. The second lets the first status check
    // report a failure. The third uses a standing script, so every cancellation fails until the
    // scripts are cleared.
    const Case cases[] = {
        {"the order is refused",
            [this] {
                backend.scriptOnce("POST", QStringLiteral("/v1/order"), FakeAnswer::envelope(500, "Orders resting"));
            },
            [] {}, en->couldNotCompletePayment()},
        {"the code payment fails", [this] { catalogue.scriptedConfirmStatus = "failed"; },
            [this] {
                choose(QStringLiteral("alipay"));
                pressPrimary();
                ASSERT_TRUE(waitShown("payment-qr-panel"));
                nextCheck();
            },
            en->paymentWasDeclined()},
        {"the first cancellation fails",
            [this] { backend.script("DELETE", QStringLiteral("/v1/order/{id}"), FakeAnswer::envelope(500, "Stuck")); },
            [this] { click("payment-leave-button"); }, en->couldNotCancelPendingOrder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeStage();
        showStage({400, 800}, QStringLiteral("en"));
        // The second row sets this status; without the reset it would reach the third.
        catalogue.scriptedConfirmStatus.reset();
        c.arrange();
        launch();
        // The refused order goes straight to the error panel and never shows the method list, so
        // either one ends the wait.
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return shown("payment-method-panel") || shown("payment-panel-error"); }, 10s));
        ASSERT_TRUE(waitSheetUp());
        c.act();
        ASSERT_TRUE(waitShown("payment-panel-error"));
        EXPECT_EQ(textOf("payment-status-text"), c.shown);
        EXPECT_EQ(textOf("payment-title"), en->paymentFailed());
        EXPECT_EQ(textOf("payment-primary-button"), en->tryAgain());
        EXPECT_EQ(textOf("payment-leave-button"), en->close());
        EXPECT_TRUE(enabled("payment-leave-button"));
        // A failure leaves the sheet open and the shop waiting; the person decides between closing
        // and another try.
        EXPECT_FALSE(outcome->closed);
        // Cleared before the next row closes this stage, so the standing script does not reach
        // later cancellations.
        backend.clearScripts();
    }
}

// --- Codes to scan, polling, success ------------------------------------------------

TEST_F(PaymentViewTest, TheQrPanelShowsTheBackendsAddressAsACodeWithTheCashbackAndTheCountdown)
{
    // The code is typed in small letters and is still accepted, because the field turns it into
    // capitals.
    reachQr(QStringLiteral("wechat_pay"), QStringLiteral("welcom10"));
    EXPECT_EQ(textOf("payment-title"), en->scanToPay());
    EXPECT_EQ(textOf("payment-qr-instruction"), en->openWeChatToScan());
    ASSERT_TRUE(shown("payment-qr-cashback"));
    // 10 % of A$9.99 is 99.9 cents: A$1.00.
    EXPECT_EQ(textOf("payment-qr-cashback-text"), en->promoCashbackAmount(QStringLiteral("A$1.00")));
    EXPECT_TRUE(shown("payment-qr-waiting"));
    EXPECT_EQ(textOf("payment-amount"), QStringLiteral("A$9.99"));

    // The code drawn in the window reads back to the backend's address.
    ASSERT_EQ(paymentPages.size(), 1u);
    EXPECT_TRUE(paymentPages.front().startsWith(QStringLiteral("https://")));
    EXPECT_EQ(codesShown(), QStringList {paymentPages.front()});

    // The action bar counts down to the next check and starts again at 15.
    EXPECT_EQ(textOf("payment-primary-button"), en->pleaseWaitSeconds(15));
    EXPECT_FALSE(enabled("payment-primary-button"));
    EXPECT_EQ(textOf("payment-leave-button"), en->cancel());
    EXPECT_TRUE(enabled("payment-leave-button"));
    // The labels are read right after each step without waiting for events, so a tick has to reach
    // the button at once.
    QStringList labels;
    for (int second = 0; second < 3; ++second) {
        clock->advance(1s);
        labels << textOf("payment-primary-button");
    }
    EXPECT_EQ(labels, (QStringList {en->pleaseWaitSeconds(14), en->pleaseWaitSeconds(13), en->pleaseWaitSeconds(12)}));
    // 3 + 12 seconds make up the full interval of 15: the check falls due and the countdown starts
    // over.
    clock->advance(12s);
    EXPECT_EQ(textOf("payment-primary-button"), en->pleaseWaitSeconds(15));
    ASSERT_TRUE(testing_support::waitUntil([&] { return requests("PUT", "/v1/confirm/payment/{id}") == 1; }, 5s));
    settle();
    // The code stays on show while the polling runs.
    EXPECT_TRUE(shown("payment-qr-panel"));
}

TEST_F(PaymentViewTest, TheQrPanelShowsACashbackOnlyForAPartialPromo)
{
    struct Case {
        const char* what;
        QString method;
        QString promo;
        QString instruction;
        bool cashback;
    };
    // A code of zero percent is accepted but gives nothing back, so it must look like having no
    // code. 25 percent stands for the partial discounts that do.
    const Case cases[] = {
        {"no promo", QStringLiteral("alipay"), {}, en->scanWithPhoneToCompletePayment(), false},
        {"zero percent", QStringLiteral("alipay"), QStringLiteral("ZEROPCT0"), en->scanWithPhoneToCompletePayment(),
            false},
        {"a quarter", QStringLiteral("wechat_pay"), QStringLiteral("SPRING25"), en->openWeChatToScan(), true},
    };
    catalogue.promoCodes["ZEROPCT0"] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeStage();
        showStage({400, 800}, QStringLiteral("en"));
        reachQr(c.method, c.promo);
        EXPECT_EQ(textOf("payment-qr-instruction"), c.instruction);
        // The last row's sheet is still open after the loop, and the amount is read from it there.
        EXPECT_EQ(shown("payment-qr-cashback"), c.cashback);
    }
    // 25 % of A$9.99 is 249.75 cents: A$2.50.
    EXPECT_EQ(textOf("payment-qr-cashback-text"), en->promoCashbackAmount(QStringLiteral("A$2.50")));
}

TEST_F(PaymentViewTest, APaymentWithoutAddressShowsTheConfirmingPanelWithItsCountdown)
{
    // The scripted payment has no "redirect_url", so there is nothing to draw as a code and the
    // sheet goes to the confirming panel.
    backend.scriptOnce("POST", QStringLiteral("/v1/payment"),
        FakeAnswer::success(Json {{"id", 777}, {"status", "processing"}}, "Payment created"));
    open();
    choose(QStringLiteral("alipay"));
    pressPrimary();
    ASSERT_TRUE(waitShown("payment-panel-waiting"));
    EXPECT_EQ(textOf("payment-title"), en->confirmingPayment());
    EXPECT_EQ(textOf("payment-status-text"), en->confirmingYourPayment());
    EXPECT_TRUE(shown("payment-browser-hint"));
    EXPECT_EQ(textOf("payment-countdown"), en->nextCheckIn(15));
    // The line in the panel and the label on the button follow the same countdown, so one second
    // takes both to 14.
    clock->advance(1s);
    EXPECT_EQ(textOf("payment-countdown"), en->nextCheckIn(14));
    EXPECT_EQ(textOf("payment-primary-button"), en->pleaseWaitSeconds(14));
}

TEST_F(PaymentViewTest, APaidCodeShowsTheSuccessPanelAndClosesWithTheResultASecondLater)
{
    reachQr(QStringLiteral("alipay"), QStringLiteral("WELCOM10"));
    // Marks the payment as paid at the backend alone; the sheet learns of it from its next status
    // check.
    ASSERT_TRUE(catalogue.payPayment(*state()->paymentId()));
    nextCheck();
    ASSERT_TRUE(waitShown("payment-panel-success"));
    EXPECT_EQ(textOf("payment-title"), en->paymentSuccessful());
    EXPECT_EQ(textOf("payment-status-text"), en->paymentSuccessful());
    EXPECT_EQ(colourOf("payment-status-text"), QColor(0x4CAF50));
    EXPECT_TRUE(shown("payment-status-badge"));
    EXPECT_FALSE(enabled("payment-primary-button"));
    // Both buttons are blocked once the payment is through, so it cannot be cancelled in the
    // second before the sheet closes.
    EXPECT_FALSE(enabled("payment-leave-button"));
    EXPECT_EQ(textOf("payment-primary-button"), en->processing());
    // A tap on the disabled leave button cancels nothing.
    stage->click(find("payment-leave-button"));
    testing_support::spin(100ms);
    EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 0);

    // 999 ms and then 1 ms test both sides of the one-second limit.
    clock->advance(999ms);
    testing_support::spin(50ms);
    EXPECT_FALSE(outcome->closed);
    clock->advance(1ms);
    ASSERT_TRUE(testing_support::waitUntil([&] { return outcome->closed; }));
    // Asserted first, because the lines below dereference the result.
    ASSERT_TRUE(outcome->result.has_value());
    EXPECT_EQ(outcome->result->value("success"), true);
    EXPECT_EQ(outcome->result->value("payment_method"), "alipay");
    EXPECT_EQ(outcome->result->value("cashback_credited"), true);
    // The shop has its result already, but the sheet may take a moment longer to leave the window.
    EXPECT_TRUE(waitGone("payment-sheet"));
}

TEST_F(PaymentViewTest, LeavingSpinsTheLeaveButtonAndClosesWithoutResult)
{
    open();
    // The answer is held back for 600 ms, long enough to see the leave button spinning.
    backend.scriptOnce(
        "DELETE", QStringLiteral("/v1/order/{id}"), FakeAnswer::success(Json::object(), "Cancelled").after(600ms));
    click("payment-leave-button");
    ASSERT_TRUE(waitShown("payment-leave-spinner"));
    EXPECT_FALSE(enabled("payment-leave-button"));
    EXPECT_EQ(textOf("payment-leave-button"), QString());
    ASSERT_TRUE(testing_support::waitUntil([&] { return outcome->closed; }, 10s));
    // No value at all is how the shop tells leaving apart from a payment.
    EXPECT_FALSE(outcome->result.has_value());
    EXPECT_EQ(requests("DELETE", "/v1/order/{id}"), 1);
}

// --- The gallery ------------------------------------------------------------------

// Only with QUORVAL_GALLERY_DIR: every state in both themes, wide and
// narrow, in a Latin, a CJK and an Arabic language.
TEST_F(PaymentViewTest, GalleryInBothThemesBothWidthsAndThreeScripts)
{
    if (!testing_support::galleryWanted())
        GTEST_SKIP() << "set QUORVAL_GALLERY_DIR to write the gallery";
    // Three languages in two sizes and two themes make twelve rounds through the whole sequence.
    for (const testing_support::GalleryVariant& v : testing_support::galleryVariants(
             {"en", "zh", "ar"}, {{"wide", QSize(1280, 720)}, {"narrow", QSize(400, 800)}})) {
        const QString& name = v.name;
        SCOPED_TRACE(name.toStdString());
        const QString& locale = v.locale;
        // The theme is process-wide and is set before the stage is made. TearDown() puts the light
        // one back.
        quorval::ThemeState::instance().show(v.dark ? quorval::darkTheme() : quorval::lightTheme());
        catalogue.scriptedConfirmStatus.reset();

        // The method list: the balance short of the price, then covered by
        // a promo; a refused promo.
        showStage(v.size, locale);
        open(1250, 1000);
        look("methods-" + name);
        choose(QStringLiteral("card"));
        look("methods-card-chosen-" + name);
        applyPromo(QStringLiteral("nosuch00"));
        look("promo-refused-" + name);
        clear(QStringLiteral("payment-promo-field"));
        // Keeps the check running for the picture; without it the answer could come before the
        // window is grabbed.
        backend.scriptOnce("POST", QStringLiteral("/v1/promo"), FakeAnswer::hang());
        type(QStringLiteral("payment-promo-field"), QStringLiteral("TWENTY20"));
        click("payment-promo-apply");
        ASSERT_TRUE(waitShown("payment-promo-applying"));
        look("promo-applying-" + name);
        drainRequests();
        ASSERT_TRUE(testing_support::waitUntil([&] { return !state()->isApplyingPromo(); }, 10s));
        // The dropped check may have been sent again and answered.
        if (!state()->hasAppliedPromo()) {
            // Needed when the dropped check ended without an answer; the code is still in the
            // field, so one more click is enough.
            click("payment-promo-apply");
            ASSERT_TRUE(testing_support::waitUntil([&] { return !state()->isApplyingPromo(); }, 10s));
        }
        ASSERT_TRUE(waitShown("payment-promo-applied"));
        look("promo-applied-" + name);

        // The card form: empty, with failing checks, complete; paying.
        choose(QStringLiteral("card"));
        pressPrimary();
        ASSERT_TRUE(waitShown("payment-card-form"));
        look("card-empty-" + name);
        // All three fields are wrong at once: the number fails the Luhn check, the month is 13 and
        // the CVC has two digits.
        fillCard(QStringLiteral("5555555555554443"), QStringLiteral("1325"), QStringLiteral("73"));
        look("card-invalid-" + name);
        clearCard();
        fillCard(QString::fromLatin1(FakeCardProcessor::kDeclinedNumber));
        look("card-complete-" + name);
        // Token requests go to the card processor's server and not to the backend, so the hang is
        // scripted there.
        processorServer.scriptOnce("POST", QStringLiteral("/v1/tokens"), FakeAnswer::hang());
        pressPrimary();
        ASSERT_TRUE(waitShown("payment-panel-processing"));
        look("paying-" + name);
        // The script goes before the connection is dropped, so any later token request gets the
        // processor's usual answer.
        processorServer.clearScripts();
        processorServer.dropConnections();
        ASSERT_TRUE(waitShown("payment-panel-error"));
        // The decline with the processor's text.
        pressPrimary();
        ASSERT_TRUE(waitShown("payment-method-panel"));
        choose(QStringLiteral("card"));
        pressPrimary();
        ASSERT_TRUE(waitShown("payment-card-form"));
        // The card is not typed again: the retry kept it, and this time the processor answers with
        // its decline.
        pressPrimary();
        ASSERT_TRUE(waitShown("payment-panel-error"));
        look("declined-" + name);
        closeStage();

        // The code to scan with its cash-back; the confirming panel; success.
        showStage(v.size, locale);
        // paymentPages grows over the rounds, so the last entry belongs to this payment.
        reachQr(QStringLiteral("wechat_pay"), QStringLiteral("WELCOM10"));
        // Three seconds bring the countdown to 12 for the picture and stay short of the first
        // check.
        clock->advance(3s);
        // The code reads back in either theme and direction.
        EXPECT_EQ(codesShown(), QStringList {paymentPages.back()});
        look("qr-" + name);
        ASSERT_TRUE(catalogue.payPayment(*state()->paymentId()));
        // Completes the 15 seconds, so the check falls due and finds the payment paid.
        clock->advance(12s);
        ASSERT_TRUE(waitShown("payment-panel-success"));
        look("success-" + name);
        closeStage();

        showStage(v.size, locale);
        backend.scriptOnce("POST", QStringLiteral("/v1/payment"),
            FakeAnswer::success(Json {{"id", 777}, {"status", "processing"}}, "Payment created"));
        open();
        choose(QStringLiteral("alipay"));
        pressPrimary();
        ASSERT_TRUE(waitShown("payment-panel-waiting"));
        // The picture shows 11 seconds to the next check.
        clock->advance(4s);
        look("confirming-" + name);
        closeStage();

        // A failed order: the generic failure.
        showStage(v.size, locale);
        backend.scriptOnce("POST", QStringLiteral("/v1/order"), FakeAnswer::envelope(500, "Orders resting"));
        // launch() and not open(), because open() would wait for a method list that a refused
        // order never shows.
        launch();
        ASSERT_TRUE(waitShown("payment-panel-error"));
        // The error can appear while the sheet is still sliding up.
        ASSERT_TRUE(waitSheetUp());
        look("failed-" + name);
        closeStage();
    }
}

} // namespace
