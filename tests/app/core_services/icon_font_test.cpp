// Every glyph the views address by code point, checked against the faces
// that ship in the app's resources.

#include "core/services/icon_font.h"
#include "icon_glyphs.h"

#include <QFile>
#include <QRawFont>
#include <QResource>

#include <gtest/gtest.h>

namespace {

using quorval::IconFont;
using shell_services_testing::Glyph;
using shell_services_testing::kGlyphs;
using Style = IconFont::Style;

QString resourceOf(Style style)
{
    switch (style) {
    case Style::Solid:
        return IconFont::solidResource;
    case Style::Regular:
        return IconFont::regularResource;
    case Style::Brands:
        return IconFont::brandsResource;
    }
    return {};
}

QByteArray fontData(Style style)
{
    QFile file(resourceOf(style));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class IconGlyphTest : public ::testing::TestWithParam<Glyph> { };

TEST_P(IconGlyphTest, FaceInResourcesHoldsTheGlyph)
{
    const Glyph& glyph = GetParam();
    const QByteArray data = fontData(glyph.style);
    ASSERT_FALSE(data.isEmpty()) << resourceOf(glyph.style).toStdString();
    const QRawFont face(data, 20);
    ASSERT_TRUE(face.isValid());
    EXPECT_TRUE(face.supportsCharacter(glyph.codePoint)) << glyph.name;
}

TEST_P(IconGlyphTest, RegisteredFontResolvesToTheFaceWithTheGlyph)
{
    const Glyph& glyph = GetParam();
    const QRawFont face = QRawFont::fromFont(IconFont::font(glyph.style, 20));
    EXPECT_EQ(face.familyName(), glyph.style == Style::Brands ? IconFont::brandsFamily() : IconFont::family());
    EXPECT_TRUE(face.supportsCharacter(glyph.codePoint)) << glyph.name;
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, IconGlyphTest, ::testing::ValuesIn(kGlyphs), [](const ::testing::TestParamInfo<Glyph>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// The database and the font engines of every thread read a face where it
// lies only when it is stored as it is.
TEST(IconFontTest, FacesLieUncompressedInTheResources)
{
    for (Style style : {Style::Solid, Style::Regular, Style::Brands}) {
        const QResource stored(resourceOf(style));
        ASSERT_TRUE(stored.isValid()) << resourceOf(style).toStdString();
        EXPECT_EQ(stored.compressionAlgorithm(), QResource::NoCompression) << resourceOf(style).toStdString();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored.data()), stored.size()), fontData(style));
    }
}

TEST(IconFontTest, AllFacesRegister)
{
    EXPECT_TRUE(IconFont::ensureRegistered());
    EXPECT_EQ(IconFont::family(), QStringLiteral("Font Awesome 6 Free"));
    EXPECT_EQ(IconFont::brandsFamily(), QStringLiteral("Font Awesome 6 Brands"));
}

TEST(IconFontTest, SolidAndRegularAreDistinctFacesOfOneFamily)
{
    // The wand exists only in the solid face: a lookup that ignored the
    // style would find it in neither or in both.
    const QRawFont solid = QRawFont::fromFont(IconFont::font(Style::Solid, 20));
    const QRawFont regular = QRawFont::fromFont(IconFont::font(Style::Regular, 20));
    EXPECT_EQ(solid.styleName(), QStringLiteral("Solid"));
    EXPECT_EQ(regular.styleName(), QStringLiteral("Regular"));
    EXPECT_TRUE(solid.supportsCharacter(char32_t(0xE2CA)));
    EXPECT_FALSE(regular.supportsCharacter(char32_t(0xE2CA)));
}

} // namespace
