// AppIcon draws the glyph of its code point in the face its flags pick.

#include "icon_glyphs.h"
#include "shell/services/icon_font.h"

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

// Builds AppIcon items from QML text and checks the text, font, colour and size they end up with.
// makeIcon serves the single-icon tests: the caller passes the property lines as QML source, and
// the engine has to outlive the returned icon. The gallery test instead lays out the whole glyph
// list in a window, once per colour scheme, and grabs a picture for looking at.
std::unique_ptr<QObject> makeIcon(QQmlEngine& engine, const QByteArray& properties)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quorval\nAppIcon { " + properties + " }", QUrl());
    std::unique_ptr<QObject> icon(component.create());
    EXPECT_TRUE(icon) << component.errorString().toStdString();
    return icon;
}

// The code point appears twice, in the QML text and as a number to compare with, and the two have
// to agree.
struct IconCase {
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
    // QFont repeats the family that was asked for, while QRawFont gives the face actually loaded.
    // If the icon font were missing, the substitute's name would show here.
    const QRawFont face = QRawFont::fromFont(font);
    EXPECT_EQ(face.familyName(), QString::fromLatin1(c.family));
    EXPECT_EQ(face.styleName(), QString::fromLatin1(c.styleName));
    // The styles do not all hold the same glyphs, so the chosen face must contain this one.
    EXPECT_TRUE(face.supportsCharacter(c.codePoint));
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_DOUBLE_EQ(icon->property("width").toDouble(), 24.0);
    EXPECT_DOUBLE_EQ(icon->property("height").toDouble(), 24.0);
}

INSTANTIATE_TEST_SUITE_P(Styles, AppIconTest,
    ::testing::Values(IconCase {"codePoint: 0xf05a; size: 24", 0xF05A, "Font Awesome 6 Free", "Solid"},
        IconCase {"codePoint: 0xf058; size: 24; regular: true", 0xF058, "Font Awesome 6 Free", "Regular"},
        IconCase {"codePoint: 0xf1f0; size: 24; brand: true", 0xF1F0, "Font Awesome 6 Brands", "Regular"}));

TEST(AppIconPlainTest, TakesTheColourAndShowsNothingWithoutACodePoint)
{
    QQmlEngine engine;
    const auto icon = makeIcon(engine, "color: \"#ff9800\"");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("text").toString(), QString());
    // QColor takes this number as RGB and ignores the alpha part, so the expected colour is
    // opaque.
    EXPECT_EQ(icon->property("color").value<QColor>(), QColor(0xFF9800));
    EXPECT_EQ(icon->property("textFormat").toInt(), 0); // Text.PlainText
}

TEST(AppIconGalleryTest, DrawsEveryGlyphInLightAndDark)
{
    QByteArray icons;
    // The rows are built once and used for both schemes; "fg" is resolved later against the
    // Rectangle around them, which sets it per scheme.
    for (const auto& glyph : shell_services_testing::kGlyphs) {
        icons += "AppIcon { size: 32; color: fg; codePoint: " + QByteArray::number(uint(glyph.codePoint))
            + "; regular: " + (glyph.style == IconFont::Style::Regular ? "true" : "false")
            + "; brand: " + (glyph.style == IconFont::Style::Brands ? "true" : "false") + " }\n";
    }
    for (const bool dark : {false, true}) {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quorval\nRectangle {\n  property color fg: "
                + QByteArray(dark ? "\"#e6e1e5\"" : "\"#1c1b1f\"")
                + "\n  color: " + QByteArray(dark ? "\"#1c1b1f\"" : "\"#fffbfe\"")
                + "\n  Flow { anchors.fill: parent; anchors.margins: 16; spacing: 16\n" + icons + "  }\n}",
            QUrl());
        // The cast gives null if creation failed, so the check below covers both and prints the
        // component's errors.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(item) << component.errorString().toStdString();
        QQuickWindow window;
        window.resize(520, 200);
        // This sets the visual parent alone; the unique_ptr still owns the item. The window is
        // declared later and so goes first.
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(520, 200));
        window.show();
        // A window not yet exposed may have nothing drawn to grab.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow();
        // The one check on the picture itself: the glyphs are not compared with anything.
        ASSERT_FALSE(image.isNull());
        saveForLooking(image, dark ? "app_icons_dark.png" : "app_icons_light.png");
    }
}

} // namespace
