#pragma once

#include <QString>

namespace quorval {

// The outcome of a store operation: success, or the reason it failed.
// Failures at the store's boundary are values, never exceptions.
class StoreStatus {
public:
    static StoreStatus success() { return StoreStatus(); }
    static StoreStatus failure(QString message) { return StoreStatus(std::move(message)); }

    bool isOk() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const QString& error() const { return error_; }

private:
    StoreStatus() = default;
    explicit StoreStatus(QString message)
        : error_(std::move(message))
        , failed_(true)
    {
    }

    QString error_;
    bool failed_ = false;
};

} // namespace quorval
