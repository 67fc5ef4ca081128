// Views that cannot load: each failure comes back with its QML error and
// is logged in full, never a crash.

#include "shell/view_loader.h"

#include "log_capture.h"
#include "shell/app_main.h"

#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace {

// BROKEN_VIEWS is joined to "/" by literal concatenation, so the build must define it as a quoted
// directory path.
QUrl broken(const char* name)
{
    return QUrl::fromLocalFile(QStringLiteral(BROKEN_VIEWS "/") + QLatin1String(name));
}

struct BrokenView {
    const char* file;
    // Where the error points and what it says.
    const char* location;
    const char* message;
};

} // namespace

TEST(ViewLoaderTest, AViewThatCannotLoadReportsItsErrorsAndCreatesNothing)
{
    // The first three rows expect a line number after the file name; the last expects the file
    // name alone.
    const std::vector<BrokenView> cases = {
        {"MissingImport.qml", "MissingImport.qml:2", "module \"QtMissing.Module\" is not installed"},
        {"SyntaxError.qml", "SyntaxError.qml:5", "Expected token"},
        {"RequiredUnset.qml", "RequiredUnset.qml:4", "Required property title was not initialized"},
        {"NotAnItem.qml", "NotAnItem.qml", "the view is not an item"},
    };
    quorval::registerQmlTypes();
    for (const BrokenView& c : cases) {
        SCOPED_TRACE(c.file);
        // A new engine for each row keeps the components and imports cached for one view from
        // reaching the next.
        QQmlEngine engine;
        // Set up before the load, since it has to be listening when the error is logged.
        shell_testing::LogCapture log(QStringLiteral("quorval.views"));
        const quorval::LoadedView view = quorval::loadView(engine, broken(c.file));
        EXPECT_FALSE(view);
        EXPECT_FALSE(view.object);
        EXPECT_TRUE(view.error.contains(QLatin1String(c.location))) << view.error.toStdString();
        EXPECT_TRUE(view.error.contains(QLatin1String(c.message))) << view.error.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String(c.message))) << log.lines().join('\n').toStdString();
    }
}

TEST(ViewLoaderTest, AViewThatLoadsTakesItsInitialProperties)
{
    QQmlEngine engine;
    // The same file fails in the test above with title unset. Handing the value over at creation
    // is what satisfies a required property.
    const quorval::LoadedView view
        = quorval::loadView(engine, broken("RequiredUnset.qml"), {{QStringLiteral("title"), QStringLiteral("set")}});
    // Ends the test here on a failed load, because object is dereferenced below.
    ASSERT_TRUE(view) << view.error.toStdString();
    EXPECT_TRUE(view.error.isEmpty());
    EXPECT_EQ(view.object->property("title").toString(), "set");
}
