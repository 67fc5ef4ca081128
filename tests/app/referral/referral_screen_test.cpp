// The referral page's state: which loads each tab starts, and the poster
// saved through the real gallery-saver plug-in and read back.

#include "channels/binary_messenger.h"
#include "channels/platform_thread.h"
#include "core/services/gallery_saver.h"
#include "core/services/share_sheet.h"
#include "plugins/gallery_saver/gallery_saver_plugin.h"
#include "plugins/share/share_plugin.h"
#include "referral/referral_links.h"
#include "referral/referral_screen.h"
#include "support/qr_reader.h"
#include "support/test_support.h"
#include "view/plugin_registrar.h"

#include "api/api_provider.h"
#include "api/api_service.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

using namespace quorval;

namespace {

// Fake loads write their names into a list, and the tests compare that list with what a tab should
// start and in which order. ReferralScreenTest owns the list, the sign-in flag and the messages;
// the screens it makes refer back to it, so they must not outlive it. PosterSaveTest adds a
// messenger link, the two plug-ins and a visible QML stage, so that a saved or shared poster can
// be read back and its QR code decoded. It installs process-wide hooks in SetUp that TearDown must
// clear.
class FakeLoads final : public ReferralLoads {
public:
    explicit FakeLoads(QStringList* calls, bool* signedIn)
        : calls_(calls)
        , signedIn_(signedIn)
    {
    }
    // Read through the pointer at each call, so a test can change the flag after the screen
    // exists.
    bool isLoggedIn() const override { return *signedIn_; }
    QCoro::Task<> loadReferralCode() override
    {
        calls_->append(QStringLiteral("code"));
        // Without a gate the load finishes at once. With one it stops here until the timer fires,
        // and the second entry then marks the moment of the answer.
        if (codeGate) {
            co_await qCoro(codeGate, &QTimer::timeout);
            calls_->append(QStringLiteral("code answered"));
        }
    }
    QCoro::Task<> loadReferralShortDomains() override { return note(QStringLiteral("domains")); }
    QCoro::Task<> loadReferralRules() override { return note(QStringLiteral("rules")); }
    QCoro::Task<> loadDownline() override { return note(QStringLiteral("downline")); }
    QCoro::Task<> loadCommissionData(bool force) override
    {
        // The exclamation mark is how the expected lists tell a forced load from an ordinary one.
        return note(force ? QStringLiteral("commission!") : QStringLiteral("commission"));
    }

    // When set, the code's answer arrives when this single-shot timer fires.
    QTimer* codeGate = nullptr;

private:
    // The name is passed by value because a coroutine keeps its own copy of such a parameter.
    // QCoro tasks start running when called, so the entry is in the list before the caller gets
    // the task.
    QCoro::Task<> note(QString name)
    {
        calls_->append(name);
        co_return;
    }
    QStringList* calls_;
    bool* signedIn_;
};

class ReferralScreenTest : public ::testing::Test {
protected:
    std::unique_ptr<ApiProvider> api = std::make_unique<ApiProvider>(ApiService::instance());
    QStringList calls;
    bool signedIn = true;
    QStringList messages;

    // Handed to the loads when the screen asks for them, so a test must set it before making the
    // screen.
    QTimer* codeGate = nullptr;

    std::unique_ptr<ReferralScreen> makeScreen()
    {
        ReferralScreen::Dependencies dependencies;
        dependencies.api = [this] { return api.get(); };
        // Each set of loads made here writes to the same list and reads the same flag.
        dependencies.loads = [this](ApiProvider*) {
            auto loads = std::make_unique<FakeLoads>(&calls, &signedIn);
            loads->codeGate = codeGate;
            return loads;
        };
        // The prefix lets one list check both the text and the kind of message.
        dependencies.showMessage = [this](QQuickItem*, bool error, const QString& text) {
            messages << (error ? QStringLiteral("error: ") : QStringLiteral("success: ")) + text;
        };
        // Plain copying does nothing here, so it cannot be what fills the clipboard in the share
        // tests.
        dependencies.copyText = [](const QString&) {};
        return std::make_unique<ReferralScreen>(dependencies);
    }

    // Emptying the list on each read means the next read shows only what was started since.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }
};

} // namespace

TEST_F(ReferralScreenTest, EachTabLoadsItsSetOnce)
{
    // One screen goes through all the steps, and each expectation depends on the marks left by the
    // steps before it, so their order cannot be changed.
    auto screen = makeScreen();
    using L = QStringList;
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList loads;
        QSet<int> marked;
    };
    // Loads are shared between tabs, so opening the tiers also marks invite (0) and team (2). A
    // refresh drops the other marks: on the team it leaves {2}, and going back to the tiers then
    // loads code, domains and rules but not the downline. After the earnings refresh leaves {3},
    // the invite tab has to load its two again.
    const Step steps[] = {
        {"the tiers tab first", [&] { screen->setCurrentTab(1); }, L {"code", "domains", "rules", "downline"},
            {0, 1, 2}},
        {"then the team: nothing more", [&] { screen->setCurrentTab(2); }, L {}, {0, 1, 2}},
        {"refresh on the team: only its downline", [&] { screen->refresh(); }, L {"downline"}, {2}},
        {"then the tiers: code, domains, rules, not the downline", [&] { screen->setCurrentTab(1); },
            L {"code", "domains", "rules"}, {0, 1, 2}},
        {"refresh on the tiers: all four again", [&] { screen->refresh(); }, L {"code", "domains", "rules", "downline"},
            {0, 1, 2}},
        {"the earnings, not forced", [&] { screen->setCurrentTab(3); }, L {"commission"}, {0, 1, 2, 3}},
        {"a revisit loads nothing",
            [&] {
                // Both tabs are already marked, so neither switch may start a load.
                screen->setCurrentTab(0);
                screen->setCurrentTab(3);
            },
            L {}, {0, 1, 2, 3}},
        {"refresh forces the earnings", [&] { screen->refresh(); }, L {"commission!"}, {3}},
        {"the invite tab", [&] { screen->setCurrentTab(0); }, L {"code", "domains"}, {0, 3}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // The fake loads record without waiting, so the list can be read straight after the step.
        EXPECT_EQ(take(), step.loads);
        EXPECT_EQ(screen->loadedTabs(), step.marked);
    }
}

// The downline's depth comes with the code's answer: a tab that needs the
// downline while the code is on its way asks for it only after the answer.
TEST_F(ReferralScreenTest, TheDownlineWaitsForTheCodeOnItsWay)
{
    // Both the tiers and the team need the downline.
    for (const int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        QTimer gate;
        gate.setSingleShot(true);
        codeGate = &gate;
        auto screen = makeScreen();
        // Starts the code load, which stops at the gate. The task is kept so that it can be
        // finished at the end.
        auto invite = screen->loadTab(0);
        screen->setCurrentTab(tab);
        // Taking the list here leaves the answer and the downline to the second batch, where their
        // order is compared.
        const QStringList before = take();
        EXPECT_FALSE(before.contains(QStringLiteral("downline"))) << before.join(QLatin1Char(',')).toStdString();
        // A zero timeout still needs a turn of the event loop, so the answer comes during the wait
        // below and not on this line.
        gate.start(0);
        ASSERT_TRUE(testing_support::waitUntil([&] { return calls.contains(QStringLiteral("downline")); }));
        const QStringList after = take();
        EXPECT_LT(after.indexOf(QStringLiteral("code answered")), after.indexOf(QStringLiteral("downline")));
        // The invite task has to end before the gate it was waiting on goes out of scope.
        ASSERT_TRUE(testing_support::runTask(std::move(invite)));
    }
}

TEST_F(ReferralScreenTest, SignedOutLoadsAndMarksNothing)
{
    signedIn = false;
    auto screen = makeScreen();
    // Loading is forced on all four tabs, so an existing mark cannot be the reason that nothing
    // starts.
    for (int tab = 0; tab < 4; ++tab)
        ASSERT_TRUE(testing_support::runTask(screen->loadTab(tab, true)));
    EXPECT_TRUE(take().isEmpty());
    EXPECT_TRUE(screen->loadedTabs().isEmpty());
}

TEST(ReferralScreenStaticTest, GalleryNamesCarryMilliseconds)
{
    // The last three digits, 123, are the part that would be missing if the time were cut to
    // seconds.
    EXPECT_EQ(ReferralScreen::galleryFileName(QStringLiteral("DEMO42"), 1765929600123),
        QStringLiteral("quorval_referral_DEMO42_1765929600123"));
}

// The poster saved through the host's gallery plug-in and shared through its
// share plug-in (the clipboard, on a desktop) over a real messenger link,
// into a pictures folder of the test's own.
class PosterSaveTest : public ReferralScreenTest {
protected:
    // Members are built in the order they are declared: the pictures path needs this folder, and
    // the registrar below needs the link and the platform thread.
    QTemporaryDir root;
    QString pictures = root.filePath(QStringLiteral("Pictures"));
    engine::MessengerLink link;
    engine::PlatformThread platform;
    std::unique_ptr<engine::PluginRegistrar> registrar
        = std::make_unique<engine::PluginRegistrar>("test", link.platformSide(), platform.runner());
    std::unique_ptr<ChannelGallerySaver> saver;
    std::unique_ptr<ChannelShareSheet> sheet;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> stage;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(pictures));
        // The plug-in asks this function for its folder, which keeps the files out of the user's
        // own pictures.
        engine::plugins::RegisterGallerySaverPlugin(*registrar, [this] { return pictures; });
        // The saver talks from the app side of the link and the plug-in answers on the platform
        // side, so a save crosses the messenger as a real call would.
        saver = std::make_unique<ChannelGallerySaver>(&link.appSide());
        setGallerySaverForTesting(saver.get());
        engine::plugins::RegisterSharePlugin(*registrar);
        sheet = std::make_unique<ChannelShareSheet>(&link.appSide());
        setShareSheetForTesting(sheet.get());
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(POSTER_STAGE_QML)));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        // The cast gives null if the root is not a visual item, which the next check catches.
        stage.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(stage);
        // This sets the visual parent only; the stage is still owned by its unique_ptr.
        stage->setParentItem(window.contentItem());
        window.resize(480, 900);
        window.show();
        // The poster is captured from a rendered scene, so the window must be on screen before a
        // test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        // The hooks hold bare pointers to the saver and the sheet, so they are cleared while both
        // still exist.
        setGallerySaverForTesting(nullptr);
        setShareSheetForTesting(nullptr);
        // The stage goes while its window and QML engine are still alive, and the registrar before
        // the link it was built on.
        stage.reset();
        registrar.reset();
    }

    // A folder that does not exist yet lists as empty, so this also works before the first save.
    QStringList saved() const { return QDir(pictures + QStringLiteral("/Quorval")).entryList(QDir::Files); }
};

TEST_F(PosterSaveTest, SavedPosterReadsBackToItsLink)
{
    const QString code = QStringLiteral("DEMO42");
    // The short and the main link differ in length and so in their QR pattern; both have to
    // survive the trip.
    for (const QString& target : {shortReferralLink(code, QStringLiteral("go.quorval.test")), referralLink(code)}) {
        SCOPED_TRACE(target.toStdString());
        stage->setProperty("link", target);
        stage->setProperty("code", code);
        auto screen = makeScreen();
        screen->setPoster(stage->property("capture").value<QQuickItem*>());
        // Gives the scene time to draw the new link before it is captured.
        QTest::qWait(50);
        // The second pass finds the first pass's file here, so the new file is found by removing
        // the earlier names.
        const QStringList before = saved();
        ASSERT_TRUE(testing_support::runTask(screen->savePosterToGallery(code)));
        // Taking the message out leaves the list ready for the next pass.
        EXPECT_EQ(messages.takeLast(), QStringLiteral("success: QR code saved to gallery"));
        QStringList added = saved();
        for (const QString& name : before)
            added.removeAll(name);
        ASSERT_EQ(added.size(), 1);
        // Thirteen digits are the milliseconds, and a numbered ending is allowed after them.
        static const QRegularExpression pattern(QStringLiteral("^quorval_referral_DEMO42_\\d{13}(_\\d+)?\\.png$"));
        EXPECT_TRUE(pattern.match(added[0]).hasMatch()) << added[0].toStdString();
        const QImage image(pictures + QStringLiteral("/Quorval/") + added[0]);
        ASSERT_FALSE(image.isNull());
        const QQuickItem* capture = stage->property("capture").value<QQuickItem*>();
        // One image pixel per logical pixel of the white area.
        EXPECT_EQ(image.size(), QSize(qRound(capture->width()), qRound(capture->height())));
        // Comparing whole lists also requires that the picture holds exactly one readable code.
        EXPECT_EQ(quorval_testing::readQrCodes(image), QStringList {target});
    }
}

// The shared picture is the saved one: the whole white area at one pixel per
// logical pixel, reading back to its link; the user is told it was copied,
// and told nothing once the page is gone.
TEST_F(PosterSaveTest, TheSharedPosterIsTheSavedOneAndTheUserIsToldItWasCopied)
{
    const QString code = QStringLiteral("DEMO42");
    const QString target = shortReferralLink(code, QStringLiteral("go.quorval.test"));
    stage->setProperty("link", target);
    stage->setProperty("code", code);
    auto screen = makeScreen();
    screen->setPoster(stage->property("capture").value<QQuickItem*>());
    QTest::qWait(50);
    ASSERT_TRUE(testing_support::runTask(screen->savePosterToGallery(code)));
    ASSERT_EQ(saved().size(), 1);
    const QImage savedImage(pictures + QStringLiteral("/Quorval/") + saved().front());
    ASSERT_FALSE(savedImage.isNull());

    // Clearing both keeps an earlier copy or message from passing for this one.
    QGuiApplication::clipboard()->clear();
    messages.clear();
    ASSERT_TRUE(testing_support::runTask(screen->sharePoster(stage.get(), target, code)));
    // The clipboard owns this object, so the picture and the text are read from it before the
    // second share below.
    const QMimeData* shared = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(shared && shared->hasFormat(QStringLiteral("image/png")));
    const QImage sharedImage = QImage::fromData(shared->data(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(sharedImage.size(), savedImage.size());
    EXPECT_EQ(quorval_testing::readQrCodes(sharedImage), QStringList {target});
    // The text beside the picture is the link alone, without the code.
    EXPECT_EQ(shared->text(), target);
    EXPECT_EQ(messages, QStringList {QStringLiteral("success: Copied to clipboard")});

    // A share answered after the page went tells nobody.
    messages.clear();
    // The task is started and the page disposed of before the task is run to its end. It must
    // still finish, but without a message.
    auto late = screen->sharePoster(stage.get(), target, code);
    screen->dispose();
    ASSERT_TRUE(testing_support::runTask(std::move(late)));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(PosterSaveTest, APosterNotOnScreenSavesNothing)
{
    auto screen = makeScreen();
    ASSERT_TRUE(testing_support::runTask(screen->savePosterToGallery(QStringLiteral("DEMO42"))));
    // No poster was set, so there is nothing to capture and the user gets an error.
    EXPECT_EQ(messages, QStringList {QStringLiteral("error: Unable to capture QR code")});
    // Now a poster exists but its stage is hidden, which has to be refused in the same way.
    stage->setVisible(false);
    screen->setPoster(stage->property("capture").value<QQuickItem*>());
    ASSERT_TRUE(testing_support::runTask(screen->savePosterToGallery(QStringLiteral("DEMO42"))));
    // The list was not cleared in between, so two means one message for each attempt.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(saved().isEmpty());
}

// The link rows' share goes through the same plug-in: the code and the link
// land on the clipboard as text, and the user is told so.
TEST_F(PosterSaveTest, ASharedLinkIsOnTheClipboardAndTheUserIsToldSo)
{
    const QString code = QStringLiteral("DEMO42");
    const QString target = shortReferralLink(code, QStringLiteral("go.quorval.test"));
    auto screen = makeScreen();
    QGuiApplication::clipboard()->clear();
    messages.clear();
    ASSERT_TRUE(testing_support::runTask(screen->shareReferralText(stage.get(), code, target)));
    // The code comes first on a line of its own, then the link, unlike the poster's share, which
    // carries only the link as text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Referral Code: DEMO42\n") + target);
    EXPECT_EQ(messages, QStringList {QStringLiteral("success: Copied to clipboard")});
}
