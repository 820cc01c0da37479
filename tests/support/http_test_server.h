#pragma once
// A small HTTP/1.1 server on the loopback interface for tests: it records every
// request (method, path, headers, body) and answers with what the test's handler
// says, or else from a table of paths (404 for others). Answers can be held
// back forever (a handler's `hold`, for timeouts) or until the test releases
// them (setHolding).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <utility>

class HttpTestServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const
        {
            for (const auto& [key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
        bool hasHeader(const QByteArray& name) const
        {
            for (const auto& [key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        bool hold = false; // never answer
        QList<std::pair<QByteArray, QByteArray>> headers; // extra headers of the answer
    };
    using Handler = std::function<Reply(const Request&)>;
    using Answer = Reply;

    explicit HttpTestServer(Handler handler = {}) : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                // A closed connection goes away with whatever it had half sent.
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    // Connections still open close while the server goes away; their handlers
    // must not run on members that are already gone.
    ~HttpTestServer() override
    {
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            socket->disconnect(this);
    }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // "http://127.0.0.1:<port>"
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QString url(const QString& path) const { return base() + path; }
    const QList<Request>& requests() const { return m_requests; }
    // How many requests asked for this path.
    int requests(const QString& path) const
    {
        int n = 0;
        for (const Request& r : m_requests)
            n += QString::fromUtf8(r.path) == path;
        return n;
    }
    // The answer for a path when no handler is set.
    void set(const QString& path, Reply reply) { m_table.insert(path.toUtf8(), reply); }
    // While holding, answers wait; releasing sends every waiting answer.
    void setHolding(bool hold)
    {
        m_holding = hold;
        if (!hold) {
            const auto held = std::exchange(m_held, {});
            for (const auto& [socket, reply] : held)
                if (socket)
                    send(socket, reply);
        }
    }
    void close() { m_server.close(); }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return; // the body is still coming
        request.body = buffer.mid(end + 4, length);
        m_buffers.remove(socket);
        m_requests.append(request);
        const Reply reply = m_handler ? m_handler(request) : m_table.value(request.path, Reply{404, "not found"});
        if (reply.hold)
            return;
        if (m_holding) {
            m_held.append({QPointer<QTcpSocket>(socket), reply});
            return;
        }
        send(socket, reply);
    }

    static void send(QTcpSocket* socket, const Reply& reply)
    {
        QByteArray extra;
        for (const auto& [name, value] : reply.headers)
            extra += name + ": " + value + "\r\n";
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Answer\r\nContent-Type: application/json\r\n"
                      + extra + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n"
                      + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QByteArray, Reply> m_table;
    QList<std::pair<QPointer<QTcpSocket>, Reply>> m_held;
    bool m_holding = false;
};
