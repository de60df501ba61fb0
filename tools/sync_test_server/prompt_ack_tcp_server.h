#pragma once

#include <QTcpServer>

// A TCP server whose connections acknowledge every segment as it is read. Loopback's segment
// size is larger than the 16 KB pieces the device's HTTP client writes a body in, so each
// piece after the first waits, under Nagle's rule, for the acknowledgement of the one
// before, which the receiver otherwise delays by about 40 ms: every request with a body
// of more than one piece would then take 40 ms longer here than over a real network.
class PromptAckTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override;
};
