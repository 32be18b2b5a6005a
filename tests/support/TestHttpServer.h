// A small HTTP/1.1 server for tests, on 127.0.0.1 at a free port. It records
// every request it receives and answers from a table of configured responses.
// Chromium reaches it under any host name through
// QTWEBENGINE_CHROMIUM_FLAGS=HostResolverRules().
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace lv::test {

class TestHttpServer : public QObject {
public:
    struct Request {
        QByteArray Method;
        QByteArray Host;   // Host header, without port
        QByteArray Path;   // request target as sent (path and query)
        QByteArray Cookie; // Cookie header, empty when none was sent
        QByteArray AcceptLanguage; // Accept-Language header, empty when none was sent
    };
    struct Response {
        int Status = 200;
        QByteArray Body;
        QByteArray ContentType = "text/html; charset=utf-8";
        QByteArray Headers;  // further header lines, each ended by CR LF
    };

    explicit TestHttpServer(QObject* parent = nullptr);
    ~TestHttpServer() override;

    bool IsListening() const { return FServer.isListening(); }
    quint16 Port() const { return FServer.serverPort(); }
    // The Chromium switch that sends every host name to this server.
    QByteArray HostResolverRules() const;

    // Answer for a path (with or without query; the exact target wins).
    // Paths without an answer get 404.
    void SetResponse(const QByteArray& path, const Response& response);
    void SetPage(const QByteArray& path, const QByteArray& html, int status = 200);
    // Requests for this path are recorded but never answered.
    void NeverAnswer(const QByteArray& path);
    // Answers for this path announce a body of length bytes, send the
    // response's body at once and then one byte every intervalMs: a
    // transfer that is still running when the test is done.
    void Trickle(const QByteArray& path, const Response& response, qint64 length, int intervalMs = 200);
    // Keep connections open after an answer, as HTTP/1.1 servers do, so that
    // a client sends its next requests on them. Off: every answer closes its
    // connection, and each request comes on a connection of its own.
    void SetKeepAlive(bool keepAlive) { FKeepAlive = keepAlive; }

    const QList<Request>& Requests() const { return FRequests; }
    // TCP connections accepted, whether or not a request came on them.
    int AcceptedConnections() const { return FAccepted; }
    // Requests for the given host (and path, when not empty).
    int CountFor(const QByteArray& host, const QByteArray& path = {}) const;
    void ClearRequests() { FRequests.clear(); }

private:
    void Accept();
    void Read(QTcpSocket* socket);
    bool ReadOne(QTcpSocket* socket); // answers one whole request, if one is there
    void Answer(QTcpSocket* socket, const Request& request);

    QTcpServer FServer;
    QHash<QByteArray, Response> FResponses;
    QSet<QByteArray> FSilent;
    struct TTrickle {
        qint64 Length = 0;
        int IntervalMs = 0;
    };
    QHash<QByteArray, TTrickle> FTrickles;
    QList<Request> FRequests;
    QHash<QTcpSocket*, QByteArray> FPending;
    int FAccepted = 0;
    bool FKeepAlive = false;
};

} // namespace lv::test
