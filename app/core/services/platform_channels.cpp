/*
 * Carries share and gallery requests to the host's plug-ins as method calls and turns each
 * response into a plain outcome, with failures reported in the returned value. Callers get the
 * client from shareSheet() or gallerySaver(), which prefer a test override and otherwise make a
 * channel client on first use. A client built without a messenger has no channel, and answers with
 * a failure or a no without reaching the host.
 */
#include "gallery_saver.h"
#include "share_sheet.h"

#include "channels/method_channel.h"
#include "core/app_messenger.h"
#include "plugins/platform_plugins.h"

namespace quorval {

namespace {

namespace share = engine::plugins::share;
namespace gallery = engine::plugins::gallery_saver;

// Words a failed response: code "E1" with message "disk full" reads "E1: disk full", and without a
// message the code stands alone. Success gives an empty text.
QString errorText(const engine::MethodResponse& response)
{
    switch (response.kind) {
    case engine::MethodResponse::Kind::success:
        return {};
    case engine::MethodResponse::Kind::notImplemented:
        return QStringLiteral("No platform handler for this call");
    case engine::MethodResponse::Kind::error:
        break;
    }
    const QString code = QString::fromStdString(response.code);
    return response.message ? code + QStringLiteral(": ") + QString::fromStdString(*response.message) : code;
}

engine::EncodableBytes bytesOf(const QByteArray& data)
{
    return engine::EncodableBytes(data.begin(), data.end());
}

// Returns a reference to the one static slot, so the setter writes the same pointer the lookup
// reads. Null means no override; the sheet is not owned here.
ShareSheet*& sheetOverride()
{
    static ShareSheet* sheet = nullptr;
    return sheet;
}

GallerySaver*& saverOverride()
{
    static GallerySaver* saver = nullptr;
    return saver;
}

} // namespace

ChannelShareSheet::ChannelShareSheet(engine::BinaryMessenger* messenger)
{
    if (messenger)
        channel_ = std::make_unique<engine::MethodChannel>(*messenger, share::kMethodChannel);
}

ChannelShareSheet::~ChannelShareSheet() = default;

QCoro::Task<ShareOutcome> ChannelShareSheet::share(QString text, QList<SharedFile> files, QRectF origin)
{
    // Either part alone is enough; only a request with neither is refused here.
    if (text.isEmpty() && files.isEmpty())
        co_return ShareOutcome {ShareOutcome::Kind::failed, QStringLiteral("Nothing to share: empty text")};
    if (!channel_)
        co_return ShareOutcome {ShareOutcome::Kind::failed, QStringLiteral("No share sheet")};
    engine::EncodableMap arguments;
    if (!text.isEmpty())
        arguments.insert_or_assign(share::kText, text.toStdString());
    if (!files.isEmpty()) {
        engine::EncodableList list;
        for (const SharedFile& file : files) {
            engine::EncodableMap entry;
            entry.insert_or_assign(share::kData, bytesOf(file.data));
            if (!file.mimeType.isEmpty())
                entry.insert_or_assign(share::kMimeType, file.mimeType.toStdString());
            list.emplace_back(std::move(entry));
        }
        arguments.insert_or_assign(share::kFiles, std::move(list));
    }
    // Sent with every request, so a default rectangle goes out as four zeros.
    engine::EncodableMap anchor;
    anchor.insert_or_assign(share::kX, origin.x());
    anchor.insert_or_assign(share::kY, origin.y());
    anchor.insert_or_assign(share::kWidth, origin.width());
    anchor.insert_or_assign(share::kHeight, origin.height());
    arguments.insert_or_assign(share::kOrigin, std::move(anchor));
    const engine::MethodResponse response = co_await channel_->call(share::kShare, std::move(arguments));
    if (response.kind != engine::MethodResponse::Kind::success)
        co_return ShareOutcome {ShareOutcome::Kind::failed, errorText(response)};
    // Only the dismissed text counts as a cancel; a success with another value, or with no string
    // at all, is reported as shared.
    const auto* answer = response.value.getIf<std::string>();
    if (answer && *answer == share::kDismissed)
        co_return ShareOutcome {ShareOutcome::Kind::dismissed, {}};
    co_return ShareOutcome {ShareOutcome::Kind::shared, {}};
}

ShareSheet& shareSheet()
{
    if (ShareSheet* sheet = sheetOverride())
        return *sheet;
    // Built on the first call that finds no override. The messenger is asked for once, so a null
    // one then leaves this client without a channel from there on.
    static ChannelShareSheet channelSheet(appMessenger());
    return channelSheet;
}

void setShareSheetForTesting(ShareSheet* sheet)
{
    sheetOverride() = sheet;
}

ChannelGallerySaver::ChannelGallerySaver(engine::BinaryMessenger* messenger)
{
    if (messenger)
        channel_ = std::make_unique<engine::MethodChannel>(*messenger, gallery::kMethodChannel);
}

// Defined here because the header only forward-declares MethodChannel, and unique_ptr needs the
// full type to delete it.
ChannelGallerySaver::~ChannelGallerySaver() = default;

QCoro::Task<bool> ChannelGallerySaver::askAccess(const char* method)
{
    if (!channel_)
        co_return false;
    const engine::MethodResponse response = co_await channel_->call(method);
    // Null when the value is not a bool, so it is tested before it is read and such an answer
    // counts as no.
    const bool* granted = response.value.getIf<bool>();
    co_return response.kind == engine::MethodResponse::Kind::success&& granted&&* granted;
}

QCoro::Task<bool> ChannelGallerySaver::hasAccess()
{
    return askAccess(gallery::kHasAccess);
}

QCoro::Task<bool> ChannelGallerySaver::requestAccess()
{
    return askAccess(gallery::kRequestAccess);
}

QCoro::Task<GallerySaveResult> ChannelGallerySaver::save(QByteArray png, QString name, QString album)
{
    if (!channel_)
        co_return GallerySaveResult {{}, QStringLiteral("No gallery")};
    // Built before the wait: GCC 12 cannot keep an initializer list alive
    // across a suspension.
    engine::EncodableMap arguments;
    arguments.insert_or_assign(gallery::kBytes, bytesOf(png));
    arguments.insert_or_assign(gallery::kName, name.toStdString());
    arguments.insert_or_assign(gallery::kAlbum, album.toStdString());
    const engine::MethodResponse response = co_await channel_->call(gallery::kSave, std::move(arguments));
    if (response.kind != engine::MethodResponse::Kind::success)
        co_return GallerySaveResult {{}, errorText(response)};
    // A success without a string still counts as saved: the path stays empty, and so does the
    // error that saved() looks at.
    const auto* path = response.value.getIf<std::string>();
    co_return GallerySaveResult {path ? QString::fromStdString(*path) : QString(), {}};
}

GallerySaver& gallerySaver()
{
    if (GallerySaver* saver = saverOverride())
        return *saver;
    static ChannelGallerySaver channelSaver(appMessenger());
    return channelSaver;
}

void setGallerySaverForTesting(GallerySaver* saver)
{
    // Takes effect at the next gallerySaver() call; a reference fetched earlier keeps naming the
    // saver it was given.
    saverOverride() = saver;
}

} // namespace quorval
