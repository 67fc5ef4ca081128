#include "icon_font.h"
#include "core/core_logging.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QResource>

namespace quorval {

namespace {

const QString kFamily = QStringLiteral("Font Awesome 6 Free");
const QString kBrandsFamily = QStringLiteral("Font Awesome 6 Brands");

// A face stored uncompressed is handed over where it lies in the resources;
// registered by its file name instead, the database and every thread that
// draws with it would each keep an inflated copy.
int addFace(const QString& resource)
{
    const QResource stored(resource);
    if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression && stored.data()) {
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(stored.data()), static_cast<qsizetype>(stored.size())));
    }
    return QFontDatabase::addApplicationFont(resource);
}

bool registerFace(const QString& resource)
{
    if (addFace(resource) >= 0)
        return true;
    qCWarning(lcIconFont) << "Cannot load icon font" << resource;
    return false;
}

} // namespace

IconFont& IconFont::instance()
{
    static IconFont font;
    return font;
}

IconFont* IconFont::create(QQmlEngine*, QJSEngine*)
{
    ensureRegistered();
    IconFont* font = &instance();
    QQmlEngine::setObjectOwnership(font, QQmlEngine::CppOwnership);
    return font;
}

bool IconFont::ensureRegistered()
{
    static const bool registered = [] {
        // Every face is tried, so one broken file does not take the others.
        bool ok = registerFace(solidResource);
        ok = registerFace(regularResource) && ok;
        ok = registerFace(brandsResource) && ok;
        return ok;
    }();
    return registered;
}

QString IconFont::family()
{
    ensureRegistered();
    return kFamily;
}

QString IconFont::brandsFamily()
{
    ensureRegistered();
    return kBrandsFamily;
}

bool IconFont::loaded()
{
    return ensureRegistered();
}

QFont IconFont::font(Style style, qreal pixelSize)
{
    ensureRegistered();
    // Solid and regular share the family and differ by weight and style
    // name; the brands face is a family of its own.
    QFont font(style == Style::Brands ? kBrandsFamily : kFamily);
    font.setStyleName(style == Style::Solid ? QStringLiteral("Solid") : QStringLiteral("Regular"));
    font.setWeight(style == Style::Solid ? QFont::Black : QFont::Normal);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString IconFont::glyph(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace quorval
