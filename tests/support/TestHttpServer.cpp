/*
 * Serves canned HTTP responses on a loopback port and records the requests it has read in full.
 * Accept ties each new socket to Read, which gathers its bytes in FPending; ReadOne cuts one whole
 * request out of them and Answer writes what was set for its path, or a 404. It all runs on Qt
 * signals, so a client gets an answer only while the server's thread processes events. Responses
 * have to be set before the request for them arrives.
 */
#include "support/TestHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace lv::test {

namespace {

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Any other code still gets a complete status line: 418 is sent as "418 Status".
    default: return "Status";
    }
}

} // namespace

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent)
{
    connect(&FServer, &QTcpServer::newConnection, this, &TestHttpServer::Accept);
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. A failed
    // listen is not reported here; callers ask IsListening.
    FServer.listen(QHostAddress::LocalHost, 0);
}

TestHttpServer::~TestHttpServer() = default;

// Maps all host names to this server's port. The browser still sends the original name in the Host
// header, which is how CountFor can tell the sites apart.
QByteArray TestHttpServer::HostResolverRules() const
{
    // Quoted: Qt WebEngine splits the flags variable at blanks.
    return "--host-resolver-rules=\"MAP * 127.0.0.1:" + QByteArray::number(Port()) + "\"";
}

void TestHttpServer::SetResponse(const QByteArray& path, const Response& response)
{
    FResponses.insert(path, response);
}

void TestHttpServer::SetPage(const QByteArray& path, const QByteArray& html, int status)
{
    Response response;
    response.Status = status;
    response.Body = html;
    SetResponse(path, response);
}

// Silence wins over a response set for the same path. The request is still recorded, so CountFor
// sees it.
void TestHttpServer::NeverAnswer(const QByteArray& path)
{
    FSilent.insert(path);
}

// The body in response goes out at once and the rest follows as single bytes up to length. With a
// body of 10 bytes, length 100 and 50 ms, the remaining 90 bytes take about 4.5 seconds.
void TestHttpServer::Trickle(const QByteArray& path, const Response& response, qint64 length, int intervalMs)
{
    FResponses.insert(path, response);
    FTrickles.insert(path, {length, intervalMs});
}

// An empty path counts the host's requests whatever their path. Otherwise the path must match
// exactly, query included; host is compared without a port.
int TestHttpServer::CountFor(const QByteArray& host, const QByteArray& path) const
{
    int count = 0;
    for (const Request& request : FRequests)
        if (request.Host == host && (path.isEmpty() || request.Path == path))
            ++count;
    return count;
}

void TestHttpServer::Accept()
{
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        ++FAccepted;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            FPending.remove(socket);
            // The signal comes from the socket itself and can arrive while Read or Answer is still
            // using it, so deletion waits for the event loop.
            socket->deleteLater();
        });
    }
}

void TestHttpServer::Read(QTcpSocket* socket)
{
    FPending[socket] += socket->readAll();
    // Without keep-alive every answer closes the connection, so one request
    // comes on each; with it, the next may follow on the same.
    while (socket->state() == QAbstractSocket::ConnectedState && ReadOne(socket)) {
    }
}

bool TestHttpServer::ReadOne(QTcpSocket* socket)
{
    QByteArray& buffer = FPending[socket];
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting at the line feed leaves a carriage return at the end of each line; the trimming
    // below takes it off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    qsizetype bodyLength = 0;
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.Method = requestLine.value(0);
    request.Path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "host") {
            const qsizetype portColon = value.lastIndexOf(':');
            // "site.test:8080" becomes "site.test". A bare IPv6 address such as "[::1]" ends with
            // the bracket and is kept whole, since its last colon is not a port's.
            request.Host = (portColon > 0 && !value.endsWith(']')) ? value.left(portColon) : value;
        } else if (name == "cookie") {
            request.Cookie = value;
        } else if (name == "accept-language") {
            request.AcceptLanguage = value;
        } else if (name == "content-length") {
            bodyLength = value.toLongLong();
        }
    }
    // The 4 is the blank line that ends the header. Nothing has been removed from the buffer yet,
    // so the header is simply parsed again when more bytes come.
    if (buffer.size() < headerEnd + 4 + bodyLength)
        return false; // the body is still on its way
    buffer.remove(0, headerEnd + 4 + bodyLength);
    FRequests.append(request);
    // buffer must not be used after this call: closing the socket can remove its entry from
    // FPending.
    Answer(socket, request);
    return FKeepAlive;
}

void TestHttpServer::Answer(QTcpSocket* socket, const Request& request)
{
    const QByteArray pathOnly = request.Path.left(request.Path.indexOf('?') < 0
                                                      ? request.Path.size()
                                                      : request.Path.indexOf('?'));
    if (FSilent.contains(request.Path) || FSilent.contains(pathOnly))
        return;
    Response response;
    // The full path with its query goes first, so "/a?x=1" can have its own response while other
    // queries fall back to "/a".
    if (FResponses.contains(request.Path)) {
        response = FResponses.value(request.Path);
    } else if (FResponses.contains(pathOnly)) {
        response = FResponses.value(pathOnly);
    } else {
        response.Status = 404;
        response.Body = "<html><head><title>Not Found</title></head><body>Not Found</body></html>";
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.Status) + ' '
        + ReasonPhrase(response.Status) + "\r\n";
    head += "Content-Type: " + response.ContentType + "\r\n";
    const TTrickle trickle = FTrickles.contains(request.Path) ? FTrickles.value(request.Path)
                                                              : FTrickles.value(pathOnly);
    head += "Content-Length: " + QByteArray::number(trickle.Length > 0 ? trickle.Length : response.Body.size())
        + "\r\n";
    head += response.Headers;
    head += "Cache-Control: no-store\r\nConnection: ";
    head += FKeepAlive ? "keep-alive\r\n\r\n" : "close\r\n\r\n";
    // HEAD gets the same header, with the length the body would have, but no body.
    socket->write(head + (request.Method == "HEAD" ? QByteArray() : response.Body));
    if (trickle.Length > 0 && request.Method != "HEAD") {
        auto* timer = new QTimer(socket);
        // Shared, so that the count lasts from one tick to the next; it begins at the bytes
        // already written. The timer belongs to the socket and ends with it.
        auto sent = std::make_shared<qint64>(response.Body.size());
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, length = trickle.Length] {
            if (*sent >= length) {
                timer->stop();
                return;
            }
            socket->write("x", 1);
            ++*sent;
        });
        timer->start(trickle.IntervalMs);
        return; // the connection stays open while the body trickles
    }
    // Qt sends what is still waiting to be written before it closes the connection.
    if (!FKeepAlive)
        socket->disconnectFromHost();
}

} // namespace lv::test
