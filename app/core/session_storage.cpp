#include "core/session_storage.h"

#include <QCoro/QCoroFuture>

namespace quorval {

QCoro::Task<bool> SessionStorage::remove(QString key)
{
    const StoreStatus removed = co_await store_->remove(key);
    co_return removed.isOk();
}

QCoro::Task<bool> SessionStorage::purge(std::vector<QString> keys)
{
    const StoreStatus purged = co_await store_->purge(std::move(keys));
    co_return purged.isOk();
}

QCoro::Task<bool> SessionStorage::setInt(QString key, std::int64_t value)
{
    const StoreStatus written = co_await store_->setInt(key, value);
    co_return written.isOk();
}

QCoro::Task<bool> SessionStorage::setString(QString key, QString value)
{
    const StoreStatus written = co_await store_->setString(key, value);
    co_return written.isOk();
}

} // namespace quorval
