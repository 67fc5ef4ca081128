// Loading an app module by path, running its entry point, and the view's
// first-frame callback.

#include "channels/method_channel.h"
#include "support/test_support.h"
#include "view/view_controller.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace engine;
using testing_support::waitUntil;

namespace {

// The entry point's name is not set here, so the project's default applies. Tests that need a
// failing load build their own project instead.
EngineProject testProject()
{
    EngineProject project;
    project.appModulePath = QStringLiteral(TEST_MODULE_PATH);
    // The empty second argument is deliberate: the test below expects it to arrive as an element
    // of its own, not to be dropped.
    project.entryPointArguments = {"--route=/shop", ""};
    return project;
}

} // namespace

TEST(EngineLoading, RunsTheEntryPointWithTheArgumentsAfterTheHostSetUp)
{
    ViewController controller(400, 300, testProject());
    ASSERT_NE(controller.engine(), nullptr) << controller.error().toStdString();

    // Registered after the controller exists, as the host does: the entry
    // point runs from the event loop, so the host is still in time.
    std::optional<MethodCall> started;
    // Declared after started, which the handler writes to by reference, so the channel is
    // destroyed before its target.
    MethodChannel channel(controller.engine()->messenger(), "test/started");
    channel.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
        started = call;
        result.success();
    });

    // The handler runs only while events are processed, so the test has to wait here before it
    // reads started.
    ASSERT_TRUE(waitUntil([&] { return started.has_value(); }));
    EXPECT_EQ(started->method, "started");
    EXPECT_EQ(started->arguments, EncodableValue(EncodableList {"--route=/shop", ""}));
    ASSERT_NE(controller.view()->root(), nullptr);
    EXPECT_EQ(controller.view()->root()->objectName(), QStringLiteral("test-root"));

    // The host can call into the module over its own channel.
    MethodChannel echo(controller.engine()->messenger(), "test/echo");
    auto reply = testing_support::runTask(echo.call("echo", EncodableValue(std::int32_t {7})));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value, EncodableValue(std::int32_t {7}));
}

// Each case gets one step further into loading: the path does not exist, the file exists but will
// not load, the library loads but lacks the symbol. All three must leave both engine and view
// null, with the reason in error().
TEST(EngineLoading, FailuresNameTheModuleAndLeaveNoEngine)
{
    // A file that exists and is no library.
    QTemporaryFile text;
    ASSERT_TRUE(text.open());
    text.write("not a shared object\n");
    // The text has to be on disk before the loader opens the path. The object must also outlive
    // the loop, because QTemporaryFile deletes its file on destruction.
    text.flush();
    // expected is only a fragment of the error text, so the rest of the message, such as the path,
    // can vary.
    struct Case {
        const char* name;
        QString path;
        std::string entry;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"missing file", QStringLiteral("/nonexistent/app.so"), "QuorvalAppMain", "app module not found"},
        {"not a library", text.fileName(), "QuorvalAppMain", "cannot load app module"},
        {"no entry point", QStringLiteral(TEST_MODULE_PATH), "NoSuchEntry", "has no entry point NoSuchEntry"},
    };
    for (const auto& c : cases) {
        EngineProject project;
        project.appModulePath = c.path;
        project.entryPoint = c.entry;
        ViewController controller(100, 100, project);
        EXPECT_EQ(controller.engine(), nullptr) << c.name;
        EXPECT_EQ(controller.view(), nullptr) << c.name;
        EXPECT_TRUE(controller.error().contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << controller.error().toStdString();
    }
}

// The paths hang on the executable's folder, not on the working directory: with the program in
// /opt/demo, "data" gives /opt/demo/data/app.so.
TEST(EngineLoading, RelativeDataFolderResolvesBesideTheExecutable)
{
    const auto project = EngineProject::inDataFolder(QStringLiteral("data"));
    const QString dir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(project.appModulePath, dir + QStringLiteral("/data/app.so"));
    EXPECT_EQ(project.icuDataPath, dir + QStringLiteral("/data/icudtl.dat"));
    EXPECT_EQ(project.assetsPath, dir + QStringLiteral("/data/assets"));
}

// The callback is what shows the window, so while the window is hidden it cannot depend on a
// rendered frame. Setting the root item has to be enough to fire it.
TEST(EngineView, ShowsTheWindowOnlyOnceTheAppAttachedItsView)
{
    QQuickWindow window;
    window.resize(320, 200);
    EngineView view(320, 200);
    view.attachTo(&window);

    bool shown = false;
    view.callAfterNextFrame([&] {
        shown = true;
        window.show();
    });
    view.forceRedraw();
    // A forced redraw without a root must not fire the callback; the wait gives a wrong call time
    // to show up.
    testing_support::spin(std::chrono::milliseconds(100));
    EXPECT_FALSE(shown) << "no content yet, so no frame to show";
    EXPECT_FALSE(window.isVisible());

    view.setRoot(std::make_unique<QQuickItem>());
    ASSERT_TRUE(waitUntil([&] { return shown; }));
    EXPECT_TRUE(window.isVisible());
    // The item was created without a size, so 320 by 200 must have come from the view.
    EXPECT_EQ(view.root()->size(), QSizeF(320, 200));

    // Once visible, the callback waits for a real frame.
    bool afterFrame = false;
    view.callAfterNextFrame([&] { afterFrame = true; });
    view.forceRedraw();
    EXPECT_TRUE(waitUntil([&] { return afterFrame; }));

    window.resize(500, 260);
    EXPECT_TRUE(waitUntil([&] { return view.root()->size() == QSizeF(500, 260); }));
}
