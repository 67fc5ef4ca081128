/*
 * Stands in for the tunnel, account, settings and environment behind the dashboard, so a test can
 * script answers and read back what the screen asked for. FakeDashboard owns one of each plus a
 * clock, and services() hands the same shared objects to the screen, so a field changed later is
 * seen at its next read. Plain field writes are silent; a test emits changed itself or uses a
 * setter that does. Optional gates suspend single calls, which lets a test change state in the
 * middle of a flow.
 */
#pragma once

// Scripted providers and app for the dashboard: every call answers at once
// unless a test holds it, and every effect is recorded. Answers are copies:
// QCoro's co_return moves from a member named there.

#include "app/core/manual_clock.h"
#include "connection/dashboard/dashboard_services.h"
#include "connection/probes/deferred.h"
#include "connection/vmx_service_log.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dashboard_testing {

// The status text drives everything here: toggleVmx reads it to tell a stop from a start, and the
// state and action texts follow from it. The toggles list is the record that starts() and stops()
// count from.
class FakeTunnel final : public quorval::DashboardTunnel {
public:
    QString status_ = QStringLiteral("STOPPED");
    bool loading = false;
    bool toggleAllowed = true;
    // Mutable because logLines() is const yet hands out a pointer through which the lines can be
    // changed.
    mutable quorval::ServiceLogLines lines {quorval::VmxServiceLog::kMaxLines};
    // Each toggle's config (none for a stop request).
    std::vector<std::optional<QString>> toggles;
    int clears = 0;
    // What a toggle does to the status: a start turns STARTED, a stop STOPPED.
    bool startHolds = true;
    // When false, a stop is still counted but leaves the status STARTED, which plays a disconnect
    // that does not take.
    bool stopTakesEffect = true;
    std::optional<bool> switchAnswer = true;
    std::vector<bool> switches;

    // Both fields are written before changed goes out, so a slot that reads back sees the new
    // pair. Leaving out isLoading also ends any loading state.
    void set(const QString& status, bool isLoading = false)
    {
        status_ = status;
        loading = isLoading;
        Q_EMIT changed();
    }
    QString status() const override { return status_; }
    bool isLoading() const override { return loading; }
    // Loading wins over toggleAllowed. toggleVmx does not ask this, so a toggle made while loading
    // is still recorded.
    bool canToggle() const override { return toggleAllowed && !loading; }
    quorval::ServiceLogLines* logLines() const override { return &lines; }
    QString exportLogs() const override { return lines.lines().join(QLatin1Char('\n')); }
    // Looks at the status alone: STARTED with loading set still reads "Connected", while
    // actionText gives "Disconnecting...". An unknown status falls through to "Disconnected".
    QString stateText(QObject*) const override
    {
        if (status_ == QLatin1String("STARTED"))
            return QStringLiteral("Connected");
        if (status_ == QLatin1String("STARTING"))
            return QStringLiteral("Connecting...");
        if (status_ == QLatin1String("STOPPING"))
            return QStringLiteral("Disconnecting...");
        return QStringLiteral("Disconnected");
    }
    QString actionText(QObject*) const override
    {
        // While busy, the label names the direction under way. Loading from STARTED can only be a
        // stop, so it reads "Disconnecting..."; loading from STOPPED reads "Connecting...".
        if (loading || status_ == QLatin1String("STARTING") || status_ == QLatin1String("STOPPING"))
            return status_ == QLatin1String("STARTED") || status_ == QLatin1String("STOPPING")
                ? QStringLiteral("Disconnecting...")
                : QStringLiteral("Connecting...");
        return status_ == QLatin1String("STARTED") ? QStringLiteral("Disconnect") : QStringLiteral("Connect");
    }
    QCoro::Task<> clearLogs() override
    {
        ++clears;
        lines.clear();
        co_return;
    }
    QCoro::Task<> toggleVmx(QQuickItem*, std::optional<QString> config) override
    {
        // The direction is fixed before set() changes the status. Only STARTED means a stop;
        // STARTING counts as a start.
        const bool stopping = status_ == QLatin1String("STARTED");
        // A stop drops the config passed in. From STARTED, toggleVmx(item, "CONFIG") records none
        // and stops() goes up by one; from STOPPED it records "CONFIG" and starts() goes up. The
        // record is made before set() emits changed, so slots already see the new count.
        toggles.push_back(stopping ? std::nullopt : config);
        if (stopping && stopTakesEffect)
            set(QStringLiteral("STOPPED"));
        else if (!stopping && startHolds)
            set(QStringLiteral("STARTED"));
        co_return;
    }
    QCoro::Task<bool> switchRouteMode(bool global) override
    {
        switches.push_back(global);
        // The request is recorded whatever the answer, and an empty switchAnswer reads as false.
        co_return switchAnswer.value_or(false);
    }
    int starts() const
    {
        int count = 0;
        for (const auto& toggle : toggles)
            count += toggle ? 1 : 0;
        return count;
    }
    // Whatever toggle carries no config counts as a stop, so starts() and stops() add up to the
    // size of toggles.
    int stops() const { return int(toggles.size()) - starts(); }
};

class FakeApi final : public quorval::DashboardApi {
public:
    bool loggedIn = true;
    bool guest = false;
    bool membership = true;
    bool expired = false;
    bool cachedExpired = false;
    std::optional<QString> expiresAt;
    bool refreshFails = false;
    bool lastRefreshFailed = false;
    // The expiry a successful refresh leaves.
    std::optional<std::optional<QString>> expiryAfterRefresh;
    // The three configs differ so that a recorded toggle or build shows which fetch supplied its
    // text.
    std::optional<QString> config = QStringLiteral("CONFIG");
    std::optional<QString> freshConfig = QStringLiteral("FRESH");
    std::optional<QString> nowConfig = QStringLiteral("NOW");
    std::vector<QString> saved;
    int refreshes = 0;
    int serverLoads = 0;
    int getConfigs = 0;
    int fetchNows = 0;
    int unsavedFetches = 0;
    QVariantList serverList;
    // Servers a load fills in.
    std::optional<QVariantList> serversAfterLoad;
    bool autoNode = true;
    QString nodeName = QStringLiteral("Auto");
    qint64 offset = 50;
    QStringList blocked;
    QStringList selectionCalls;
    bool usageWarning = false;
    bool overQuota = false;
    qint64 used = 0;
    qint64 cap = 0;

    bool isLoggedIn() const override { return loggedIn; }
    bool isGuest() const override { return guest; }
    bool isMembership() const override { return membership; }
    bool isMembershipExpired() const override { return expired; }
    bool isCachedMembershipExpired() const override { return cachedExpired; }
    std::optional<QString> membershipExpiresAt() const override { return expiresAt; }
    bool membershipRefreshFailedInTransport() const override { return lastRefreshFailed; }
    // Set by the test alone; getConfig never touches it, unlike lastRefreshFailed, which each
    // finished refresh rewrites.
    bool configFailedInTransport = false;
    bool configFetchFailedInTransport() const override { return configFailedInTransport; }
    bool clockBlocked = false;
    bool clockBlocksBackend() const override { return clockBlocked; }
    // Holds refreshMembership until released.
    std::optional<quorval::Deferred<bool>> refreshGate;

    QCoro::Task<> refreshMembership() override
    {
        // Counted before the gate, so a test can see that a held refresh has begun.
        ++refreshes;
        if (refreshGate) {
            // The copy lives in the coroutine frame, so the wait stays valid if the test resets or
            // replaces refreshGate meanwhile.
            const quorval::Deferred<bool> gate = *refreshGate;
            co_await gate;
        }
        // Read after the gate, so the outcome can still be chosen while the call is held. The flag
        // is set before the throw, so a caller that catches it can ask
        // membershipRefreshFailedInTransport() at once. A failed refresh leaves expiresAt as it
        // was.
        lastRefreshFailed = refreshFails;
        if (refreshFails)
            throw std::runtime_error("offline");
        // The outer optional says whether to change the expiry, the inner one what to. Unset keeps
        // expiresAt; set to an inner nullopt, it clears it. No changed is emitted.
        if (expiryAfterRefresh)
            expiresAt = *expiryAfterRefresh;
        co_return;
    }
    // Holds getConfig until released.
    std::optional<quorval::Deferred<bool>> configGate;

    QCoro::Task<std::optional<QString>> getConfig() override
    {
        ++getConfigs;
        if (configGate) {
            const quorval::Deferred<bool> gate = *configGate;
            co_await gate;
        }
        co_return std::optional<QString>(config);
    }
    QCoro::Task<std::optional<QString>> fetchUnsavedConfig() override
    {
        ++unsavedFetches;
        co_return std::optional<QString>(freshConfig);
    }
    QCoro::Task<std::optional<QString>> fetchConfigNow() override
    {
        ++fetchNows;
        co_return std::optional<QString>(nowConfig);
    }
    QCoro::Task<> saveEncodedConfig(QString text) override
    {
        // Only recorded: config keeps its value, so a later getConfig() does not return the saved
        // text.
        saved.push_back(text);
        co_return;
    }
    // Holds loadServers until released.
    std::optional<quorval::Deferred<bool>> serversGate;

    QCoro::Task<> loadServers() override
    {
        ++serverLoads;
        if (serversGate) {
            const quorval::Deferred<bool> gate = *serversGate;
            co_await gate;
        }
        // Applied only once the gate opens, so servers() gives the old list during the wait. An
        // empty list set here clears the servers; leaving it unset keeps them.
        if (serversAfterLoad)
            serverList = *serversAfterLoad;
        co_return;
    }
    QVariantList servers() const override { return serverList; }
    bool isAutoNode() const override { return autoNode; }
    QString selectedNodeName() const override { return nodeName; }
    qint64 serverCountOffset() const override { return offset; }
    bool isZoneBlocked(const QString& zone) const override { return blocked.contains(zone); }
    void selectNode(const QString& name) override
    {
        // Both setters write to one list with different prefixes, so a test can check their order
        // as well as their names.
        selectionCalls << QStringLiteral("selectNode:") + name;
        // Only "Smart" turns automatic choice on. The shown name stays as it was until
        // setSelectedNodeName is called.
        autoNode = name == QLatin1String("Smart");
        Q_EMIT changed();
    }
    void setSelectedNodeName(const QString& name) override
    {
        selectionCalls << QStringLiteral("setName:") + name;
        nodeName = name;
        Q_EMIT changed();
    }
    bool showUsageWarning() const override { return usageWarning; }
    bool isOverQuota() const override { return overQuota; }
    qint64 monthUsageGb() const override { return used; }
    qint64 capGb() const override { return cap; }
};

class FakeSettings final : public quorval::DashboardSettings {
public:
    std::optional<QString> zone;
    bool global = false;
    std::optional<QString> expiredAt;
    bool logsShown = false;
    std::vector<std::optional<QString>> zoneWrites;
    int routeWrites = 0;

    std::optional<QString> selectedZone() const override { return zone; }
    QCoro::Task<> setSelectedZone(std::optional<QString> value) override
    {
        // Each write is recorded, even one that repeats the current zone, and changed is emitted
        // either way. The zone is stored first so that slots read the new value.
        zoneWrites.push_back(value);
        zone = value;
        Q_EMIT changed();
        co_return;
    }
    bool routeModeGlobal() const override { return global; }
    QCoro::Task<> setRouteModeGlobal(bool value) override
    {
        ++routeWrites;
        global = value;
        Q_EMIT changed();
        co_return;
    }
    std::optional<QString> membershipExpiredAt() const override { return expiredAt; }
    bool showServiceLogs() const override { return logsShown; }
};

struct Message {
    quorval::DashboardMessageKind kind;
    QString text;
    std::optional<std::chrono::milliseconds> duration;
    // Keeps only whether an item was given, not the pointer, so a record stays usable after the
    // item is gone.
    bool withContext;
};

class FakeNotice final : public quorval::DashboardNotice {
public:
    quorval::Deferred<bool> done;
    bool open = true;
    // Stays suspended until close() resolves done.
    QCoro::Task<> closed() override { co_await done; }
    void close() override
    {
        open = false;
        done.resolve(true);
    }
};

class FakeEnvironment final : public quorval::DashboardEnvironment {
public:
    // None: the query fails.
    std::optional<QStringList> kinds = QStringList {QStringLiteral("wifi")};
    std::vector<Message> messages;
    QStringList locations;
    QStringList pushes;
    QString clipboard;
    bool resumed = true;
    bool noticePossible = true;
    std::vector<std::shared_ptr<FakeNotice>> notices;
    QStringList lines;
    std::vector<QString> built;
    // Holds the connectivity answer until released, to interleave flows.
    std::optional<quorval::Deferred<bool>> connectivityGate;

    QCoro::Task<std::optional<QStringList>> connectivity() override
    {
        if (connectivityGate) {
            const quorval::Deferred<bool> gate = *connectivityGate;
            co_await gate;
        }
        // kinds is read after the gate, so a test can switch the network while the query is held.
        co_return std::optional<QStringList>(kinds);
    }
    void showMessage(QQuickItem* context, quorval::DashboardMessageKind kind, const QString& text,
        std::optional<std::chrono::milliseconds> duration) override
    {
        messages.push_back({kind, text, duration, context != nullptr});
    }
    void go(const QString& location) override { locations << location; }
    void push(const QString& location) override { pushes << location; }
    void copyToClipboard(const QString& text) override { clipboard = text; }
    bool isAppResumed() const override { return resumed; }
    // What a build gives for a zone instead of the marker text.
    std::function<QString(const std::optional<QString>& zone)> buildsAs;

    // Holds buildConfig until released.
    std::optional<quorval::Deferred<bool>> buildGate;

    // The arguments are taken by value because the coroutine may be suspended at the gate long
    // after the caller's own strings are gone.
    QCoro::Task<QString> buildConfig(QString text, bool global, std::optional<QString> zone) override
    {
        if (buildGate) {
            const quorval::Deferred<bool> gate = *buildGate;
            co_await gate;
        }
        if (buildsAs) {
            // Recorded after the gate, so a held build is not in the list yet. The function sees
            // the zone alone, not the text or route mode.
            built.push_back(buildsAs(zone));
            co_return built.back();
        }
        // Spells the inputs into the result: "CONFIG", false and no zone give
        // "built(CONFIG,smart,-)". The three-argument arg() fills all places in one pass, so a
        // "%2" inside the text is left alone.
        const QString result = QStringLiteral("built(%1,%2,%3)")
                                   .arg(text, global ? QStringLiteral("global") : QStringLiteral("smart"),
                                       zone.value_or(QStringLiteral("-")));
        built.push_back(result);
        co_return result;
    }
    QString disableCacheFile(const QString& text) override { return QStringLiteral("nocache:") + text; }
    std::unique_ptr<quorval::DashboardNotice> showStatusNotice(QQuickItem*) override
    {
        // A null result plays a notice that could not be shown; nothing is added to notices then.
        if (!noticePossible)
            return nullptr;
        // Shared with the test: the screen owns one handle, the test another.
        class Handle final : public quorval::DashboardNotice {
        public:
            explicit Handle(std::shared_ptr<FakeNotice> notice)
                : notice_(std::move(notice))
            {
            }
            QCoro::Task<> closed() override
            {
                // The notice's own task is held in this frame while it is awaited. After the
                // suspension nothing here reads notice_, and the list in the environment keeps the
                // FakeNotice alive if the screen drops its handle first.
                auto closing = notice_->closed();
                co_await std::move(closing);
            }
            void close() override { notice_->close(); }

        private:
            std::shared_ptr<FakeNotice> notice_;
        };
        auto notice = std::make_shared<FakeNotice>();
        notices.push_back(notice);
        return std::make_unique<Handle>(notice);
    }
    void log(const QString& line) override { lines << line; }

    QStringList texts() const
    {
        QStringList all;
        for (const Message& message : messages)
            all << message.text;
        return all;
    }
};

// Lets the event loop deliver what a step set off: resumed coroutines go
// through it.
inline void settleEvents()
{
    // Several passes, as an event handled in one may queue the next step of a flow. The number is
    // fixed and no pass waits for new events, so timers not yet due are not waited for.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline std::shared_ptr<shell_testing::ManualClock> makeClock()
{
    auto clock = std::make_shared<shell_testing::ManualClock>();
    // Ties the clock to the event loop, so tests can read the fakes straight after an advance.
    clock->onSettle = settleEvents;
    return clock;
}

// One set of fakes and a clock, handed to a screen.
struct FakeDashboard {
    std::shared_ptr<shell_testing::ManualClock> clock = makeClock();
    std::shared_ptr<FakeTunnel> tunnel = std::make_shared<FakeTunnel>();
    std::shared_ptr<FakeApi> api = std::make_shared<FakeApi>();
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeEnvironment> environment = std::make_shared<FakeEnvironment>();
    bool withTunnel = true;
    bool withApi = true;
    bool withSettings = true;

    // A provider switched off stays null in the result, which is how a test runs the screen
    // without it. The environment is always given.
    quorval::DashboardServices services() const
    {
        quorval::DashboardServices made;
        if (withTunnel)
            made.tunnel = tunnel;
        if (withApi)
            made.api = api;
        if (withSettings)
            made.settings = settings;
        made.environment = environment;
        return made;
    }
    // The same with the real provider answering in the scripted api's place.
    quorval::DashboardServices servicesOver(quorval::ApiProvider* provider) const
    {
        quorval::DashboardServices made = services();
        // Only the api is taken from the real set, and it replaces whatever services() put there,
        // even with withApi off. Tunnel, settings and environment stay scripted.
        made.api = quorval::DashboardServices::over(nullptr, provider, nullptr).api;
        return made;
    }
};

} // namespace dashboard_testing
