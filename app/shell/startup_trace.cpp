/*
 * Records when each label was first marked and logs it with its distance from the stopwatch's
 * start, which is the last reset or, without one, the first mark.
 */
#include "shell/startup_trace.h"
#include "shell/shell_logging.h"

#include <QElapsedTimer>

namespace quorval {

namespace {

StartupTrace::Clock steadyClock()
{
    return [] {
        // Shared by all the clocks made here and started at the first reading; callers use
        // differences, so the zero point does not matter.
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return static_cast<std::int64_t>(timer.elapsed());
    };
}

} // namespace

StartupTrace::StartupTrace()
    : clock_(steadyClock())
{
}

StartupTrace& StartupTrace::instance()
{
    static StartupTrace trace;
    return trace;
}

void StartupTrace::reset()
{
    firstSeen_.clear();
    details_.clear();
    // Set before the mark below, which measures from it.
    startedAt_ = clock_();
    mark(QStringLiteral("main()"));
}

void StartupTrace::mark(const QString& label, const std::optional<QString>& detail)
{
    if (firstSeen_.contains(label))
        return;
    const std::int64_t ms = elapsed();
    firstSeen_.insert(label, ms);
    if (detail)
        details_.insert(label, *detail);
    qCInfo(lcStartupTrace).noquote() << formatLine(ms, label, detail);
}

std::int64_t StartupTrace::elapsed()
{
    // A mark before any reset starts the stopwatch.
    if (!startedAt_)
        startedAt_ = clock_();
    return clock_() - *startedAt_;
}

QString StartupTrace::formatLine(std::int64_t elapsedMs, const QString& label, const std::optional<QString>& detail)
{
    // 42, "window" and "cold" give "+42 ms  window  (cold)".
    QString line = QStringLiteral("+") + QString::number(elapsedMs) + QStringLiteral(" ms  ") + label;
    if (detail)
        line += QStringLiteral("  (") + *detail + QStringLiteral(")");
    return line;
}

void StartupTrace::setClockForTesting(Clock clock)
{
    // An empty clock brings back the steady one. The start is dropped because readings of two
    // clocks cannot be subtracted.
    clock_ = clock ? std::move(clock) : steadyClock();
    startedAt_.reset();
}

} // namespace quorval
