#pragma once

#include "channels/method_channel.h"
#include "view/plugin_registrar.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace engine::plugins {

// Keeps ASCII letters, digits, "-", "_" and "." and drops everything else,
// so a file or album name can never name another folder. Empty when nothing
// usable is left: nothing at all, or only dots ("." and ".." are folders).
QString sanitizeGalleryName(const QString& name);

// Where a save ended: the file's path, or an error code and message.
struct GallerySaveOutcome {
    QString path;
    std::string code;
    std::string message;

    bool saved() const { return code.empty(); }
};

// Writes `png` as a new file "<name>.png" in the album folder under
// `picturesFolder`, creating the album. Names are sanitised first; a name
// that is taken gets "_1", "_2", ... before the extension, never replacing
// an earlier picture.
GallerySaveOutcome saveToGallery(
    const QString& picturesFolder, const QString& album, const QString& name, const QByteArray& png);

class GallerySaverPlugin final : public Plugin {
public:
    // The user's pictures folder, asked at each save.
    using PicturesFolder = std::function<QString()>;

    GallerySaverPlugin(
        BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner, PicturesFolder picturesFolder);

private:
    MethodChannel channel_;
};

// Saves into the system's pictures location.
void RegisterGallerySaverPlugin(PluginRegistrar& registrar);
void RegisterGallerySaverPlugin(PluginRegistrar& registrar, GallerySaverPlugin::PicturesFolder picturesFolder);

} // namespace engine::plugins
