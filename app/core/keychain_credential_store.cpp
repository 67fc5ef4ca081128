#include "core/keychain_credential_store.h"

#include <QHash>
#include <QPromise>
#include <QTimer>

#include <QCoro/QCoroFuture>

#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>

namespace quorval {

namespace {

enum class JobKind { read, write, remove };

// One job's answer, settled once: by the job, or by the time limit.
struct PendingAnswer {
    QPromise<CredentialAnswer> promise;
    bool settled = false;

    void settle(CredentialAnswer answer)
    {
        if (settled)
            return;
        settled = true;
        promise.addResult(std::move(answer));
        promise.finish();
    }
};

CredentialAnswer answerOf(QKeychain::Job& job, JobKind kind)
{
    switch (job.error()) {
    case QKeychain::NoError:
        if (kind == JobKind::read)
            return CredentialAnswer::done(static_cast<QKeychain::ReadPasswordJob&>(job).textData());
        return CredentialAnswer::done();
    case QKeychain::EntryNotFound:
        return kind == JobKind::read ? CredentialAnswer::absent() : CredentialAnswer::done();
    default:
        return CredentialAnswer::unavailable(job.errorString());
    }
}

// The end of the last job asked for each entry, as the job itself ends,
// not as the time limit answers for it.
QHash<QString, QFuture<void>>& lastJobEnds()
{
    static QHash<QString, QFuture<void>> ends;
    return ends;
}

// Starts the job once every earlier job on its entry has ended.
QCoro::Task<> startInTurn(QFuture<void> earlier, std::function<QKeychain::Job*()> make, JobKind kind,
    std::shared_ptr<PendingAnswer> pending, std::shared_ptr<QPromise<void>> ended)
{
    co_await earlier;
    QKeychain::Job* job = make();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [pending, kind, ended](QKeychain::Job* finished) {
        pending->settle(answerOf(*finished, kind));
        ended->finish();
    });
    job->start();
}

// Runs the job on the event loop, so the window never waits for it. The job
// deletes itself once it has finished, also after the time limit has
// answered for it: deleting one still running would leave the keychain's
// own callbacks pointing at nothing. The jobs on one entry run one after
// the other in the order they were asked for, each once the one before has
// really ended: a write that outlived its limit still lands before a
// removal asked after it, never after it.
QCoro::Task<CredentialAnswer> run(QString name, std::function<QKeychain::Job*()> make, JobKind kind)
{
    auto pending = std::make_shared<PendingAnswer>();
    pending->promise.start();
    QFuture<CredentialAnswer> answer = pending->promise.future();
    auto ended = std::make_shared<QPromise<void>>();
    ended->start();
    const QFuture<void> earlier = lastJobEnds().value(name);
    lastJobEnds().insert(name, ended->future());
    QTimer::singleShot(KeychainCredentialStore::kAnswerLimit, [pending] {
        pending->settle(CredentialAnswer::unavailable(QStringLiteral("the credential store did not answer in time")));
    });
    startInTurn(earlier, std::move(make), kind, pending, ended);
    co_return co_await answer;
}

const QString& serviceName()
{
    static const QString name = QString::fromLatin1(KeychainCredentialStore::kServiceName);
    return name;
}

} // namespace

QCoro::Task<CredentialAnswer> KeychainCredentialStore::read(QString name)
{
    return run(
        name,
        [name] {
            auto* job = new QKeychain::ReadPasswordJob(serviceName());
            job->setKey(name);
            return job;
        },
        JobKind::read);
}

QCoro::Task<CredentialAnswer> KeychainCredentialStore::write(QString name, QString secret)
{
    return run(
        name,
        [name, secret] {
            auto* job = new QKeychain::WritePasswordJob(serviceName());
            job->setKey(name);
            job->setTextData(secret);
            return job;
        },
        JobKind::write);
}

QCoro::Task<CredentialAnswer> KeychainCredentialStore::remove(QString name)
{
    return run(
        name,
        [name] {
            auto* job = new QKeychain::DeletePasswordJob(serviceName());
            job->setKey(name);
            return job;
        },
        JobKind::remove);
}

namespace {

std::shared_ptr<CredentialStore>& sharedSlot()
{
    static std::shared_ptr<CredentialStore> slot;
    return slot;
}

} // namespace

std::shared_ptr<CredentialStore> CredentialStore::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<KeychainCredentialStore>();
    return slot;
}

void CredentialStore::setSharedForTesting(std::shared_ptr<CredentialStore> store)
{
    sharedSlot() = std::move(store);
}

} // namespace quorval
