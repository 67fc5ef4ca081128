// The open service log while lines keep coming: a reader scrolled up keeps
// the lines in view, one at the bottom sees the newest line.

#include "app/shell_navigation/quick_stage.h"

#include "connection/dashboard/dashboard_screen.h"
#include "core/services/responsive_metrics.h"
#include "dashboard_view_defaults.h"
#include "fake_dashboard_services.h"

#include <QCoreApplication>
#include <QFont>

#include <gtest/gtest.h>

using dashboard_testing::FakeDashboard;
using quick_testing::QuickStage;
using quorval::DashboardScreen;
using testing_support::waitUntil;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QStringList numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines.push_back(QStringLiteral("[I] line %1").arg(i));
    return lines;
}

class ServiceLogViewTest : public ::testing::Test {
protected:
    FakeDashboard fakes;
    std::optional<dashboard_testing::DashboardViewDefaults> defaults;
    std::unique_ptr<QuickStage> stage;
    QQuickItem* list = nullptr;
    int written = 0;

    void SetUp() override
    {
        quick_testing::showTheme(false);
        fakes.clock->onSettle = settle;
        fakes.settings->logsShown = true;
        defaults.emplace(fakes);
    }
    void TearDown() override
    {
        stage.reset();
        defaults.reset();
    }

    // The dashboard with its log open over `lines` lines.
    void show(int lines)
    {
        write(lines);
        stage
            = std::make_unique<QuickStage>(QUrl::fromLocalFile(QStringLiteral(DASHBOARD_STAGE_QML)), QSize(1000, 800));
        ASSERT_TRUE(waitUntil([&] { return state() && state()->hasTunnel(); }));
        state()->toggleLogs();
        list = stage->find(QStringLiteral("dashboard-log-lines"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->property("count").toInt() == lines; }));
    }

    DashboardScreen* state() const
    {
        QObject* screen = stage->item()->property("screen").value<QObject*>();
        return screen ? screen->property("screenState").value<DashboardScreen*>() : nullptr;
    }

    // New lines from the host, each followed by the provider's notice, as a
    // tick of the tail brings them.
    void write(int count)
    {
        fakes.tunnel->lines.append(numbered(written + 1, written + count));
        written += count;
        Q_EMIT fakes.tunnel->changed();
    }
    // A few ticks of one line each, and what the view makes of them.
    void writeTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            write(1);
            settle();
        }
        QMetaObject::invokeMethod(list, "forceLayout");
    }

    qreal contentY() const { return list->property("contentY").toReal(); }
    bool atEnd() const { return list->property("atYEnd").toBool(); }
    // Where the reader drags the content to; the list's height estimate of
    // the rows not yet shown settles on the way.
    void scrollTo(qreal y)
    {
        list->setProperty("contentY", y);
        QMetaObject::invokeMethod(list, "forceLayout");
    }
    void scrollToTheEnd()
    {
        for (int i = 0; i < 20 && !atEnd(); ++i)
            scrollTo(list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height());
        ASSERT_TRUE(atEnd());
    }

    // The line shown `y` below the top of the list's box.
    QString lineShownAt(qreal y) const
    {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(qreal, list->width() / 2),
            Q_ARG(qreal, contentY() + y));
        return row ? row->property("text").toString() : QStringLiteral("<none>");
    }
    std::string topLine() const { return lineShownAt(1).toStdString(); }
    std::string bottomLine() const { return lineShownAt(list->height() - 1).toStdString(); }
    std::string newest() const { return QStringLiteral("[I] line %1").arg(written).toStdString(); }
};

TEST_F(ServiceLogViewTest, AReaderScrolledUpKeepsTheLinesInView)
{
    // Below the limit the rows only grow; at it the oldest leave as well.
    for (int lines : {200, 7000}) {
        SCOPED_TRACE(lines);
        written = 0;
        fakes.tunnel->lines.clear();
        ASSERT_NO_FATAL_FAILURE(show(lines));
        ASSERT_NO_FATAL_FAILURE(scrollToTheEnd());
        // Up by a few boxes.
        scrollTo(contentY() - 3 * list->height());
        const std::string top = topLine();
        ASSERT_TRUE(top.starts_with("[I] line ")) << top;
        ASSERT_NE(top, "[I] line 1");

        writeTicks(3);
        EXPECT_EQ(topLine(), top);
        EXPECT_FALSE(atEnd());
        EXPECT_EQ(list->property("count").toInt(), std::min(lines + 3, 7000));
        stage.reset();
    }
}

TEST_F(ServiceLogViewTest, AtTheBottomTheNewestLineStaysInView)
{
    struct Case {
        const char* name;
        int lines;
        bool scrolled; // else the reader never moved
    };
    const Case cases[] = {
        {"a short log that grows past the box", 3, false},
        {"a long log, scrolled to its end", 200, true},
        {"a full log, scrolled to its end", 7000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        written = 0;
        fakes.tunnel->lines.clear();
        ASSERT_NO_FATAL_FAILURE(show(c.lines));
        if (c.scrolled) {
            ASSERT_NO_FATAL_FAILURE(scrollToTheEnd());
        }
        writeTicks(40);
        ASSERT_TRUE(waitUntil([&] { return bottomLine() == newest(); })) << bottomLine();
        EXPECT_TRUE(atEnd());
        stage.reset();
    }
}

} // namespace

// The box's lines are in the monospace face at the scaled size 11.
TEST_F(ServiceLogViewTest, TheLinesFollowTheLayoutMetrics)
{
    ASSERT_NO_FATAL_FAILURE(show(3));
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(
        list, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(qreal, list->width() / 2), Q_ARG(qreal, contentY() + 1));
    ASSERT_TRUE(row);
    const double expected = quorval::ResponsiveMetrics::forWindow(QSizeF(stage->window().size())).fontSize(11);
    ASSERT_NE(qRound(expected), 11);
    EXPECT_NEAR(row->property("font").value<QFont>().pixelSize(), expected, 1.0);
}
