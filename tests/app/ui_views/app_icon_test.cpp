// AppIcon draws the glyph of its code point in the face its flags pick.

#include "app/core_services/icon_glyphs.h"
#include "core/services/icon_font.h"
#include "core/view_loader.h"

#include "support/quick_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::saveForLooking;

using quorval::IconFont;

// Puts `properties` verbatim between the braces of an AppIcon, so it has to be QML bindings parted
// by semicolons. When the source does not load, the check fails but the test goes on with a null
// pointer, which the caller must test for. The engine has to outlive the icon; the tests get this
// by declaring the engine first.
std::unique_ptr<QObject> makeIcon(QQmlEngine& engine, const QByteArray& properties)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quorval.Ui\nAppIcon { " + properties + " }", QUrl());
    quorval::LoadedObject<QObject> icon = quorval::createObject(component);
    // EXPECT rather than ASSERT: gtest's fatal checks return without a value, which a function
    // that returns a pointer cannot do.
    EXPECT_TRUE(icon) << icon.error.toStdString();
    return std::move(icon.object);
}

// One row of the parameterised test. `name` becomes part of the gtest name, so it may hold only
// letters and digits; `properties` goes to makeIcon as it is; `family` and `styleName` are what
// the loaded face reports about itself.
struct IconCase {
    const char* name;
    const char* properties;
    char32_t codePoint;
    const char* family;
    const char* styleName;
};

class AppIconTest : public ::testing::TestWithParam<IconCase> { };

TEST_P(AppIconTest, ShowsTheGlyphInTheFaceOfItsStyle)
{
    const IconCase& c = GetParam();
    QQmlEngine engine;
    const auto icon = makeIcon(engine, c.properties);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("text").toString(), IconFont::glyph(c.codePoint));
    const QFont font = icon->property("font").value<QFont>();
    // The QFont only repeats what was asked for. The raw font is the face Qt resolved it to, so a
    // font that failed to load shows up here as another family or style.
    const QRawFont face = QRawFont::fromFont(font);
    EXPECT_EQ(face.familyName(), QString::fromLatin1(c.family));
    EXPECT_EQ(face.styleName(), QString::fromLatin1(c.styleName));
    EXPECT_TRUE(face.supportsCharacter(c.codePoint));
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_DOUBLE_EQ(icon->property("width").toDouble(), 24.0);
    EXPECT_DOUBLE_EQ(icon->property("height").toDouble(), 24.0);
}

// The brand face calls its style "Regular" too, so the family name is what tells the second row
// from the third.
INSTANTIATE_TEST_SUITE_P(Styles, AppIconTest,
    ::testing::Values(IconCase {"Solid", "codePoint: 0xf05a; size: 24", 0xF05A, "Font Awesome 6 Free", "Solid"},
        IconCase {"Regular", "codePoint: 0xf058; size: 24; regular: true", 0xF058, "Font Awesome 6 Free", "Regular"},
        IconCase {"Brand", "codePoint: 0xf1f0; size: 24; brand: true", 0xF1F0, "Font Awesome 6 Brands", "Regular"}),
    [](const ::testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

// Without `codePoint` the text has to be empty, rather than a string holding a zero character.
TEST(AppIconPlainTest, TakesTheColourAndShowsNothingWithoutACodePoint)
{
    QQmlEngine engine;
    const auto icon = makeIcon(engine, "color: \"#ff9800\"");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("text").toString(), QString());
    // QColor built from a plain RGB number ignores the alpha bits and is opaque, which matches the
    // six-digit colour string above.
    EXPECT_EQ(icon->property("color").value<QColor>(), QColor(0xFF9800));
    EXPECT_EQ(icon->property("textFormat").toInt(), 0); // Text.PlainText
}

// The free font's regular face has no shopping bag: asked for one, the icon
// draws its outline in its colour instead of a glyph the face lacks.
TEST(AppIconPlainTest, AnOutlinedBagIsDrawn)
{
    // The ground for the outline: the regular face has no glyph for this code point. With a font
    // that has one this line fails first and tells that the special case has lost its reason.
    EXPECT_FALSE(QRawFont::fromFont(IconFont::font(IconFont::Style::Regular, 20)).supportsCharacter(char32_t(0xF290)));
    QQmlEngine engine;
    const auto icon = makeIcon(engine, "codePoint: 0xf290; regular: true; size: 30; color: \"#008ca8\"");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("text").toString(), QString());
    auto* outline = testing_support::findItem(qobject_cast<QQuickItem*>(icon.get()), "shopping-bag-outline");
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->width(), 30);
    EXPECT_EQ(outline->property("color").value<QColor>(), QColor(0x008CA8));
    // The solid bag stays a glyph.
    const auto solid = makeIcon(engine, "codePoint: 0xf290; size: 30");
    // Same code point and engine, only `regular` is left out: the outline depends on the style as
    // well as on the code point.
    EXPECT_EQ(solid->property("text").toString(), IconFont::glyph(0xF290));
    EXPECT_FALSE(testing_support::findItem(qobject_cast<QQuickItem*>(solid.get()), "shopping-bag-outline"));
}

// A ringed icon: the regular face's circle with the glyph at half size
// inside, both in the icon's colour.
TEST(AppIconPlainTest, ARingedGlyphSitsInsideTheCircle)
{
    QQmlEngine engine;
    // `regular` is not set, so the inner glyph is expected in the solid face while the ring is
    // always asked for in the regular one. Size 22 gives a ring of 22 and a glyph of 22 / 2 = 11
    // pixels.
    const auto icon = makeIcon(engine, "codePoint: 0xf0e7; ringed: true; size: 22; color: \"#35d06f\"");
    ASSERT_TRUE(icon);
    auto* root = qobject_cast<QQuickItem*>(icon.get());
    EXPECT_EQ(icon->property("text").toString(), QString());
    auto* ring = testing_support::findItem(root, "app-icon-ring");
    auto* glyph = testing_support::findItem(root, "app-icon-ringed-glyph");
    ASSERT_TRUE(ring && glyph);
    EXPECT_EQ(ring->property("text").toString(), IconFont::glyph(0xF111));
    EXPECT_EQ(QRawFont::fromFont(ring->property("font").value<QFont>()).styleName(), QStringLiteral("Regular"));
    EXPECT_EQ(glyph->property("text").toString(), IconFont::glyph(0xF0E7));
    EXPECT_EQ(QRawFont::fromFont(glyph->property("font").value<QFont>()).styleName(), QStringLiteral("Solid"));
    EXPECT_EQ(ring->property("font").value<QFont>().pixelSize(), 22);
    EXPECT_EQ(glyph->property("font").value<QFont>().pixelSize(), 11);
    EXPECT_EQ(ring->property("color").value<QColor>(), QColor(0x35D06F));
    EXPECT_EQ(glyph->property("color").value<QColor>(), QColor(0x35D06F));
}

// Compares no pixels: it passes when all icons load together in one document and the window yields
// an image. The pictures are saved for a person to look at.
TEST(AppIconGalleryTest, DrawsEveryGlyphInLightAndDark)
{
    QByteArray icons;
    for (const auto& glyph : shell_services_testing::kGlyphs) {
        // The code point is written as a decimal number, which QML reads the same as the
        // hexadecimal form. `fg` is no property of the icon: it resolves to the one on the
        // Rectangle that wraps these lines later.
        icons += "AppIcon { size: 32; color: fg; codePoint: " + QByteArray::number(uint(glyph.codePoint))
            + "; regular: " + (glyph.style == IconFont::Style::Regular ? "true" : "false")
            + "; brand: " + (glyph.style == IconFont::Style::Brands ? "true" : "false") + " }\n";
    }
    // The two that are composed: a bolt in a circle and the outlined bag.
    icons += "AppIcon { size: 32; color: fg; codePoint: 0xf0e7; ringed: true }\n";
    icons += "AppIcon { size: 32; color: fg; codePoint: 0xf290; regular: true }\n";
    for (const bool dark : {false, true}) {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorval.Ui\nRectangle {\n  property color fg: "
                + QByteArray(dark ? "\"#e6e1e5\"" : "\"#1c1b1f\"")
                + "\n  color: " + QByteArray(dark ? "\"#1c1b1f\"" : "\"#fffbfe\"")
                + "\n  Flow { anchors.fill: parent; anchors.margins: 16; spacing: 16\n" + icons + "  }\n}",
            QUrl());
        // The icons share one source, so a single one that does not compile fails the whole view,
        // and the error text has to tell which.
        quorval::LoadedView view = quorval::createView(component);
        ASSERT_TRUE(view) << view.error.toStdString();
        std::unique_ptr<QQuickItem> item = std::move(view.object);
        QQuickWindow window;
        window.resize(520, 200);
        // Sets the visual parent only; the unique_ptr stays the owner. The window is declared
        // after the item and so goes first, letting go of the item before it is deleted.
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(520, 200));
        window.show();
        // A window that is not yet exposed may have nothing rendered, so the grab waits for this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        saveForLooking(image, dark ? "app_icons_dark.png" : "app_icons_light.png");
    }
}

} // namespace
