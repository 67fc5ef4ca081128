#pragma once

// One probe of one server: a TCP connection and, for a server with a TLS
// server name, a TLS handshake with full verification. Nothing is sent
// beyond the handshake.

#include "connection/probes/deferred.h"
#include "connection/probes/probe_scheduler.h"
#include "core/clock.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorval {

struct ServerOutbound;

struct ProbeResult {
    static constexpr const char* kAborted = "aborted";
    static constexpr const char* kTcpTimeout = "tcp_timeout";
    static constexpr const char* kTcpError = "tcp_error";
    static constexpr const char* kTlsTimeout = "tls_timeout";
    static constexpr const char* kTlsError = "tls_error";

    std::optional<int> latencyMs;
    std::optional<bool> tlsOk; // none when no handshake was tried
    std::optional<QString> error;

    static ProbeResult failed(const char* error) { return {std::nullopt, std::nullopt, QString::fromLatin1(error)}; }
    bool isAborted() const { return error == QLatin1String(kAborted); }
    bool operator==(const ProbeResult&) const = default;
};

// How one raced step ended: `reason` is none for success (with `value`),
// else "error", "aborted" or "timeout".
template <typename T> struct RaceRecord {
    std::optional<QString> reason;
    std::optional<T> value;
};

class NetworkProbe {
public:
    static constexpr std::chrono::seconds kConnectTimeout {3};
    static constexpr std::chrono::seconds kHandshakeTimeout {4};
    static constexpr std::chrono::seconds kProbeCap {12};

    // The first of: the operation's value, its failure, the abort, the
    // timeout decides. A value that comes after the decision goes to
    // `dispose` (its failures ignored), so that a late socket is closed.
    template <typename T>
    static Deferred<RaceRecord<T>> race(Deferred<T> operation, std::optional<std::chrono::milliseconds> timeout,
        Deferred<bool> abort, std::function<void(const T&)> dispose, Clock& clock)
    {
        struct State {
            bool decided = false;
            std::unique_ptr<ClockTimer> timer;
        };
        auto state = std::make_shared<State>();
        Deferred<RaceRecord<T>> record;
        const auto decide = [state, record](RaceRecord<T> outcome) {
            if (state->decided)
                return false;
            state->decided = true;
            // Dropped after the record: this may run inside the timer's call.
            auto timer = std::move(state->timer);
            record.resolve(std::move(outcome));
            return true;
        };
        if (timeout) {
            state->timer = clock.callAfter(*timeout, [decide] { decide({QStringLiteral("timeout"), std::nullopt}); });
        }
        operation.onSettled([decide, dispose](const std::optional<T>& value) {
            if (!value) {
                decide({QStringLiteral("error"), std::nullopt});
                return;
            }
            if (!decide({std::nullopt, *value}) && dispose) {
                try {
                    dispose(*value);
                } catch (...) {
                    // Closing a late socket cannot fail in a way that matters.
                }
            }
        });
        abort.onSettled([decide](const std::optional<bool>&) { decide({QStringLiteral("aborted"), std::nullopt}); });
        return record;
    }

    // Never fails: every outcome is a ProbeResult.
    static QCoro::Task<ProbeResult> probeServer(QString host, int port, ProbeScheduler::Token token, QStringList alpn,
        std::optional<QString> sni, std::shared_ptr<Clock> clock = Clock::system());

    // probeServer on the node, answered only when it took at most 12 s by
    // the stopwatch and by the wall clock; otherwise "aborted".
    static QCoro::Task<ProbeResult> probeServerCapped(
        ServerOutbound node, ProbeScheduler::Token token, std::shared_ptr<Clock> clock = Clock::system());
};

} // namespace quorval
