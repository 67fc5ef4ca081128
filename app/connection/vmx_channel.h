#pragma once

#include "channels/event_channel.h"
#include "channels/method_channel.h"
#include "plugins/tunnel_channels.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace quorval {

// The app's one client of the host's tunnel channels: one call per host
// method, each turning every failure into a plain value, and the status
// events as a broadcast signal.
class VmxChannel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCoreChannel = engine::tunnel::kCoreChannel;
    static constexpr const char* kStatusChannel = engine::tunnel::kStatusChannel;
    static constexpr int kMaxResubscriptions = 10;
    static constexpr std::chrono::milliseconds kResubscribeDelay {300};

    // Without a messenger every call answers its fallback at once.
    explicit VmxChannel(
        engine::BinaryMessenger* messenger, std::chrono::milliseconds resubscribeDelay = kResubscribeDelay);
    ~VmxChannel() override;

    // The process-wide client over the app's messenger, made at first use.
    static VmxChannel& instance();
    static VmxChannel* existingInstance();
    static void resetInstanceForTesting();

    QCoro::Task<QString> getVmxStatus();
    QCoro::Task<bool> checkVmxPermission();
    QCoro::Task<bool> requestVmxPermission();
    // True also when the host gives no answer: a missing answer counts as
    // User Account Control being on.
    QCoro::Task<bool> isUACEnabled();
    // Takes the configuration as stored (base64 of UTF-8 JSON) and sends the
    // JSON text; text that does not decode is refused without a call.
    // Virtual, so a test can make the start or stop fail as no host answer
    // can.
    virtual QCoro::Task<bool> startVmx(QString encodedConfig);
    virtual QCoro::Task<bool> stopVmx();
    QCoro::Task<bool> selectOutbound(QString groupTag, QString outboundTag);
    QCoro::Task<std::optional<QString>> getRuleSetDir();
    QCoro::Task<std::optional<QString>> getLogFilePath();
    // The rule-set folder, asked of the host until one answer has arrived
    // and remembered for the rest of the process, an empty answer included.
    QCoro::Task<std::optional<QString>> cachedRuleSetDir();

    // Ends the status stream: statusStreamClosed once, then nothing more.
    void close();
    bool isClosed() const { return closed_; }
    int subscriptionAttempt() const { return attempt_; }

    // Lets go of the messenger before the engine shuts down; later calls
    // answer their fallbacks.
    void detachFromMessenger();

    // The payload of a configuration: the decoded JSON text, or none when
    // the text is not padded base64 of the standard alphabet or its bytes
    // are not UTF-8.
    static std::optional<std::string> decodeConfig(const QString& encodedConfig);

Q_SIGNALS:
    void statusChanged(const QString& status);
    void statusStreamClosed();

private:
    struct RuleSetDir {
        bool answered = false;
        std::optional<QString> path;
    };

    QCoro::Task<engine::MethodResponse> invoke(std::string method, engine::EncodableValue arguments = {});
    void subscribe(int attempt);
    void onStatusEvent(const engine::EncodableValue& event);
    void onStatusError(const engine::StreamError& error);

    std::unique_ptr<engine::MethodChannel> core_;
    std::unique_ptr<engine::EventChannel> status_;
    std::chrono::milliseconds resubscribeDelay_;
    int attempt_ = 0;
    bool closed_ = false;
    std::shared_ptr<RuleSetDir> ruleSetDir_ = std::make_shared<RuleSetDir>();
};

} // namespace quorval
