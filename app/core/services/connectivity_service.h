#pragma once

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace engine {
class BinaryMessenger;
class EventChannel;
class MethodChannel;
struct StreamError;
} // namespace engine

namespace quorval {

// The app's one view of the host's connectivity plug-in: the machine's
// interface kinds ("wifi", "ethernet", "mobile", "vpn", "other", "none"),
// now on request and as a stream of changes.
class ConnectivityService : public QObject {
    Q_OBJECT
public:
    // Without a messenger the query fails and the stream stays silent.
    explicit ConnectivityService(engine::BinaryMessenger* messenger);
    ~ConnectivityService() override;

    // The shared instance over the app's messenger, made at first use.
    static ConnectivityService& instance();
    // The shared instance if it was made; null otherwise.
    static ConnectivityService* existingInstance();
    static void resetInstanceForTesting();

    // The kinds now; none when the host does not answer with a list.
    QCoro::Task<std::optional<QStringList>> checkConnectivity();

    // The list of the latest change event; empty before the first.
    QStringList currentKinds() const { return current_; }

    // Online unless nothing but "none" is connected: an empty list is
    // offline too.
    static bool isOnline(const QStringList& kinds);
    bool isOnline() const { return isOnline(current_); }
    // A change event came, and the latest says offline; before the first
    // event nothing is known.
    bool knownOffline() const { return seen_ && !isOnline(current_); }

    // Lets go of the messenger before the engine shuts down.
    void detachFromMessenger();

Q_SIGNALS:
    // Each list that differs from the one before (same kinds in the same
    // order counts as a repeat); the first list after subscribing is the
    // base the later changes count from.
    void connectivityChanged(const QStringList& kinds);
    // Errors on the stream; listeners may ignore them.
    void connectivityError(const QString& code, const QString& message);

private:
    void onEvent(const QStringList& kinds);
    void onError(const engine::StreamError& error);

    std::unique_ptr<engine::MethodChannel> methods_;
    std::unique_ptr<engine::EventChannel> events_;
    QStringList current_;
    bool seen_ = false;
};

} // namespace quorval
