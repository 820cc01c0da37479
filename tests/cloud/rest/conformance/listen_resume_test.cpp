// The Listen stream on the Firestore emulator through a loopback proxy that
// the test controls: the connection is cut mid-conversation, writes and a
// deletion happen while it is down, and after the stream reconnects every
// listener's state is whole, each message shown once, in order.
#include "backend_fixture.h"

#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Forwards each connection to the target; cut() drops them all at once, and
// while it is down new connections are refused (closed on arrival).
class LoopbackProxy : public QObject {
public:
    explicit LoopbackProxy(QString targetHost) : m_target(std::move(targetHost))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* in = m_server.nextPendingConnection()) {
                if (m_down) {
                    in->abort();
                    in->deleteLater();
                    continue;
                }
                auto* out = new QTcpSocket(this);
                in->setParent(this);
                const qsizetype colon = m_target.lastIndexOf(QLatin1Char(':'));
                out->connectToHost(m_target.left(colon), quint16(m_target.mid(colon + 1).toUInt()));
                QObject::connect(in, &QTcpSocket::readyRead, out, [in, out] {
                    if (out->state() == QAbstractSocket::ConnectedState)
                        out->write(in->readAll());
                });
                QObject::connect(out, &QTcpSocket::connected, in, [in, out] { out->write(in->readAll()); });
                QObject::connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                for (auto [a, b] : {std::pair{in, out}, std::pair{out, in}})
                    QObject::connect(a, &QTcpSocket::disconnected, b, [b] { b->disconnectFromHost(); });
                m_pairs.push_back({in, out});
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    void cut()
    {
        m_down = true;
        for (auto& [in, out] : m_pairs) {
            if (in)
                in->abort();
            if (out)
                out->abort();
        }
        m_pairs.clear();
    }
    void restore() { m_down = false; }

private:
    QString m_target;
    QTcpServer m_server;
    bool m_down = false;
    std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_pairs;
};

} // namespace

TEST(ListenResume, NothingLostOrDoubledAcrossACutConnection)
{
    const QString emulator = firestoreEmulatorHost();
    if (emulator.isEmpty())
        GTEST_SKIP() << "The Firestore emulator is not reachable; start it with scripts/cloud-emulators start";
    const QString project = QStringLiteral("demo-velnor-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    auto open = [&](const QString& host, cloud::rest::ListenTransport listen) {
        cloud::rest::FirestoreOptions o;
        o.baseUrl = QStringLiteral("http://") + host;
        o.projectId = project;
        o.listen = listen;
        return cloud::rest::RestFirestore::create(std::make_shared<cloud::rest::RestClient>(QByteArray()),
                                                  std::make_shared<AdminToken>(), o);
    };
    LoopbackProxy proxy(emulator);
    auto listener = open(proxy.host(), cloud::rest::ListenTransport::Stream);
    auto writer = open(emulator, cloud::rest::ListenTransport::Poll);
    auto say = [&](int n) {
        cloud::blockingWait(writer->doc(QStringLiteral("chat/m%1").arg(n, 2, 10, QLatin1Char('0'))).set({{"n", n}}));
    };

    QList<QList<qint64>> states;
    QList<cloud::Value> room;
    QObject context;
    auto messages = listener->collection("chat").orderBy("n").snapshots(&context, [&](const cloud::QuerySnapshot& s) {
        QList<qint64> ns;
        for (const auto& d : s.docs())
            ns << d.get("n").asInt();
        states << ns;
    });
    auto roomState = listener->doc("rooms/r").snapshots(&context, [&](const cloud::DocumentSnapshot& s) {
        room << (s.exists() ? s.get("topic") : cloud::Value("missing"));
    });
    auto shows = [&](int last) { return !states.isEmpty() && !states.back().isEmpty() && states.back().back() == last; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 1 && room.size() == 1; }, 10000));
    cloud::blockingWait(writer->doc("rooms/r").set({{"topic", "maths"}}));
    for (int n = 1; n <= 10; ++n)
        say(n);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(10); }, 10000));
    const int connectionsBefore = listener->streamConnections();

    // Cut mid-conversation; meanwhile three messages, a deletion and a room change.
    proxy.cut();
    QTest::qWait(200);
    for (int n = 11; n <= 13; ++n)
        say(n);
    cloud::blockingWait(writer->doc("chat/m03").del());
    cloud::blockingWait(writer->doc("rooms/r").set({{"topic", "physics"}}));
    QTest::qWait(200);
    proxy.restore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(13); }, 20000));
    for (int n = 14; n <= 15; ++n)
        say(n);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(15) && room.size() >= 3; }, 10000));
    QTest::qWait(300);

    EXPECT_GT(listener->streamConnections(), connectionsBefore) << "the stream was resumed on a new connection";
    QList<qint64> expected;
    for (int n = 1; n <= 15; ++n)
        if (n != 3)
            expected << n;
    EXPECT_EQ(states.back(), expected);
    EXPECT_EQ(room, (QList<cloud::Value>{"missing", "maths", "physics"}));
    // Every state in order, without a message twice, and no state shown twice in a row.
    for (qsizetype i = 0; i < states.size(); ++i) {
        const QList<qint64>& s = states[i];
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()) && std::adjacent_find(s.begin(), s.end()) == s.end()) << i;
        if (i) {
            EXPECT_NE(s, states[i - 1]) << i;
        }
    }
    // The emulator answers a resumed target with a reset and its whole state
    // (as it answers every change), so what was resent cannot show here that
    // the resume tokens went out: the fake service's tests check them.
}
