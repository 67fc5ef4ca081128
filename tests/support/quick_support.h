#pragma once

// Helpers for tests that render views.

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QString>

namespace testing_support {

// Writes a rendered view for a person to look at, only when
// QUORVAL_GALLERY_DIR names a folder: tests write nothing outside their own
// folders otherwise.
inline void saveForLooking(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVAL_GALLERY_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
}

// The item of that object name at or below `root`, depth first. Views made
// by repeaters and loaders are items below their parent item, not always
// its QObject children, so findChild misses them.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Whether `item` is drawn at full opacity and size: the entrance animations
// of the item and of everything around it have run.
inline bool isFullyShown(const QQuickItem* item)
{
    if (!item || !item->isVisible())
        return false;
    for (; item; item = item->parentItem()) {
        if (item->opacity() != 1 || item->scale() != 1)
            return false;
    }
    return true;
}

} // namespace testing_support
