#pragma once

// A node selection controller on fakes: a binding the test drives, a probe
// function that answers per node or holds until told, a scripted
// connectivity stream, a hand-moved clock and a breaker in a temporary
// store.

#include "probe_test_support.h"

#include "connection/node_selection_controller.h"
#include "core/key_value_store.h"

#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace probe_test {

using namespace quorval;
using testing_support::runTask;

class FakeBinding final : public NodeSelectionBinding {
public:
    QString statusValue = QStringLiteral("STOPPED");
    bool loadingValue = false;
    std::optional<QString> config;
    std::optional<QString> zone;
    Deferred<bool> ready;
    QSet<QString> blocked;
    QString hostStatus = QStringLiteral("STOPPED");
    int statusQueries = 0;

    FakeBinding() { ready.resolve(true); }

    QString status() const override { return statusValue; }
    bool isLoading() const override { return loadingValue; }
    std::optional<QString> storedConfig() const override { return config; }
    std::optional<QString> selectedZone() const override { return zone; }
    QCoro::Task<> settingsReady() override
    {
        const Deferred<bool> wait = ready;
        co_await wait;
    }
    bool isZoneBlocked(const QString& countryCode) const override { return blocked.contains(countryCode); }
    QCoro::Task<QString> queryVmxStatus() override
    {
        ++statusQueries;
        // A copy: QCoro moves from an lvalue handed to co_return.
        co_return QString(hostStatus);
    }

    void setTunnel(const QString& status, bool loading)
    {
        statusValue = status;
        loadingValue = loading;
        Q_EMIT tunnelChanged();
    }
    void saveConfig(const QString& text)
    {
        config = text;
        Q_EMIT settingsChanged();
    }
};

// Answers per server tag at once; held tags wait until released or
// cancelled (then "aborted").
class FakeProber {
public:
    std::map<std::string, ProbeResult> answers;
    std::set<std::string> held;
    std::vector<std::string> probed;
    std::map<std::string, Deferred<ProbeResult>> gates;

    NodeSelectionController::ProbeFunction function()
    {
        return [this](ServerOutbound node, ProbeScheduler::Token token) { return run(node, token); };
    }
    void release(const std::string& tag, ProbeResult result) { gates.at(tag).resolve(result); }
    int count(const std::string& tag) const { return int(std::count(probed.begin(), probed.end(), tag)); }

    static ProbeResult reachable(int latency) { return {latency, true, std::nullopt}; }
    static ProbeResult tlsFailed() { return {5, false, QStringLiteral("tls_error")}; }

private:
    static QCoro::Task<ProbeResult> awaitGate(Deferred<ProbeResult> gate)
    {
        const std::optional<ProbeResult> result = co_await gate;
        co_return result.value_or(ProbeResult::failed(ProbeResult::kAborted));
    }
    static QCoro::Task<ProbeResult> answerNow(ProbeResult result) { co_return result; }

    QCoro::Task<ProbeResult> run(const ServerOutbound& node, const ProbeScheduler::Token& token)
    {
        probed.push_back(node.tag);
        if (held.contains(node.tag)) {
            Deferred<ProbeResult> gate;
            gates[node.tag] = gate;
            token->onCancel([gate]() mutable { gate.resolve(ProbeResult::failed(ProbeResult::kAborted)); });
            return awaitGate(gate);
        }
        const auto found = answers.find(node.tag);
        return answerNow(found != answers.end() ? found->second : ProbeResult::failed(ProbeResult::kTcpError));
    }
};

// A configuration of urltest groups over servers named by tag: "auto" over
// every zone group, each zone over its nodes.
QString configOf(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& zones, const std::string& extraServer = {});
// The member order of a group in an encoded configuration.
std::vector<std::string> membersOf(const QString& encoded, const std::string& group);

class SelectionTest : public ::testing::Test {
protected:
    SelectionTest();
    ~SelectionTest() override;

    // A controller on the fixture's fakes, attached to `binding`.
    void attach();
    // Runs queued work (the event loop) until `done` holds.
    bool settle(const std::function<bool()>& done);
    void spinBriefly() { testing_support::spin(std::chrono::milliseconds(20)); }
    void advance(std::chrono::milliseconds by)
    {
        clock->advance(by);
        spinBriefly();
    }
    QString reorder(const QString& text, std::optional<QString> entry = std::nullopt);
    std::optional<std::int64_t> storedBreaker() const { return loadNodeSelectionBreaker(store.get()); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<ProbeScheduler> scheduler = std::make_unique<ProbeScheduler>(clock);
    FakeProber prober;
    ScriptedConnectivity connectivity;
    QTemporaryDir storeFolder;
    std::unique_ptr<KeyValueStore> store;
    std::shared_ptr<FakeBinding> binding = std::make_shared<FakeBinding>();
    std::unique_ptr<NodeSelectionController> controller;
    LogCapture log;
};

} // namespace probe_test
