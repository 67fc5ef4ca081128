#pragma once

#include <cstdint>

namespace quorval {

// A busy flag that calls which may overlap share: it stands while any call
// that raised it still runs, a call lowers only its own raise, and reset()
// (a sign-out) lowers it for good, so that a call of before lowers nothing
// that a later call raised.
class BusyCount {
public:
    class Hold {
    public:
        Hold() = default;

    private:
        friend class BusyCount;
        explicit Hold(std::uint64_t epoch)
            : epoch_(epoch)
            , held_(true)
        {
        }
        std::uint64_t epoch_ = 0;
        bool held_ = false;
    };

    bool busy() const { return count_ > 0; }
    explicit operator bool() const { return busy(); }

    [[nodiscard]] Hold raise()
    {
        ++count_;
        return Hold(epoch_);
    }
    // Once per hold; a hold of before the last reset() lowers nothing.
    void lower(Hold& hold)
    {
        if (hold.held_ && hold.epoch_ == epoch_ && count_ > 0)
            --count_;
        hold.held_ = false;
    }
    void reset()
    {
        ++epoch_;
        count_ = 0;
    }

private:
    std::uint64_t epoch_ = 0;
    int count_ = 0;
};

} // namespace quorval
