/*
 * Answers the share call by putting the request on the system clipboard. The channel's handler has
 * the arguments parsed by readShareRequest, checks that each file on disk exists, and only then
 * passes the request through answerOn to the GUI thread's runner, where shareThroughClipboard
 * builds one QMimeData from it. Bad arguments or a missing file answer an error and leave the
 * clipboard as it was.
 */
#include "plugins/share/share_plugin.h"

#include "plugins/common/plugin_support.h"
#include "plugins/platform_plugins.h"
#include "plugins/share/share_request.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace engine::plugins {

MethodResponse shareThroughClipboard(const ShareRequest& request)
{
    // The cast gives null for a plain QCoreApplication and for no application at all; the
    // clipboard needs a QGuiApplication, so both cases answer an error.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return MethodResponse::error(share::kShareFailed, "There is no clipboard to share through");

    auto mime = std::make_unique<QMimeData>();
    if (!request.text.isEmpty())
        mime->setText(request.text);
    // URLs are gathered first because setUrls replaces the whole list: two files on disk must go
    // in with one call.
    QList<QUrl> urls;
    for (const ShareFile& file : request.files) {
        if (file.inMemory())
            mime->setData(
                file.mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : file.mimeType, file.data);
        else
            urls.append(QUrl::fromLocalFile(file.path));
    }
    if (!urls.isEmpty())
        mime->setUrls(urls);
    // The clipboard takes ownership.
    QGuiApplication::clipboard()->setMimeData(mime.release());
    return MethodResponse::success(share::kSuccess);
}

SharePlugin::SharePlugin(BinaryMessenger& messenger, std::shared_ptr<TaskRunner> platformRunner)
    : channel_(messenger, share::kMethodChannel)
{
    // Taken here because the handler is given platformRunner, while the clipboard work must go
    // back to the constructing thread.
    auto gui = TaskRunner::current();
    channel_.setMethodCallHandler(
        [gui](const MethodCall& call, MethodResult result) {
            if (call.method != share::kShare) {
                result.notImplemented();
                return;
            }
            auto read = readShareRequest(call.arguments);
            if (auto* error = std::get_if<MethodResponse>(&read)) {
                result.respond(*error);
                return;
            }
            auto request = std::get<ShareRequest>(std::move(read));
            for (const ShareFile& file : request.files) {
                if (!file.inMemory() && !QFileInfo(file.path).isFile()) {
                    result.error(share::kFileNotFound, "There is no file to share at " + file.path.toStdString());
                    return;
                }
            }
            answerOn(gui, std::move(result), [request = std::move(request)] { return shareThroughClipboard(request); });
        },
        std::move(platformRunner));
}

void RegisterSharePlugin(PluginRegistrar& registrar)
{
    registrar.addPlugin(std::make_unique<SharePlugin>(registrar.messenger(), registrar.platformRunner()));
}

} // namespace engine::plugins
