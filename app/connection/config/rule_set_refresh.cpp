#include "connection/config/rule_set_refresh.h"

#include "api/traced_http_client.h"

#include "connection/config/config_helper.h"
#include "connection/config/rule_set_environment.h"
#include "connection/config/rule_set_files.h"
#include "connection/config/rule_set_seeding.h"
#include "core/key_value_store.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

#include <memory>

namespace quorval {

namespace {

constexpr std::int64_t kRefreshInterval = 24LL * 60 * 60 * 1000;

bool& refreshFlag()
{
    static bool running = false;
    return running;
}

// Clears the flag however the pass ends.
struct RefreshFlag {
    RefreshFlag() { refreshFlag() = true; }
    ~RefreshFlag() { refreshFlag() = false; }
    RefreshFlag(const RefreshFlag&) = delete;
    RefreshFlag& operator=(const RefreshFlag&) = delete;
};

bool isThrottled(KeyValueStore* store, std::int64_t now)
{
    if (!store)
        return false;
    const StoreRead<std::int64_t> last = store->getInt(rule_set_keys::lastRefreshMs);
    const std::int64_t at = last.hasValue() ? last.value() : 0;
    return at > 0 && at <= now && now - at < kRefreshInterval;
}

void storeEntityTag(KeyValueStore* store, const QString& key, const QNetworkReply& reply)
{
    if (!store)
        return;
    if (!reply.hasRawHeader("etag")) {
        store->remove(key);
        return;
    }
    const QByteArray value = reply.rawHeader("etag");
    if (hasSeveralEntityTags(value))
        return;
    if (value.isEmpty())
        store->remove(key);
    else
        store->setString(key, QString::fromUtf8(value));
}

// The status line and headers are in, or the transfer has ended without
// them. A redirect that the stack follows is not the answer yet.
bool answerArrived(const QNetworkReply& reply)
{
    if (reply.isFinished())
        return true;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && (status.toInt() < 300 || status.toInt() >= 400);
}

// True when the answer arrived within `timeout`; the body may still be on
// its way.
QCoro::Task<bool> waitForAnswer(QNetworkReply& reply, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    const auto now = [&wake] { wake.start(0); };
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &wake, now);
    QObject::connect(&reply, &QNetworkReply::finished, &wake, now);
    while (!answerArrived(reply)) {
        if (deadline.hasExpired())
            co_return false;
        wake.start(std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
        co_await wake;
    }
    co_return true;
}

struct Download {
    QString folder;
    std::string name;
    std::string url;
};

// True when the file was replaced by a fresh copy.
QCoro::Task<bool> refreshOne(
    QNetworkAccessManager* network, Download download, KeyValueStore* store, RuleSetEnvironment environment)
{
    const QUrl url(QString::fromStdString(download.url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        co_return false;
    const QString path = ruleSetFilePath(download.folder, download.name);
    const QString etagKey = rule_set_keys::etagPrefix + QString::fromStdString(download.name);

    QNetworkRequest request(url);
    request.setSslConfiguration(environment.tls);
    // Qt has no separate connect time-out: a transfer that stalls this long
    // at any point, the connection included, is given up.
    request.setTransferTimeout(static_cast<int>(environment.connectTimeout.count()));
    // A "not modified" answer is only of use while the local copy is good;
    // otherwise a lost or broken file could never be fetched again.
    if (store && isValidRuleSetFile(path)) {
        const StoreRead<QString> etag = store->getString(etagKey);
        if (etag.hasValue() && !etag.value().isEmpty())
            request.setRawHeader("if-none-match", etag.value().toUtf8());
    }

    // Redirects are followed to https addresses only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    // Deleted later: the coroutine resumes inside the reply's finished signal.
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(network->get(request));
    TracedHttpClient::limitAnswerSize(reply.get());
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [raw = reply.get()](const QUrl& target) {
        if (target.scheme() == QLatin1String("https"))
            Q_EMIT raw->redirectAllowed();
        else
            raw->abort();
    });
    // The limit covers the answer only: a large file on a slow link may take
    // longer than that, and the transfer time-out still ends a body that
    // stalls.
    auto answering = waitForAnswer(*reply, environment.responseTimeout);
    const bool answered = co_await std::move(answering);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!answered || status != 200) {
        reply->abort();
        co_return false;
    }
    auto reading = qCoro(reply.get()).waitForFinished();
    co_await std::move(reading);
    if (reply->error() != QNetworkReply::NoError)
        co_return false;
    const QByteArray body = reply->readAll();
    if (!hasRuleSetHeader(body))
        co_return false;
    if (!replaceFileAtomically(path, body, QStringLiteral(".new")))
        co_return false;
    storeEntityTag(store, etagKey, *reply);
    co_return true;
}

QCoro::Task<int> refreshPass(RuleSetUrls urls, RuleSetEnvironment environment)
{
    auto askFolder = environment.ruleSetDir();
    const std::optional<QString> folder = co_await std::move(askFolder);
    if (!folder || folder->isEmpty())
        co_return 0;
    KeyValueStore* store = environment.openStore ? environment.openStore() : nullptr;
    if (isThrottled(store, environment.nowMs()))
        co_return 0;

    QScopedPointer<QNetworkAccessManager, QScopedPointerDeleteLater> network(new QNetworkAccessManager);
    int refreshed = 0;
    for (const auto& [name, url] : urls) {
        try {
            auto one = refreshOne(network.get(), Download {*folder, name, url}, store, environment);
            if (co_await std::move(one))
                ++refreshed;
        } catch (const std::exception&) {
            // Skipped; the old file and its entity tag stay.
        }
    }
    network->clearConnectionCache();
    network.reset();

    // Even a pass in which every download failed waits out the next 24 h.
    // The pass ends once this, and the entity tags written before it, are
    // committed.
    if (store)
        co_await store->setInt(rule_set_keys::lastRefreshMs, environment.nowMs());
    co_return refreshed;
}

} // namespace

bool hasSeveralEntityTags(const QByteArray& value)
{
    bool quoted = false;
    for (const char c : value) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            return true;
    }
    return false;
}

bool isRuleSetRefreshRunning()
{
    return refreshFlag();
}

QCoro::Task<int> refreshRuleSets()
{
    RuleSetUrls urls = ConfigHelper::ruleSetUrls();
    if (urls.empty())
        urls = loadRuleSetUrls();
    if (urls.empty() || refreshFlag())
        co_return 0;
    const RefreshFlag running;
    try {
        auto pass = refreshPass(std::move(urls), ruleSetEnvironment());
        const int refreshed = co_await std::move(pass);
        co_return refreshed;
    } catch (const std::exception&) {
        co_return 0;
    }
}

} // namespace quorval
