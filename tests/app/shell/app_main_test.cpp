// main: the administrator ladder over the core channel, what each outcome
// goes on to do, and the windows shown when the local data or the
// interface cannot be opened.

#include "shell/app_main.h"

#include "app/connection/fake_core_host.h"
#include "app/core/shell_test_support.h"
#include "channels/method_channel.h"
#include "fake_app_context.h"
#include "plugins/platform_plugins.h"
#include "support/test_support.h"

#include "core/services/connectivity_service.h"
#include "core/startup_trace.h"
#include "shell/navigation/router.h"
#include "shell/root_app.h"

#include <QFileInfo>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace connection_testing;
using shell_testing::FakeAppContext;
using shell_testing::TempBaseFolder;

namespace {

// Drives the app's entry to its end against scripted host answers, then reads what it left behind:
// the calls the host received, the start-up marks, the store file and the root view held by the
// context. The messenger link joins the two halves, with the fake host on its platform side and
// the context on its app side. Marks, services and router are process-wide and outlive a run, so
// they are reset around each test. The administrator ladder decides whether the app starts at all,
// and later tests answer its first question with yes to get past it.
class AppMainTest : public ::testing::Test {
protected:
    // Declared before the context, which keeps a reference to the link's app side: members are
    // destroyed in reverse order, so the link outlives it.
    engine::MessengerLink link;
    engine::PlatformThread platform;
    FakeCoreHost host {link.platformSide(), platform.runner()};
    TempBaseFolder base;
    std::unique_ptr<FakeAppContext> context = std::make_unique<FakeAppContext>(link.appSide());

    void SetUp() override
    {
        shell_testing::resetAppSingletons();
        // A router left at the last run's location would not route (nor
        // ask its guard, which builds the providers) at this start.
        quorval::Router::instance().resetForTesting();
        quorval::registerQmlTypes();
    }
    void TearDown() override
    {
        // The app's callbacks and its view go while the singletons they may use still stand. The
        // context's destructor calls shutdown() again, which finds the callback list already
        // emptied.
        context->shutdown();
        context.reset();
        shell_testing::resetAppSingletons();
        quorval::Router::instance().resetForTesting();
    }

    // True comes back even when the ladder ends without starting the app, so a test must look at
    // context->runs to learn whether a view was attached.
    bool runMain(const QUrl& rootView = quorval::defaultRootView())
    {
        return testing_support::runTask(quorval::appMain(*context, rootView));
    }

    // A reference into the trace singleton, not a copy. The resets between runs are what let
    // contains() speak of the latest run alone.
    const QHash<QString, std::int64_t>& marks() const { return quorval::StartupTrace::instance().firstSeen(); }
};

struct AdminCase {
    std::string name;
    // Answers are listed per method in the order of its calls: two entries for checkVmxPermission
    // serve the first check and the one after the request.
    std::vector<std::pair<std::string, std::vector<MethodResponse>>> answers;
    std::vector<std::string> calls;
    // One flag settles every later expectation: the marks, the store file, the storage pointer and
    // the number of attached views agree in each case.
    bool startsApp;
};

} // namespace

TEST_F(AppMainTest, TheAdministratorLadder)
{
    // The longest path asks four times. With the first check false, the request true and the
    // second check false, User Account Control decides: off starts the app here, on leaves it to
    // the elevated copy. A declined request or a passed check ends the ladder sooner, and the app
    // starts.
    const std::vector<AdminCase> cases = {
        {"already an administrator", {{"checkVmxPermission", {ok(true)}}}, {"checkVmxPermission"}, true},
        {"elevation declined", {{"checkVmxPermission", {ok(false)}}, {"requestVmxPermission", {ok(false)}}},
            {"checkVmxPermission", "requestVmxPermission"}, true},
        {"User Account Control off",
            {{"checkVmxPermission", {ok(false), ok(false)}}, {"requestVmxPermission", {ok(true)}},
                {"isUACEnabled", {ok(false)}}},
            {"checkVmxPermission", "requestVmxPermission", "checkVmxPermission", "isUACEnabled"}, true},
        {"elevated copy started",
            {{"checkVmxPermission", {ok(false), ok(false)}}, {"requestVmxPermission", {ok(true)}},
                {"isUACEnabled", {ok(true)}}},
            {"checkVmxPermission", "requestVmxPermission", "checkVmxPermission", "isUACEnabled"}, false},
        {"elevation granted and the second check passes",
            {{"checkVmxPermission", {ok(false), ok(true)}}, {"requestVmxPermission", {ok(true)}}},
            {"checkVmxPermission", "requestVmxPermission", "checkVmxPermission"}, true},
        {"no answer about User Account Control counts as on",
            {{"checkVmxPermission", {ok(false), ok(false)}}, {"requestVmxPermission", {ok(true)}},
                {"isUACEnabled", {failure("NO_REGISTRY")}}},
            {"checkVmxPermission", "requestVmxPermission", "checkVmxPermission", "isUACEnabled"}, false},
        {"a host without the channel", {}, {"checkVmxPermission", "requestVmxPermission"}, true},
    };
    for (const AdminCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host, process state and folder for each case.
        FakeCoreHost caseHost(link.platformSide(), platform.runner());
        // A method without an entry gets no scripted answer. In the last case that holds for both
        // calls, and the ladder still asks for elevation before it starts the app.
        for (const auto& [method, answers] : c.answers)
            caseHost.answer(method, answers);
        // A new folder per case, so that the store file's existence tells of this run and not of
        // an earlier case that started the app.
        TempBaseFolder caseBase;
        // Shut down before the singletons are reset, for the same reason as in TearDown. The new
        // context starts with runs at 0, which the count below relies on.
        context->shutdown();
        context = std::make_unique<FakeAppContext>(link.appSide());
        shell_testing::resetAppSingletons();

        ASSERT_TRUE(runMain());
        // Only the ladder's own calls; the landing screen asks on after it,
        // and the tunnel provider asks for the status and the log file as
        // it is made.
        std::vector<std::string> ladder;
        for (const std::string& call : caseHost.calls())
            if (call != "getVmxStatus" && call != "getLogFilePath")
                ladder.push_back(call);
        EXPECT_EQ(ladder, c.calls);
        // The entry is marked on every path, also where the app does not start.
        EXPECT_TRUE(marks().contains("main()"));
        EXPECT_EQ(marks().contains("storage ready"), c.startsApp);
        EXPECT_EQ(marks().contains("start-up sequence begin"), c.startsApp);
        // Looked up on disk: a run that gives way to the elevated copy must not have created the
        // store.
        EXPECT_EQ(QFileInfo::exists(caseBase.storeFile()), c.startsApp);
        EXPECT_EQ(quorval::ApiService::instance().storage() != nullptr, c.startsApp);
        EXPECT_EQ(context->runs, c.startsApp ? 1 : 0);
        // Without a start runApp is never called and rootView() is null, so the view is examined
        // only for starting cases.
        if (c.startsApp) {
            ASSERT_TRUE(context->rootView());
            EXPECT_EQ(context->rootView()->objectName(), "root-app");
            EXPECT_TRUE(context->rootView()->findChild<quorval::RootApp*>());
        }
    }
}

TEST_F(AppMainTest, StorageReadyComesAfterMainAndBeforeTheStartupSequence)
{
    host.answer("checkVmxPermission", {ok(true)});
    ASSERT_TRUE(runMain());
    // QHash::value gives 0 for a missing key, which could satisfy a comparison below, so presence
    // is asserted first.
    ASSERT_TRUE(marks().contains("storage ready"));
    // Not strictly less, since two marks may fall on the same clock reading.
    EXPECT_LE(marks().value("main()"), marks().value("storage ready"));
    EXPECT_LE(marks().value("storage ready"), marks().value("start-up sequence begin"));
}

TEST_F(AppMainTest, LocalDataThatCannotBeOpenedIsShownWithItsPlace)
{
    host.answer("checkVmxPermission", {ok(true)});
    // A file where the app's folder should be.
    QFile blocker(base.folder());
    // Opening for writing creates the file, and a folder cannot then be made at the same path.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ASSERT_TRUE(runMain());
    EXPECT_FALSE(marks().contains("storage ready"));
    EXPECT_FALSE(marks().contains("start-up sequence begin"));
    // A storage failure still attaches one view, in place of the app's own; the start-up sequence
    // is what is left out.
    ASSERT_EQ(context->runs, 1);
    QQuickItem* view = context->rootView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->objectName(), "storage-failure");
    auto* location = view->findChild<QObject*>("storage-failure-detail");
    ASSERT_TRUE(location);
    EXPECT_TRUE(location->property("text").toString().contains(base.storeFile()));
    // As plain text, a path with markup characters in it is shown as it is and not interpreted.
    EXPECT_EQ(location->property("textFormat").toInt(), 0); // Text.PlainText
}

TEST_F(AppMainTest, ARootViewThatCannotLoadShowsTheFailureWindowWithItsError)
{
    host.answer("checkVmxPermission", {ok(true)});
    // The path macro is a string literal, joined to the file name at compile time.
    ASSERT_TRUE(runMain(QUrl::fromLocalFile(QStringLiteral(BROKEN_VIEWS "/MissingImport.qml"))));
    ASSERT_EQ(context->runs, 1);
    QQuickItem* view = context->rootView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->objectName(), "interface-failure");
    auto* reason = view->findChild<QObject*>("interface-failure-reason");
    ASSERT_TRUE(reason);
    const QString text = reason->property("text").toString();
    // The message has to lead to the place of the error, so it carries the file name and the line
    // of the bad import.
    EXPECT_TRUE(text.contains("MissingImport.qml:2")) << text.toStdString();
    EXPECT_TRUE(text.contains("module \"QtMissing.Module\" is not installed")) << text.toStdString();
    EXPECT_EQ(reason->property("textFormat").toInt(), 0); // Text.PlainText
}

TEST_F(AppMainTest, TheChannelLetsGoOfTheMessengerAtShutdown)
{
    host.answer("checkVmxPermission", {ok(true)});
    // A second channel on the same link, set up before the run because the network monitor asks
    // from the start.
    engine::MethodChannel connectivityHost(link.platformSide(), engine::plugins::connectivity::kMethodChannel);
    connectivityHost.setMethodCallHandler([](const engine::MethodCall&, engine::MethodResult result) {
        result.success(engine::EncodableList {engine::EncodableValue(std::string("wifi"))});
    });
    ASSERT_TRUE(runMain());
    // The network monitor listens to the connectivity service from the start.
    quorval::ConnectivityService* connectivity = quorval::ConnectivityService::existingInstance();
    ASSERT_TRUE(connectivity);
    // Two optionals are nested: the outer one is filled in both checks of this test, the inner one
    // holds the list. Here that is "wifi"; after the shutdown it is empty, meaning no answer.
    EXPECT_EQ(testing_support::runTask(connectivity->checkConnectivity()),
        std::optional<std::optional<QStringList>>(QStringList {"wifi"}));

    context->shutdown();
    // After the engine's messenger is gone, the channels answer their
    // fallbacks without touching it (closing the stream later would
    // cancel through a messenger that is gone).
    auto status = testing_support::runTask(quorval::VmxChannel::instance().getVmxStatus());
    // No status was scripted, and after the shutdown none could arrive, so this is the channel's
    // own fallback.
    EXPECT_EQ(status, "STOPPED");
    EXPECT_EQ(testing_support::runTask(connectivity->checkConnectivity()),
        std::optional<std::optional<QStringList>>(std::optional<QStringList> {}));
}
