#pragma once

#include "fakes/fake_backend.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fakes {

// The tunnel nodes of the fake catalogue as loopback TLS listeners, one
// port each: they complete the handshake a node probe makes (offering "h2"
// and "http/1.1") and carry nothing else, so probes meet real sockets.
class FakeNodes : public QObject {
public:
    FakeNodes();
    ~FakeNodes() override;

    // One listener per TLS name, on 127.0.0.1; false when one cannot listen.
    bool listen(const std::vector<std::string>& names, const TlsIdentity& tls);
    // A node that went down: its port refuses from now on.
    void stop(const std::string& name);
    // TLS name to port, for FakeCatalogue::nodePorts.
    const std::map<std::string, quint16>& ports() const { return ports_; }

private:
    class Listener;
    std::map<std::string, std::unique_ptr<Listener>> listeners_;
    std::map<std::string, quint16> ports_;
};

// The TLS names of the catalogue's active servers.
std::vector<std::string> activeNodeNames(const std::vector<Json>& servers);

} // namespace fakes
