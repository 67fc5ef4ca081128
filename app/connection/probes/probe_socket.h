#pragma once

#include "connection/probes/deferred.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

namespace quorval {

// A probe's socket and abort signal, shared with the cancel token's action,
// which may come at any point: the node probe and the latency ping hold
// their attempt in one of these.
struct ProbeSocket {
    QPointer<QTcpSocket> socket;
    Deferred<bool> abort;

    void cleanUp()
    {
        QTcpSocket* open = socket.data();
        socket.clear();
        if (!open)
            return;
        QObject::disconnect(open, nullptr, nullptr, nullptr);
        // abort() sends nothing: no TLS close, no FIN-after-data.
        open->abort();
        open->deleteLater();
    }
};

} // namespace quorval
