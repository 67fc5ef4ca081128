#pragma once

// The backend's time as its answers tell it (their HTTP "Date"), against
// the local clock. A computer whose clock is off by days would otherwise
// end a membership that runs, or start one that ended: while the two
// differ by more than a few minutes, membership times are judged by the
// backend's time.

#include "core/utc_date.h"

#include <QByteArrayView>

#include <chrono>
#include <optional>

namespace quorval {

class BackendTime {
public:
    // A clock within this of the backend's counts as right: the Date has
    // whole seconds and the answer its way over the network.
    static constexpr std::chrono::minutes kTolerance {5};

    static BackendTime& instance();
    static void resetForTesting();

    // An answer's Date, read as it arrives, against currentTime().
    void learn(TimePoint backend);
    // Whether any answer told the backend's time yet.
    bool known() const { return offset_.has_value(); }
    // The local clock is off from the backend's by more than kTolerance.
    bool localClockWrong() const;
    // `local` as the backend's clock reads it when the local one is wrong,
    // else unchanged.
    TimePoint judged(TimePoint local) const;
    std::chrono::system_clock::time_point judged(std::chrono::system_clock::time_point local) const;
    // The time membership expiry is judged by: judged(currentTime()).
    TimePoint now() const { return judged(currentTime()); }

    // True once per process, at the first call while the local clock is
    // wrong: the caller then tells the user.
    bool takeClockHint();

private:
    std::optional<std::chrono::microseconds> offset_;
    bool hintTaken_ = false;
};

// An HTTP date (RFC 7231: IMF-fixdate, the obsolete RFC 850 and asctime
// forms), always UTC; none for anything else.
std::optional<TimePoint> parseHttpDate(QByteArrayView text);

} // namespace quorval
