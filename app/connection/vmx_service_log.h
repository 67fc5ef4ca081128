#pragma once

#include "connection/service_log_lines.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

// The service log as the dashboard shows it: the lines of the host's log
// file, read as the file grows. Each read takes only the bytes added since
// the one before, on a worker thread, so the cost of a tick follows what
// was written, not the file's size. The list keeps the newest lines only.
class VmxServiceLog {
public:
    static constexpr int kMaxLines = 7000;
    static constexpr int kExportLines = 1000;

    // `changed` is called whenever the lines change.
    explicit VmxServiceLog(std::function<void()> changed);
    ~VmxServiceLog();
    VmxServiceLog(const VmxServiceLog&) = delete;
    VmxServiceLog& operator=(const VmxServiceLog&) = delete;

    const QStringList& logs() const { return lines_->lines(); }
    // The same lines for the views, which follow its rows.
    ServiceLogLines* lines() const { return lines_.get(); }
    const std::optional<QString>& logFile() const { return logFile_; }
    void setLogFile(QString path) { logFile_ = std::move(path); }
    std::int64_t logOffset() const { return logOffset_; }
    const QString& partialLine() const { return partialLine_; }
    bool isReading() const { return reading_; }
    bool isClearing() const { return clearing_; }
    int clearGeneration() const { return clearGeneration_; }

    // One read of the bytes added since the last; skipped while another
    // read or a clear runs, and dropped when a clear overlapped it.
    QCoro::Task<> readNewLogBytes();
    // Splits the text into lines after the partial line kept so far.
    void appendLogChunk(const QString& text);
    // Empties the list and truncates the file.
    QCoro::Task<> clearLogs();
    // The newest lines as a text to save, with a header; `exportedAt` is
    // the local time of the export.
    QString exportLogs(std::chrono::system_clock::time_point exportedAt) const;

    // Later reads and clears change nothing.
    void dispose() { disposed_ = true; }

private:
    void restart();

    std::function<void()> changed_;
    std::unique_ptr<ServiceLogLines> lines_ = std::make_unique<ServiceLogLines>(kMaxLines);
    std::optional<QString> logFile_;
    std::int64_t logOffset_ = 0;
    QString partialLine_;
    // Keeps the bytes of a character a read boundary cut through until the
    // next read brings the rest.
    QStringDecoder decoder_ {QStringDecoder::Utf8};
    bool reading_ = false;
    bool clearing_ = false;
    int clearGeneration_ = 0;
    bool disposed_ = false;
    // Ends the reads and clears still waiting for their worker when the log
    // is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The local date and time as ISO 8601 extended text with milliseconds,
// microseconds added when not zero, and no zone designator.
QString localIsoTimestamp(std::chrono::system_clock::time_point time);

} // namespace quorval
