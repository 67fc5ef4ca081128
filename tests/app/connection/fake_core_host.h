#pragma once

// The host's side of the tunnel channels, scripted: each core method
// answers what the test queued for it (the last answer repeats), every
// call is recorded, and the status stream's sink is at the test's hand.
// Handlers run on a platform thread, as in the host. Its log file is a
// temporary one, named by "getLogFilePath", that tests write to as the host
// would.

#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "channels/platform_thread.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace connection_testing {

using engine::EncodableValue;
using engine::MethodResponse;

inline MethodResponse ok(EncodableValue value = {})
{
    return MethodResponse::success(std::move(value));
}

inline MethodResponse failure(std::string code = "START_FAILED")
{
    return MethodResponse::error(std::move(code), "host refused");
}

class FakeCoreHost {
    // Shared with the handlers: a message already on its way to the
    // platform thread may be handled after the host object is gone.
    struct State {
        QMutex mutex;
        std::map<std::string, std::deque<MethodResponse>> answers;
        std::vector<engine::MethodCall> received;
        std::shared_ptr<engine::EventSink> sink;
        std::atomic<int> listens = 0;
        std::atomic<int> cancels = 0;
        std::atomic<bool> refuseListen = false;
    };

public:
    FakeCoreHost(engine::BinaryMessenger& platformSide, const std::shared_ptr<engine::TaskRunner>& runner)
        : core_(platformSide, "com.brenmoor.quorval/core")
        , status_(platformSide, "com.brenmoor.quorval/status")
    {
        core_.setMethodCallHandler(
            [state = state_](const engine::MethodCall& call, engine::MethodResult result) {
                MethodResponse response = MethodResponse::notImplemented();
                {
                    QMutexLocker lock(&state->mutex);
                    state->received.push_back(call);
                    auto found = state->answers.find(call.method);
                    if (found != state->answers.end() && !found->second.empty()) {
                        response = found->second.front();
                        if (found->second.size() > 1)
                            found->second.pop_front();
                    }
                }
                result.respond(response);
            },
            runner);
        status_.setStreamHandler({[state = state_](const EncodableValue&,
                                      std::shared_ptr<engine::EventSink> sink) -> std::optional<engine::StreamError> {
                                      {
                                          QMutexLocker lock(&state->mutex);
                                          state->sink = std::move(sink);
                                      }
                                      ++state->listens;
                                      if (state->refuseListen)
                                          return engine::StreamError {"LISTEN_REFUSED", "no", {}};
                                      return std::nullopt;
                                  },
                                     [state = state_](const EncodableValue&) -> std::optional<engine::StreamError> {
                                         ++state->cancels;
                                         return std::nullopt;
                                     }},
            runner);
        answer("getLogFilePath", {ok(logPath().toStdString())});
    }

    // The host's log file; it does not exist until something is written.
    QString logPath() const { return logDir_.filePath(QStringLiteral("debug.log")); }
    // Appends bytes as the host's logger does.
    void appendLog(const QByteArray& bytes) const
    {
        QFile file(logPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(bytes);
    }
    // Replaces the whole file, as a rotation does.
    void rewriteLog(const QByteArray& bytes) const
    {
        QFile file(logPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    QByteArray logBytes() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Answers for one method, in order; the last one repeats.
    void answer(const std::string& method, std::vector<MethodResponse> answers)
    {
        QMutexLocker lock(&state_->mutex);
        state_->answers[method] = std::deque<MethodResponse>(answers.begin(), answers.end());
    }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> names;
        for (const auto& call : received())
            names.push_back(call.method);
        return names;
    }
    std::vector<engine::MethodCall> received() const
    {
        QMutexLocker lock(&state_->mutex);
        return state_->received;
    }
    std::shared_ptr<engine::EventSink> sink() const
    {
        QMutexLocker lock(&state_->mutex);
        return state_->sink;
    }

    int listens() const { return state_->listens; }
    int cancels() const { return state_->cancels; }
    void refuseListen(bool refuse) { state_->refuseListen = refuse; }

private:
    QTemporaryDir logDir_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    engine::MethodChannel core_;
    engine::EventChannel status_;
};

} // namespace connection_testing
