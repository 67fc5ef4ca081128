/*
 * Checks a web address and passes it as text to the host over a method channel, or to a launch set
 * by a test. A view's open() goes through openExternalUrl(), which refuses an unsuitable address
 * before it reaches a launcher. Launcher errors travel up as exceptions until open() turns them
 * into text for the callback.
 */
#include "url_launcher.h"

#include "channels/method_channel.h"
#include "core/app_messenger.h"
#include "core/core_logging.h"
#include "plugins/platform_plugins.h"

#include <QJSEngine>
#include <QJSValue>
#include <QPointer>
#include <QQmlEngine>

namespace quorval {

namespace {

namespace url_launcher = engine::plugins::url_launcher;

// An empty function means the channel is used; openExternalUrl() looks at this on each call.
UrlLauncher::Launch& testLaunch()
{
    static UrlLauncher::Launch launch;
    return launch;
}

} // namespace

UrlLauncher::UrlLauncher(engine::BinaryMessenger* messenger)
{
    if (messenger)
        methods_ = std::make_unique<engine::MethodChannel>(*messenger, url_launcher::kMethodChannel);
}

// Defined here because unique_ptr needs the complete MethodChannel to delete it, and the header
// only declares that class.
UrlLauncher::~UrlLauncher() = default;

UrlLauncher& UrlLauncher::instance()
{
    static UrlLauncher launcher(appMessenger());
    return launcher;
}

void UrlLauncher::setLaunchForTesting(Launch launch)
{
    testLaunch() = std::move(launch);
}

QCoro::Task<bool> UrlLauncher::launch(QString url)
{
    if (!methods_)
        throw UrlLaunchError("No URL launcher is available");
    auto call = methods_->call(url_launcher::kLaunch, engine::EncodableValue(url.toStdString()));
    const engine::MethodResponse response = co_await std::move(call);
    if (!response.isSuccess())
        throw UrlLaunchError("The URL launcher failed");
    // A successful answer that holds no bool counts as not handed over.
    const bool* handed = response.value.getIf<bool>();
    co_return handed&&* handed;
}

bool isOpenableWebAddress(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    return !url.host().isEmpty();
}

QCoro::Task<bool> openExternalUrl(QUrl url)
{
    if (!isOpenableWebAddress(url)) {
        qCDebug(lcUrlLauncher) << "Refused to open a non-web address";
        co_return false;
    }
    const QString text = url.toString(QUrl::FullyEncoded);
    if (const auto& launch = testLaunch()) {
        const bool handed = co_await launch(text);
        co_return handed;
    }
    const bool handed = co_await UrlLauncher::instance().launch(text);
    co_return handed;
}

ExternalUrl* ExternalUrl::create(QQmlEngine*, QJSEngine*)
{
    auto* seam = new ExternalUrl;
    // Each call makes a new object, which the engine then owns and frees.
    QQmlEngine::setObjectOwnership(seam, QQmlEngine::JavaScriptOwnership);
    return seam;
}

bool ExternalUrl::isOpenable(const QString& url) const
{
    return isOpenableWebAddress(QUrl(url));
}

void ExternalUrl::open(const QString& url, const QJSValue& done)
{
    // Takes copies as parameters and captures nothing: the coroutine frame keeps parameters after
    // open() returns, while captures would die with the lambda.
    auto run = [](QString text, QJSValue callback) -> QCoro::Task<> {
        bool handed = false;
        QString failure;
        try {
            handed = co_await openExternalUrl(QUrl(text));
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (callback.isCallable())
            callback.call({QJSValue(handed), failure.isEmpty() ? QJSValue() : QJSValue(failure)});
    };
    // Dropping the task does not cancel the coroutine, which QCoro starts at once. A refused
    // address suspends nothing, so the callback can run before open() returns.
    auto task = run(url, done);
    Q_UNUSED(task);
}

} // namespace quorval
