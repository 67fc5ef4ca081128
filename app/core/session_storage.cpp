#include "core/session_storage.h"

namespace quorval {

QCoro::Task<bool> SessionStorage::remove(QString key)
{
    co_return store_->remove(key).isOk();
}

QCoro::Task<bool> SessionStorage::setInt(QString key, std::int64_t value)
{
    co_return store_->setInt(key, value).isOk();
}

QCoro::Task<bool> SessionStorage::setString(QString key, QString value)
{
    co_return store_->setString(key, value).isOk();
}

} // namespace quorval
