#pragma once

#include "plugins/connectivity/interface_kinds.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace engine::plugins {

// Watches the machine's interface kinds on the GUI thread and reports each
// change of the list. It follows the system's network notifications where a
// QNetworkInformation backend loads, and otherwise reads the interfaces at a
// fixed interval.
class ConnectivityMonitor final : public QObject {
public:
    using InterfaceSource = std::function<std::vector<NetworkInterfaceInfo>()>;
    using ChangeCallback = std::function<void(const std::vector<std::string>& kinds)>;

    struct Options {
        InterfaceSource source = systemInterfaces;
        std::chrono::milliseconds pollInterval = std::chrono::seconds(2);
        // Off in tests, so that only the injected source drives changes.
        bool useNetworkInformation = true;
    };

    ConnectivityMonitor(Options options, ChangeCallback onChange);

    std::vector<std::string> currentKinds() const;

    // Starts watching; answers the kinds now, from which changes count.
    std::vector<std::string> start();
    void stop();
    bool isWatching() const { return watching_; }

private:
    void refresh();
    bool followSystemNotifications();

    Options options_;
    ChangeCallback onChange_;
    QTimer pollTimer_;
    std::vector<std::string> last_;
    bool watching_ = false;
    bool notificationsConnected_ = false;
};

} // namespace engine::plugins
