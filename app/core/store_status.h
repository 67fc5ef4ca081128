#pragma once

#include <QString>

namespace quorval {

// The outcome of a store operation: success, or the reason it failed.
// Failures at the store's boundary are values, never exceptions.
class StoreStatus {
public:
    static StoreStatus success() { return StoreStatus(); }
    static StoreStatus failure(QString message) { return StoreStatus(std::move(message)); }
    // A write the disk had no room for.
    static StoreStatus diskFull(QString message)
    {
        StoreStatus status(std::move(message));
        status.diskFull_ = true;
        return status;
    }

    bool isOk() const { return !failed_; }
    bool isDiskFull() const { return diskFull_; }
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
    bool diskFull_ = false;
};

} // namespace quorval
