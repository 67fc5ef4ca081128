#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>

class QJSEngine;
class QQmlEngine;

namespace engine {
class BinaryMessenger;
class MethodChannel;
} // namespace engine

namespace quorval {

// The launcher answered with an error, or nobody answers on its channel.
class UrlLaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The app's client of the host's URL launcher: hands an address to the
// operating system's default application for it.
class UrlLauncher {
public:
    // What hands the text on; true when an application took it. Throws
    // UrlLaunchError when the launcher fails.
    using Launch = std::function<QCoro::Task<bool>(QString url)>;

    // Without a messenger every launch fails with UrlLaunchError.
    explicit UrlLauncher(engine::BinaryMessenger* messenger);
    ~UrlLauncher();

    // The shared launcher over the app's messenger, made at first use.
    static UrlLauncher& instance();
    // Tests put a scripted launch in; none goes back to the channel.
    static void setLaunchForTesting(Launch launch);

    QCoro::Task<bool> launch(QString url);

private:
    std::unique_ptr<engine::MethodChannel> methods_;
};

// Only web addresses leave the app: http or https with a host. Everything
// else (mail, files, scripts, custom schemes) is refused here.
bool isOpenableWebAddress(const QUrl& url);

// Hands a web address to the default browser; true when it was handed
// over. An address that is not openable answers false and launches
// nothing. Errors of the launcher pass to the caller (UrlLaunchError).
QCoro::Task<bool> openExternalUrl(QUrl url);

// For views: ExternalUrl.open(text, done) calls done(true|false) when the
// launcher answered, and done(false, errorText) when it failed.
class ExternalUrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ExternalUrl* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void open(const QString& url, const QJSValue& done);
    Q_INVOKABLE bool isOpenable(const QString& url) const;

private:
    ExternalUrl() = default;
};

} // namespace quorval
