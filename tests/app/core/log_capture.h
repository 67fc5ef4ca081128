/*
 * Installs itself as Qt's process-wide message handler on construction and puts the previous
 * handler back on destruction. In between, the static handler reaches the live instance through
 * one shared pointer and keeps the messages of its category.
 */
#pragma once

// Collects the lines one logging category writes while it is alive.

#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace shell_testing {

class LogCapture {
public:
    explicit LogCapture(QString category)
        : category_(std::move(category))
    {
        // Set before the handler goes in, so the first message that arrives already finds its
        // capture.
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    bool contains(const QString& text) const
    {
        // Searches the copy lines() returns, so the mutex is not held during the search.
        for (const QString& line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = current();
        // A message of another category ends here; it is not passed on to the previous handler.
        if (!capture || !context.category || capture->category_ != QLatin1String(context.category))
            return;
        QMutexLocker lock(&capture->mutex_);
        capture->lines_.push_back(message);
    }

    QString category_;
    QtMessageHandler previous_ = nullptr;
    mutable QMutex mutex_;
    QStringList lines_;
};

} // namespace shell_testing
