// An HTTPS server for tests on 127.0.0.1 with a self-signed certificate
// (for "secure.test"), which no browser accepts. It counts the TLS
// connections it accepts and the HTTP requests that arrive over them.
#pragma once

#include <QObject>
#include <QSslServer>

namespace lv::test {

class TestHttpsServer : public QObject {
public:
    explicit TestHttpsServer(QObject* parent = nullptr);

    bool IsListening() const { return FServer.isListening(); }
    quint16 Port() const { return FServer.serverPort(); }
    // Connections accepted on the TCP level, whatever the handshake gave.
    int Connections() const { return FConnections; }
    // HTTP requests read after a completed handshake (each answered 200).
    int Requests() const { return FRequests; }

private:
    QSslServer FServer;
    int FConnections = 0;
    int FRequests = 0;
};

} // namespace lv::test
