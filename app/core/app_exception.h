#pragma once

// The failures that records and the app's own code raise. Their text forms
// (what()) are what friendlyErrorMessage reads: a failure the app raises
// with a message reads "Exception: " + message, so the user sees the bare
// message; a malformed record reads as a type or format failure.

#include <stdexcept>
#include <string>

namespace quorval {

// A failure raised by the app's own code with a message meant for the user.
class AppException : public std::runtime_error {
public:
    explicit AppException(const std::string& message)
        : std::runtime_error("Exception: " + message)
        , message_(message)
    {
    }

    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// An answer whose record cannot be read: the request core reports it as
// "Invalid response format from server", while any other failure of a
// converter (an AppException included) is an unexpected error.
class RecordReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A record field of the wrong JSON kind, or a required one that is absent.
class RecordTypeError : public RecordReadError {
public:
    explicit RecordTypeError(const std::string& detail)
        : RecordReadError("TypeError: " + detail)
    {
    }
};

// A text that should hold a date (or a number) and does not.
class RecordFormatError : public RecordReadError {
public:
    explicit RecordFormatError(const std::string& detail)
        : RecordReadError("FormatException: " + detail)
    {
    }
};

} // namespace quorval
