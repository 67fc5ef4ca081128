#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <utility>
#include <vector>

namespace testing_support {

// One picture's conditions in a view test's gallery.
struct GalleryVariant {
    QString locale;
    bool dark = false;
    QSize size;
    // "<light|dark>-<size>-<locale>", the size as the caller named it.
    QString name;
};

// A view test writes its gallery only when QUORVAL_GALLERY_DIR names a
// folder.
inline bool galleryWanted()
{
    return !qEnvironmentVariableIsEmpty("QUORVAL_GALLERY_DIR");
}

// Every locale in the light and the dark theme at every named size, in that
// order.
inline std::vector<GalleryVariant> galleryVariants(
    std::initializer_list<const char*> locales, std::initializer_list<std::pair<const char*, QSize>> sizes)
{
    std::vector<GalleryVariant> variants;
    for (const char* locale : locales)
        for (const bool dark : {false, true})
            for (const auto& [sizeName, size] : sizes)
                variants.push_back({QString::fromLatin1(locale), dark, size,
                    QStringLiteral("%1-%2-%3")
                        .arg(QLatin1String(dark ? "dark" : "light"), QLatin1String(sizeName), QLatin1String(locale))});
    return variants;
}

} // namespace testing_support
