/*
 * Collects the bytes of each connection until the request head is complete, counts the path, and
 * then either answers from the table or parks the socket until holding ends. All of it runs from
 * Qt signals, so a test has to run the event loop for requests to be served. Each answer closes
 * its connection, so one socket carries one request.
 */
#pragma once
// A tiny HTTP server on the loopback interface for tests: answers GET requests
// from a table of paths, counts them, and can hold answers back until told.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class LoopbackServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    LoopbackServer()
    {
        // No port is given, so the system picks a free one; url() reads it back from the server.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void set(const QString& path, Answer answer) { m_answers.insert(path, answer); }
    int requests(const QString& path) const { return m_counts.value(path); }
    void setHolding(bool hold)
    {
        m_hold = hold;
        if (!hold) {
            // A client may have gone away while its answer was held; the QPointer is then null and
            // the entry is skipped.
            for (auto& [socket, path] : m_held)
                if (socket)
                    answer(socket, path);
            m_held.clear();
        }
    }
    void close() { m_server.close(); }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        // The head can arrive in pieces; what has come so far stays in m_buffers until the blank
        // line is there.
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QString path = QString::fromUtf8(requestLine.value(1));
        // Ends the life of the entry that buffer refers to, so the request line has to be split
        // before this.
        m_buffers.remove(socket);
        // Counted before the hold check, so requests() also includes requests still waiting for an
        // answer.
        m_counts[path] += 1;
        if (m_hold)
            m_held.append({QPointer<QTcpSocket>(socket), path});
        else
            answer(socket, path);
    }

    void answer(QTcpSocket* socket, const QString& path)
    {
        const Answer a = m_answers.value(path, Answer{404, "not found"});
        QByteArray response = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: "
            + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(response);
        // Closes only after the pending bytes are written, so the response is not cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, int> m_counts;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<std::pair<QPointer<QTcpSocket>, QString>> m_held;
    bool m_hold = false;
};
