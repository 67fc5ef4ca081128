// The connect button, the pose switcher and the page layout views, rendered.

#include "connection/visuals/connection_visuals.h"
#include "core/theme.h"
#include "core/theme_state.h"
#include "core/view_loader.h"
#include "shell/app_main.h"
#include "support/quick_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using testing_support::findItem;
using testing_support::saveForLooking;

// Loads one view at a time into a real window. The theme and the asset root are process-wide, so
// TearDown() puts both back for the next test. A pointer returned by load() or find() stays valid
// until the next load or the end of the test.
class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The types and the import path have to be known before a component is created, or its
        // imports would not resolve.
        quorval::registerQmlTypes();
        engine.addImportPath(QStringLiteral("qrc:/"));
        quorval::ThemeState::instance().show(quorval::lightTheme());
    }
    void TearDown() override
    {
        // The view goes first, so that it isn't there to react when the asset root and the theme
        // change.
        item.reset();
        quorval::ConnectionVisuals::setAssetRoot(QUrl(QStringLiteral("qrc:/")));
        quorval::ThemeState::instance().show(quorval::lightTheme());
    }

    QQuickItem* load(const QUrl& url, QSize size)
    {
        QQmlComponent component(&engine, url);
        return place(component, size);
    }
    QQuickItem* loadText(const QByteArray& qml, QSize size)
    {
        QQmlComponent component(&engine);
        // The imports are put in front so that a test passes just the element. Inline text has no
        // location of its own; the qrc URL gives relative paths a base.
        component.setData(
            "import QtQuick\nimport Quorval.Ui\nimport Quorval.Shop\n" + qml, QUrl(QStringLiteral("qrc:/inline.qml")));
        return place(component, size);
    }
    // Shared end of both loaders. A view that can't be created fails the test and returns null,
    // which callers check before going on.
    QQuickItem* place(QQmlComponent& component, QSize size)
    {
        quorval::LoadedView view = quorval::createView(component);
        EXPECT_TRUE(view) << view.error.toStdString();
        // Assigning here destroys a view loaded earlier. The fixture keeps ownership, because
        // setParentItem() below sets the visual parent and not the owner.
        item = std::move(view.object);
        if (!item)
            return nullptr;
        window.resize(size);
        item->setParentItem(window.contentItem());
        item->setSize(size);
        window.show();
        // Waiting for exposure matters because an unexposed window may not render or take part in
        // animations and clicks.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return item.get();
    }
    QQuickItem* find(const QString& key) const { return findItem(item.get(), key); }
    QImage grab()
    {
        // The wait lets fades and other running animations come to rest before the picture is
        // taken.
        testing_support::spin(700ms);
        return window.grabWindow();
    }

    // Declared before the view so that the engine is destroyed after it; an engine must outlive
    // the objects it created.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;
};

const QUrl kStage = QUrl::fromLocalFile(QStringLiteral(VISUALS_STAGE_QML));

TEST_F(ViewsTest, EachStateShowsItsPoseAndOnlyTheChangingOnesPulse)
{
    ASSERT_TRUE(load(kStage, {900, 520}));
    struct Case {
        const char* state;
        bool pulses;
    };
    for (const Case& c : std::vector<Case> {
             {"disconnected", false}, {"connecting", true}, {"connected", false}, {"disconnecting", true}}) {
        QQuickItem* button = find(QStringLiteral("state-button-") + c.state);
        ASSERT_TRUE(button) << c.state;
        EXPECT_TRUE(findItem(button, QStringLiteral("connection-pose-") + c.state)) << c.state;
        EXPECT_TRUE(findItem(button, "connection-shared-scene"));
        QQuickItem* face = findItem(button, QStringLiteral("connect-button-face"));
        ASSERT_TRUE(face) << c.state;
        if (c.pulses) {
            // 0.987 is the scale at rest, so a value above it shows that the pulse has started.
            EXPECT_TRUE(testing_support::waitUntil([&] { return face->scale() > 0.987; })) << c.state;
        } else {
            // A while later it has still not moved.
            testing_support::spin(80ms);
            EXPECT_DOUBLE_EQ(face->scale(), 0.987) << c.state;
        }
    }
    // The pictures are saved for a person to look at; nothing is asserted about them here.
    for (bool dark : {false, true}) {
        quorval::ThemeState::instance().show(dark ? quorval::darkTheme() : quorval::lightTheme());
        saveForLooking(grab(), dark ? "connect_button_states_dark.png" : "connect_button_states_light.png");
    }
}

TEST_F(ViewsTest, ANewStateReplacesThePoseAndALabelAloneKeepsThePulse)
{
    ASSERT_TRUE(load(kStage, {900, 520}));
    QQuickItem* button = find("tested-button");
    ASSERT_TRUE(button);
    button->setProperty("status", "STARTED");
    button->setProperty("busy", true);
    // Started and busy together mean that the tunnel is on its way down, hence "disconnecting" and
    // not "connecting".
    EXPECT_EQ(button->property("visualState").toString(), "disconnecting");
    // The old pose may stay in the tree while the new one comes in, so its removal is awaited
    // instead of checked at once.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !findItem(button, "connection-pose-disconnected"); }, 2s));
    EXPECT_TRUE(findItem(button, "connection-pose-disconnecting"));

    QQuickItem* face = findItem(button, QStringLiteral("connect-button-face"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return face->scale() > 0.987; }));
    button->setProperty("label", "Disconnecting");
    // A label alone changes nothing: a while later it still pulses.
    testing_support::spin(30ms);
    // Ending the pulse would take the scale back to 0.987, as the change to "INVALID" below does.
    EXPECT_GT(face->scale(), 0.987);

    // An unknown status that isn't busy counts as disconnected, which doesn't pulse, so the face
    // has to return to its resting scale.
    button->setProperty("status", "INVALID");
    button->setProperty("busy", false);
    EXPECT_TRUE(testing_support::waitUntil([&] { return face->scale() == 0.987; }));
    EXPECT_DOUBLE_EQ(face->scale(), 0.987);
}

TEST_F(ViewsTest, TheButtonIsOneAccessibleNodeAndDoesNothingWhenDisabled)
{
    ASSERT_TRUE(load(kStage, {900, 520}));
    QQuickItem* button = find("tested-button");
    QQuickItem* face = findItem(button, QStringLiteral("connect-button-face"));
    // Accessible is an attached property, which property() can't read by its dotted name, so it is
    // evaluated as QML in the face's own context.
    QQmlExpression name(qmlContext(face), face, QStringLiteral("Accessible.name"));
    EXPECT_EQ(name.evaluate().toString(), "Connect. Not protected");
    QQmlExpression role(qmlContext(face), face, QStringLiteral("Accessible.role === Accessible.Button"));
    EXPECT_TRUE(role.evaluate().toBool());
    // Mouse events take window coordinates, so the centre is mapped out of the face, which also
    // takes its scale into account.
    const QPointF centre = face->mapToScene(QPointF(face->width() / 2, face->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(item->property("presses").toInt(), 1);
    button->setEnabled(false);
    // The same click at the same point leaves the count at 1, which rules out a missed position as
    // the reason.
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(item->property("presses").toInt(), 1);
}

TEST_F(ViewsTest, AMissingPictureShowsTheFallbackIcon)
{
    QTemporaryDir empty;
    // The root is changed before the stage loads, so its pictures are looked up in an empty
    // folder. The trailing slash makes a relative URL resolve inside that folder and not beside
    // it.
    quorval::ConnectionVisuals::setAssetRoot(QUrl::fromLocalFile(empty.path() + "/"));
    ASSERT_TRUE(load(kStage, {900, 520}));
    QQuickItem* pose = find("tested-pose");
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            auto* icon = findItem(pose, "connection-pose-fallback");
            return icon && icon->isVisible();
        },
        2s));
    EXPECT_EQ(findItem(pose, "connection-pose-fallback")->property("codePoint").toInt(), 0xF3ED);
    pose->setProperty("visualState", "connected");
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            // The search is limited to the new pose's layer, because the outgoing layer can still
            // hold a fallback icon with the same object name. The layer may not exist yet on the
            // first tries.
            auto* layer = findItem(pose, "connection-pose-connected");
            auto* icon = layer ? findItem(layer, "connection-pose-fallback") : nullptr;
            return icon && icon->isVisible() && icon->property("codePoint").toInt() == 0xF058;
        },
        2s));
    for (bool dark : {false, true}) {
        quorval::ThemeState::instance().show(dark ? quorval::darkTheme() : quorval::lightTheme());
        saveForLooking(grab(), dark ? "connect_button_fallback_dark.png" : "connect_button_fallback_light.png");
    }
}

TEST_F(ViewsTest, TheDecodeWidthFollowsThePoseArea)
{
    ASSERT_TRUE(load(kStage, {900, 520}));
    QQuickItem* pose = find("tested-pose");
    auto* picture = findItem(pose, "connection-pose-picture");
    ASSERT_TRUE(picture);
    // 200 x 220 less the insets: 176 x 183, so 183 at ratio 1 becomes 256.
    EXPECT_EQ(picture->property("sourceSize").toSize().width(), 256);
}

TEST_F(ViewsTest, TwoPanesSideBySideFrom720AndTheHeaderWithItsActionsOnly)
{
    ASSERT_TRUE(load(kStage, {900, 520}));
    QQuickItem* panes = item->property("panes").value<QQuickItem*>();
    QQuickItem* a = find("pane-a");
    QQuickItem* b = find("pane-b");
    // One pixel below the breakpoint the panes are stacked: the second starts at 56 and is 60
    // high, which gives the total of 116. The values are read without waiting, so the layout has
    // to follow the width at once.
    panes->setWidth(719);
    EXPECT_EQ(b->x(), 0);
    EXPECT_EQ(b->y(), 56);
    EXPECT_EQ(panes->height(), 116);
    panes->setWidth(720);
    // Side by side with a gap of 20: (720 - 20) / 2 = 350 for each pane, and the second starts at
    // 350 + 20 = 370. The height is then that of the highest pane, 60.
    EXPECT_EQ(a->width(), 350);
    EXPECT_EQ(b->x(), 370);
    EXPECT_EQ(b->y(), 0);
    EXPECT_EQ(panes->height(), 60);

    QQuickItem* title = find("page-header-title");
    ASSERT_TRUE(title);
    // The title item exists even when it has nothing to show, so its visibility is tested and not
    // its absence.
    EXPECT_FALSE(title->isVisible());
    EXPECT_TRUE(find("header-action")->isVisible());
}

TEST_F(ViewsTest, TheProductGridFillsRowsAndStretchesTilesToTheRow)
{
    const QByteArray qml = R"(
ProductGrid {
    ProductTile { title: "One"; actionLabel: "Buy" }
    ProductTile { title: "Two"; actionLabel: "Buy"; badge: "Best value"; subtitle: "A longer subtitle that wraps over more than one line of the tile" }
    ProductTile { title: "Three"; actionLabel: "Buy" }
    ProductTile { title: "Four"; actionLabel: "Buy" }
    ProductTile { title: "Five"; actionLabel: "Buy" }
})";
    QQuickItem* grid = loadText(qml, {700, 900});
    ASSERT_TRUE(grid);
    QQuickItem* cells = find("product-grid-cells");
    ASSERT_TRUE(cells);
    const QList<QQuickItem*> tiles = cells->childItems();
    ASSERT_EQ(tiles.size(), 5);
    // Three columns with two gaps of 14 leave (700 - 28) / 3 = 224 for a tile. The fifth tile is
    // in the second column of the second row, so its x is 224 + 14 = 238.
    const qreal cell = (700 - 2 * 14) / 3.0;
    // Tiles are placed some time after loading; once the last one is in position the others can be
    // read.
    EXPECT_TRUE(testing_support::waitUntil([&] { return tiles[4]->x() == cell + 14; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(tiles[i]->width(), cell) << i;
        EXPECT_DOUBLE_EQ(tiles[i]->x(), (i % 3) * (cell + 14)) << i;
    }
    EXPECT_EQ(tiles[0]->height(), tiles[1]->height());
    EXPECT_EQ(tiles[2]->height(), tiles[1]->height());
    // The row is as high as its highest tile, whatever height the grid is given.
    EXPECT_EQ(tiles[1]->height(), tiles[1]->implicitHeight());
    EXPECT_GT(tiles[1]->implicitHeight(), tiles[0]->implicitHeight());
    // The second row starts one gap below the first. Its own height comes from its own tiles and
    // isn't stretched to the tall first row.
    EXPECT_EQ(tiles[3]->y(), tiles[0]->height() + 14);
    EXPECT_EQ(tiles[3]->height(), tiles[3]->implicitHeight());
    // No gap follows the last row, so the grid ends where its last tile ends.
    EXPECT_EQ(grid->implicitHeight(), tiles[3]->y() + tiles[3]->height());
    saveForLooking(grab(), "product_grid_700.png");

    // 339 is just too narrow for two columns, so the tiles take the full width and stack.
    grid->setWidth(339);
    EXPECT_TRUE(testing_support::waitUntil([&] { return tiles[4]->width() == 339; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(tiles[i]->width(), 339) << i;
        EXPECT_DOUBLE_EQ(tiles[i]->x(), 0) << i;
    }
    EXPECT_GT(tiles[4]->y(), tiles[3]->y());

    // A hidden tile leaves no gap.
    tiles[0]->setVisible(false);
    EXPECT_TRUE(testing_support::waitUntil([&] { return tiles[1]->y() == 0; }));
}

TEST_F(ViewsTest, TheTabPageKeepsItsMarginsAndCentresAtMost1180)
{
    const QByteArray qml = R"(
TabPageScaffold {
    Rectangle { objectName: "scaffold-body"; height: 100; color: "#ddd" }
})";
    QQuickItem* page = loadText(qml, {759, 400});
    ASSERT_TRUE(page);
    QQuickItem* body = find("scaffold-body");
    ASSERT_TRUE(body);
    struct Case {
        qreal width;
        qreal left;
        qreal bodyWidth;
    };
    // The margins are 16 on a side below 760 and 28 from there: 759 - 32 = 727 and 760 - 56 = 704.
    // At 2000 the body stops at 1180 and is centred, with (2000 - 1180) / 2 = 410 to its left.
    for (const Case& c : std::vector<Case> {{759, 16, 727}, {760, 28, 704}, {2000, 410, 1180}}) {
        page->setWidth(c.width);
        EXPECT_TRUE(testing_support::waitUntil([&] {
            return body->width() == c.bodyWidth && body->mapToItem(page, QPointF(0, 0)).x() == c.left;
        })) << c.width;
        // These repeat the awaited condition so that a timeout also reports the actual numbers.
        // The top margin is 16 at all three widths.
        EXPECT_DOUBLE_EQ(body->width(), c.bodyWidth) << c.width;
        EXPECT_DOUBLE_EQ(body->mapToItem(page, QPointF(0, 0)).x(), c.left) << c.width;
        EXPECT_DOUBLE_EQ(body->mapToItem(page, QPointF(0, 0)).y(), 16) << c.width;
    }
}

} // namespace
