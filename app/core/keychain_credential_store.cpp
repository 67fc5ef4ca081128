#include "core/keychain_credential_store.h"

#include <QPromise>
#include <QTimer>

#include <QCoro/QCoroFuture>

#include <qt6keychain/keychain.h>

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

// Runs the job on the event loop, so the window never waits for it. The job
// deletes itself once it has finished, also after the time limit has
// answered for it: deleting one still running would leave the keychain's
// own callbacks pointing at nothing.
QCoro::Task<CredentialAnswer> run(QKeychain::Job* job, JobKind kind)
{
    auto pending = std::make_shared<PendingAnswer>();
    pending->promise.start();
    QFuture<CredentialAnswer> answer = pending->promise.future();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job,
        [pending, kind](QKeychain::Job* finished) { pending->settle(answerOf(*finished, kind)); });
    QTimer::singleShot(KeychainCredentialStore::kAnswerLimit, [pending] {
        pending->settle(CredentialAnswer::unavailable(QStringLiteral("the credential store did not answer in time")));
    });
    job->start();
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
    auto* job = new QKeychain::ReadPasswordJob(serviceName());
    job->setKey(name);
    return run(job, JobKind::read);
}

QCoro::Task<CredentialAnswer> KeychainCredentialStore::write(QString name, QString secret)
{
    auto* job = new QKeychain::WritePasswordJob(serviceName());
    job->setKey(name);
    job->setTextData(secret);
    return run(job, JobKind::write);
}

QCoro::Task<CredentialAnswer> KeychainCredentialStore::remove(QString name)
{
    auto* job = new QKeychain::DeletePasswordJob(serviceName());
    job->setKey(name);
    return run(job, JobKind::remove);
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
