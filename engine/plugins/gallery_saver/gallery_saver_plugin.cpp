/*
 * Writes image bytes into an album folder below the pictures folder and replies with the path of
 * the new file. The argument map is checked member by member, stopping at the first unsuitable
 * one; then both names are reduced to a small ASCII set, the folder is made, and numbered file
 * names are tried until one can be created. The outcome, a path or else a code with a message,
 * becomes the method response. The pictures folder is asked for anew on each save.
 */
#include "plugins/gallery_saver/gallery_saver_plugin.h"

#include "plugins/common/plugin_support.h"
#include "plugins/platform_plugins.h"
#include "plugins/plugin_logging.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace engine::plugins {

namespace {

// Bounds the search for a free name: the plain name, then the suffixes 1 to 9999.
constexpr int kMaxNumberedNames = 10000;

bool isAllowed(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'
        || c == u'.';
}

GallerySaveOutcome failure(const char* code, QString message)
{
    return {QString(), code, message.toStdString()};
}

QString numberedName(const QString& stem, int number)
{
    // For the stem "photo", 0 gives photo.png and 2 gives photo_2.png. A sanitized stem holds no
    // percent sign, so the second arg cannot land inside it.
    return number == 0 ? stem + QStringLiteral(".png") : QStringLiteral("%1_%2.png").arg(stem).arg(number);
}

} // namespace

// Characters outside the set are dropped, not replaced, so "My Trip/1" becomes "MyTrip1" and two
// different names can end up the same. With slashes gone and names made only of dots turned into
// an empty text, a result that is not empty stays a single path component and cannot lead to a
// parent folder.
QString sanitizeGalleryName(const QString& name)
{
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : name) {
        if (isAllowed(c))
            kept.append(c);
    }
    // all_of is true for an empty text as well, which simply stays empty.
    const bool onlyDots = std::all_of(kept.cbegin(), kept.cend(), [](QChar c) { return c == u'.'; });
    return onlyDots ? QString() : kept;
}

GallerySaveOutcome saveToGallery(
    const QString& picturesFolder, const QString& album, const QString& name, const QByteArray& png)
{
    const QString albumName = sanitizeGalleryName(album);
    if (albumName.isEmpty())
        return failure(gallery_saver::kInvalidName, QStringLiteral("The album name has no usable characters"));
    QString stem = sanitizeGalleryName(name);
    // Cut off so that the ending is not doubled when numberedName adds it: "cat.PNG" ends up as
    // cat.png, and a second save as cat_1.png.
    if (stem.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        stem.chop(4);
    // Checked after the cut, which can leave nothing usable: ".png" leaves an empty stem and
    // "..png" a single dot.
    if (sanitizeGalleryName(stem).isEmpty())
        return failure(gallery_saver::kInvalidName, QStringLiteral("The file name has no usable characters"));
    if (picturesFolder.isEmpty())
        return failure(gallery_saver::kNoPicturesFolder, QStringLiteral("There is no pictures folder to save into"));

    const QDir albumDir(QDir(picturesFolder).filePath(albumName));
    // mkpath also succeeds when the folder is already there, so later saves into the album pass
    // through here.
    if (!albumDir.mkpath(QStringLiteral(".")))
        return failure(
            gallery_saver::kSaveFailed, QStringLiteral("Cannot create the album folder %1").arg(albumDir.path()));

    for (int number = 0; number < kMaxNumberedNames; ++number) {
        QFile file(albumDir.filePath(numberedName(stem, number)));
        // NewOnly fails on an existing file, so two saves under one name
        // never overwrite each other, even at the same moment.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name moves on to the next number. Other causes, such as a missing
            // permission, would most likely fail for each number, so they end the search at once.
            if (file.exists())
                continue;
            return failure(gallery_saver::kSaveFailed,
                QStringLiteral("Cannot create %1: %2").arg(file.fileName(), file.errorString()));
        }
        // A short write counts as a failure, and flush pushes out the buffered bytes so that a
        // full disk shows up here rather than after success was reported.
        const bool written = file.write(png) == png.size() && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            // Read before remove, which resets the file's error. Removing the file keeps a
            // half-written image out of the album.
            const QString why = file.errorString();
            file.remove();
            return failure(gallery_saver::kSaveFailed, QStringLiteral("Cannot write %1: %2").arg(file.fileName(), why));
        }
        return {file.fileName(), {}, {}};
    }
    return failure(gallery_saver::kSaveFailed, QStringLiteral("Every numbered name for %1 is taken").arg(stem));
}

namespace {

MethodResponse handleSave(const QString& picturesFolder, const EncodableValue& arguments)
{
    const auto* map = arguments.getIf<EncodableMap>();
    if (!map)
        return invalidArguments("save takes a map with \"bytes\", \"name\" and \"album\"");
    const EncodableValue* bytes = member(*map, gallery_saver::kBytes);
    const auto* png = bytes ? bytes->getIf<EncodableBytes>() : nullptr;
    // Covers a member that is absent, null or of another type, since all three leave the pointer
    // null.
    if (!png)
        return invalidArguments("\"bytes\" must be the image as a byte list");
    if (png->empty())
        return invalidArguments("\"bytes\" is empty");
    const EncodableValue* nameValue = member(*map, gallery_saver::kName);
    const auto name = nameValue ? textValue(*nameValue) : std::nullopt;
    if (!name)
        return invalidArguments("\"name\" must be a UTF-8 text");
    const EncodableValue* albumValue = member(*map, gallery_saver::kAlbum);
    const auto album = albumValue ? textValue(*albumValue) : std::nullopt;
    if (!album)
        return invalidArguments("\"album\" must be a UTF-8 text");

    // The QByteArray takes its own copy of the image, so memory briefly holds it twice.
    const auto outcome = saveToGallery(
        picturesFolder, *album, *name, QByteArray(reinterpret_cast<const char*>(png->data()), qsizetype(png->size())));
    if (!outcome.saved()) {
        qCWarning(lcPluginGallerySaver).noquote() << QString::fromStdString(outcome.message);
        return MethodResponse::error(outcome.code, outcome.message);
    }
    return MethodResponse::success(outcome.path.toStdString());
}

} // namespace

GallerySaverPlugin::GallerySaverPlugin(
    BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner, PicturesFolder picturesFolder)
    : channel_(messenger, gallery_saver::kMethodChannel)
{
    // Saving is plain file work: it stays on the platform thread.
    channel_.setMethodCallHandler(
        [picturesFolder = std::move(picturesFolder)](const MethodCall& call, MethodResult result) {
            // Both access questions are answered with true without asking the system; a folder
            // that cannot be written to shows up as an error from save.
            if (call.method == gallery_saver::kHasAccess || call.method == gallery_saver::kRequestAccess)
                result.success(true);
            else if (call.method == gallery_saver::kSave)
                result.respond(handleSave(picturesFolder(), call.arguments));
            else
                result.notImplemented();
        },
        std::move(platformRunner));
}

void RegisterGallerySaverPlugin(PluginRegistrar& registrar)
{
    // writableLocation gives an empty path when it cannot determine the folder, which
    // saveToGallery reports as kNoPicturesFolder.
    RegisterGallerySaverPlugin(
        registrar, [] { return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation); });
}

void RegisterGallerySaverPlugin(PluginRegistrar& registrar, GallerySaverPlugin::PicturesFolder picturesFolder)
{
    registrar.addPlugin(std::make_unique<GallerySaverPlugin>(
        registrar.messenger(), registrar.platformRunner(), std::move(picturesFolder)));
}

} // namespace engine::plugins
