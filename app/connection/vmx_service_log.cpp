/*
 * Reads the growing log file on worker threads and turns its bytes into finished lines for the
 * list. A read carries the stored offset to the worker, and its result is decoded, split and
 * appended after the await, so member state is touched only outside the worker. Offset, decoder
 * state and partial line describe one position in the file and are reset together. Reads and
 * clears overlap only at their awaits, where flags and a generation counter decide whether a
 * result still counts.
 */
#include "connection/vmx_service_log.h"

#include "connection/connection_logging.h"
#include "core/private_files.h"

#include <QDateTime>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace quorval {

namespace {

struct ReadResult {
    bool exists = false;
    // The end of what was read, and whether the file had become shorter
    // than the offset (then the bytes start at 0).
    std::int64_t length = 0;
    bool shrank = false;
    QByteArray bytes;
    QString error;
};

// Runs on a worker, so it gets its path and offset as arguments and touches no member. With offset
// 500 and a file of 120 bytes, shrank is set, reading starts at 0 and length ends as 120.
ReadResult readFrom(const QString& path, std::int64_t offset)
{
    ReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const std::int64_t length = file.size();
    result.shrank = length < offset;
    const std::int64_t start = result.shrank ? 0 : offset;
    // Preset so that a file with nothing new reports the offset it was asked for, which the caller
    // takes as no change.
    result.length = start;
    if (length > start) {
        if (!file.seek(start)) {
            result.error = file.errorString();
            return result;
        }
        // Up to the length taken, even when the host writes on meanwhile.
        result.bytes = file.read(length - start);
        // Counts the bytes really read, so after a short read the next one continues exactly where
        // this one stopped.
        result.length = start + result.bytes.size();
    }
    return result;
}

// An empty result means success, and a file that does not exist counts as already empty.
QString truncate(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    // Emptied by opening it, which refuses a link put in the log's place.
    if (!openWithoutLinks(file, QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot open the file to empty it, or it is a link");
    return {};
}

bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

VmxServiceLog::VmxServiceLog(std::function<void()> changed)
    : changed_(std::move(changed))
{
}

VmxServiceLog::~VmxServiceLog()
{
    *alive_ = false;
}

// The three must change together: an old partial line or half a character would otherwise be
// joined to the first bytes of the new content.
void VmxServiceLog::restart()
{
    logOffset_ = 0;
    partialLine_.clear();
    decoder_.resetState();
}

QCoro::Task<> VmxServiceLog::readNewLogBytes()
{
    if (disposed_ || reading_ || clearing_ || !logFile_)
        co_return;
    reading_ = true;
    const int generation = clearGeneration_;
    // The coroutine's own reference to the flag outlives the object, so after the await it must be
    // tested before any member is touched.
    const std::shared_ptr<bool> alive = alive_;
    auto work = QtConcurrent::run(readFrom, *logFile_, logOffset_);
    const ReadResult read = co_await std::move(work);
    if (!*alive)
        co_return;
    // Released ahead of the other exits, since a failed or dropped read that left it set would
    // block each later one.
    reading_ = false;
    if (disposed_)
        co_return;
    if (!read.error.isEmpty()) {
        qCWarning(lcVmxProvider).noquote() << "Error reading logs: " + read.error;
        co_return;
    }
    // A clear that overlapped the read has emptied the file and the list;
    // its bytes belong to what was cleared.
    if (!read.exists || clearing_ || generation != clearGeneration_)
        co_return;
    if (read.shrank) {
        // Truncated or replaced: what is shown came from another file.
        restart();
        if (!lines_->lines().isEmpty()) {
            lines_->clear();
            changed_();
        }
    }
    // After a restart the offset is 0, so a file that shrank to nothing also ends here.
    if (read.length == logOffset_)
        co_return;
    const QString text = decoder_.decode(read.bytes);
    logOffset_ = read.length;
    if (!text.isEmpty())
        appendLogChunk(text);
}

void VmxServiceLog::appendLogChunk(const QString& text)
{
    if (disposed_)
        return;
    // With "ab" kept and "c\nde" arriving, the line "abc" is added and "de" is kept for the next
    // chunk.
    const QString joined = partialLine_ + text;
    const QStringView all(joined);
    qsizetype start = 0;
    QStringList added;
    for (qsizetype end = all.indexOf(QLatin1Char('\n')); end >= 0;
         start = end + 1, end = all.indexOf(QLatin1Char('\n'), start)) {
        const QStringView piece = all.mid(start, end - start);
        if (isBlank(piece))
            continue;
        added.push_back(piece.toString());
    }
    // Without a newline start is still 0 and the whole joined text is kept. This also runs when
    // only blank lines were found.
    partialLine_ = all.mid(start).toString();
    if (added.isEmpty())
        return;
    lines_->append(std::move(added));
    changed_();
}

QCoro::Task<> VmxServiceLog::clearLogs()
{
    if (disposed_)
        co_return;
    lines_->clear();
    // Set before the await so that no new read starts while the worker empties the file.
    clearing_ = true;
    const std::shared_ptr<bool> alive = alive_;
    if (logFile_) {
        auto work = QtConcurrent::run(truncate, *logFile_);
        const QString error = co_await std::move(work);
        if (!*alive)
            co_return;
        if (!error.isEmpty())
            qCWarning(lcVmxProvider).noquote() << "Error clearing logs: " + error;
    }
    restart();
    // Catches a read that began before the clear and returns after it, when clearing_ is already
    // false again.
    ++clearGeneration_;
    clearing_ = false;
    changed_();
}

QString VmxServiceLog::exportLogs(std::chrono::system_clock::time_point exportedAt) const
{
    const QStringList& logs = lines_->lines();
    const qsizetype total = logs.size();
    QString text = QStringLiteral("=== Service Logs ===\n");
    text += QStringLiteral("Exported at: ") + localIsoTimestamp(exportedAt) + QLatin1Char('\n');
    text += QStringLiteral("Total entries: ") + QString::number(total) + QLatin1Char('\n');
    if (total > kExportLines) {
        text += QStringLiteral("(showing last ") + QString::number(kExportLines) + QStringLiteral(" of ")
            + QString::number(total) + QStringLiteral(" entries)\n");
    }
    text += QLatin1Char('\n');
    // With 2500 lines the loop starts at index 1500; with 1000 or fewer the difference is not
    // positive and it starts at 0.
    for (qsizetype i = std::max<qsizetype>(0, total - kExportLines); i < total; ++i)
        text += logs.at(i) + QLatin1Char('\n');
    return text;
}

QString localIsoTimestamp(std::chrono::system_clock::time_point time)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    // Floor division, so a time before 1970 keeps its digits right.
    std::int64_t millis = micros / 1000;
    std::int64_t rest = micros % 1000;
    // For -1500 microseconds the division gives -1 and -500, which become -2 milliseconds and 500
    // microseconds.
    if (rest < 0) {
        rest += 1000;
        --millis;
    }
    QString text
        = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded to three digits because it continues the milliseconds: 7 microseconds after ".123"
    // gives ".123007".
    if (rest != 0)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace quorval
