#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorval {

// Named start-up marks, each logged once per run with the milliseconds
// since main began.
class StartupTrace {
public:
    // A monotonic clock in whole milliseconds; tests put their own in.
    using Clock = std::function<std::int64_t()>;

    static StartupTrace& instance();

    // Clears every mark, restarts the stopwatch and marks "main()".
    void reset();
    // Logs and records `label` the first time it is marked after the last
    // reset; later marks of the same label do nothing.
    void mark(const QString& label, const std::optional<QString>& detail = std::nullopt);

    const QHash<QString, std::int64_t>& firstSeen() const { return firstSeen_; }
    const QHash<QString, QString>& details() const { return details_; }

    static QString formatLine(std::int64_t elapsedMs, const QString& label, const std::optional<QString>& detail);

    void setClockForTesting(Clock clock);

private:
    StartupTrace();
    std::int64_t elapsed();

    Clock clock_;
    std::optional<std::int64_t> startedAt_;
    QHash<QString, std::int64_t> firstSeen_;
    QHash<QString, QString> details_;
};

} // namespace quorval
