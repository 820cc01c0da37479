// What listening costs on the cloud back end, on the Firestore emulator, for
// the Listen stream and for polling (the default intervals):
//   - delivery: a message written by this process until a listener in another
//     process shows it (median and max over the messages);
//   - an idle room chat: documents the listener receives per hour while
//     nothing changes (each one a billed read), and with its first load.
//
//   listen_bench [--messages 40] [--chat 200] [--idle 30] [--emulator HOST:PORT]
// The emulator is FIRESTORE_EMULATOR_HOST unless given; without one the
// program says so and exits (scripts/cloud-emulators start starts it).
#include "cloud/core/wait.h"
#include "cloud/firestore/rest/rest_firestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using cloud::rest::ListenTransport;

namespace {

// The Firestore emulator takes the token "owner" as an administrator and skips its security rules,
// so the bench needs no account. The bool argument goes unread: the answer is the same on each
// call.
class AdminToken : public cloud::rest::Authorizer {
public:
    QCoro::Task<QByteArray> authorization(bool) override { co_return QByteArrayLiteral("Bearer owner"); }
};

std::shared_ptr<cloud::rest::RestFirestore> openStore(const QString& host, const QString& project,
                                                      ListenTransport listen)
{
    cloud::rest::FirestoreOptions o;
    o.baseUrl = QStringLiteral("http://") + host;
    o.projectId = project;
    o.listen = listen;
    return cloud::rest::RestFirestore::create(std::make_shared<cloud::rest::RestClient>(QByteArray()),
                                              std::make_shared<AdminToken>(), o);
}

// The word is printed in the table and also handed to the child process, where main turns "stream"
// back into Stream and anything else into Poll; change both together.
const char* nameOf(ListenTransport t) { return t == ListenTransport::Stream ? "stream" : "poll"; }

// A random 64-bit number in base 36. The emulator keeps data apart by project, so each measurement
// starts with an empty "chat" collection.
QString newProject() { return QStringLiteral("demo-bench-%1").arg(QRandomGenerator::global()->generate64(), 0, 36); }

// The listening process: prints "ready" after the first state, then for each
// new message "got <id> <ms from its sentAt to now>".
int listenerMain(const QString& host, const QString& project, ListenTransport listen)
{
    auto store = openStore(host, project, listen);
    QSet<QString> seen;
    bool ready = false;
    QObject context;
    auto registration = store->collection("chat").orderBy("n").snapshots(&context, [&](const cloud::QuerySnapshot& s) {
        // Taken once before the loop, so that printing earlier lines adds nothing to the latency
        // of later ones.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const auto& d : s.docs())
            if (!seen.contains(d.id())) {
                // A snapshot holds the whole result, not just the change: when the fifth message
                // comes, the first four are in it again and are passed over here.
                seen.insert(d.id());
                // Wall-clock time on both ends, because sentAt was stamped in another process; it
                // works as both run on the same machine.
                std::printf("got %s %lld\n", qPrintable(d.id()), now - d.get("sentAt").asInt());
            }
        // Comes after the documents of the first state, even when there are none; the parent
        // writes no message before it reads this line.
        if (!ready) {
            ready = true;
            std::printf("ready\n");
        }
        // Standard output is a pipe here and so fully buffered; without the flush the parent would
        // see lines late or not at all.
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}

// -1 means nothing was measured. A message that shows up after its 5 s counts as lost and still
// adds its latency.
struct Delivery {
    double median = -1, max = -1;
    int lost = 0;
};

Delivery measureDelivery(const QString& host, ListenTransport listen, int messages)
{
    const QString project = newProject();
    QProcess child;
    // The bench starts itself again; these four arguments and the program name make the five that
    // main checks for, in this order.
    child.start(QCoreApplication::applicationFilePath(),
                {"--listener", nameOf(listen), project, host});
    std::vector<double> latencies;
    QSet<QString> got;
    bool ready = false;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
        while (child.canReadLine()) {
            const QList<QByteArray> parts = child.readLine().trimmed().split(' ');
            if (parts.value(0) == "ready")
                ready = true;
            else if (parts.value(0) == "got" && parts.size() == 3) {
                got.insert(QString::fromLatin1(parts[1]));
                latencies.push_back(parts[2].toDouble());
            }
        }
    });
    Delivery d;
    if (!QTest::qWaitFor([&] { return ready; }, 20000)) {
        std::fprintf(stderr, "the listening process did not start: %s\n", child.readAllStandardError().constData());
        child.kill();
        child.waitForFinished();
        return d;
    }
    auto writer = openStore(host, project, ListenTransport::Poll);
    for (int i = 1; i <= messages; ++i) {
        const QString id = QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0'));
        // sentAt is taken just before the write, so a latency covers the write itself as well as
        // the way to the listener.
        cloud::blockingWait(writer->doc("chat/" + id).set(
            {{"n", i}, {"text", "hello"}, {"sentAt", QDateTime::currentMSecsSinceEpoch()}}));
        if (!QTest::qWaitFor([&] { return got.contains(id); }, 5000))
            ++d.lost;
        // 50 to 2049 ms. Sending at once after a delivery would put each message right behind a
        // poll, and it would wait almost a full interval.
        QTest::qWait(50 + int(QRandomGenerator::global()->bounded(2000))); // not in step with a poll
    }
    child.kill();
    child.waitForFinished();
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        d.median = latencies[latencies.size() / 2];
        d.max = latencies.back();
    }
    return d;
}

struct Idle {
    double perHour = -1;          // while idle
    double firstHour = -1;        // with the first load
};

Idle measureIdle(const QString& host, ListenTransport listen, int chat, int idleSeconds)
{
    const QString project = newProject();
    auto writer = openStore(host, project, ListenTransport::Poll);
    for (int i = 1; i <= chat; ++i)
        cloud::blockingWait(writer->doc(QStringLiteral("chat/m%1").arg(i, 4, 10, QLatin1Char('0')))
                                .set({{"n", i}, {"text", "a message of the room"}, {"sentAt", 0}}));
    // A separate store opened after the fill, so that listenedDocuments counts this listener alone
    // and the first load finds the whole chat.
    auto store = openStore(host, project, listen);
    int states = 0;
    QObject context;
    auto registration =
        store->collection("chat").orderBy("n").snapshots(&context, [&](const cloud::QuerySnapshot&) { ++states; });
    Idle r;
    if (!QTest::qWaitFor([&] { return states > 0; }, 20000))
        return r;
    const qint64 first = store->listenedDocuments();
    QElapsedTimer t;
    t.start();
    QTest::qWait(idleSeconds * 1000);
    const double idle = double(store->listenedDocuments() - first);
    // Scaled by the time that really passed: 10 documents in 30000 ms give 1200 per hour, and a
    // first load of 200 makes 1400 for the first hour.
    r.perHour = idle * 3600000.0 / double(t.elapsed());
    r.firstHour = double(first) + r.perHour;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--listener") && args.size() == 5)
        return listenerMain(args[4], args[3],
                            args[2] == QLatin1String("stream") ? ListenTransport::Stream : ListenTransport::Poll);
    int messages = 40, chat = 200, idleSeconds = 30;
    QString host = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    // Options come in pairs; a last one without a value is left out, and an unknown name is
    // skipped along with its value.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--messages"))
            messages = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--chat"))
            chat = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--idle"))
            idleSeconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--emulator"))
            host = args[i + 1];
    }
    QTcpSocket probe;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (!host.isEmpty())
        probe.connectToHost(host.left(colon), quint16(host.mid(colon + 1).toUInt()));
    if (host.isEmpty() || !probe.waitForConnected(1000)) {
        std::printf("listen_bench: no Firestore emulator (FIRESTORE_EMULATOR_HOST or --emulator); skipped\n");
        return 0;
    }
    probe.abort();

    std::printf("Listening on the emulator at %s: %d messages, an idle chat of %d for %d s\n\n", qPrintable(host),
                messages, chat, idleSeconds);
    std::printf("%-8s %14s %12s %6s %18s %18s\n", "listen", "median (ms)", "max (ms)", "lost", "idle docs/hour",
                "first hour");
    // Row 0 is the stream and row 1 polling, by the order of the loop; the ratio at the end relies
    // on it.
    Idle idle[2];
    int row = 0;
    for (ListenTransport t : {ListenTransport::Stream, ListenTransport::Poll}) {
        const Delivery d = measureDelivery(host, t, messages);
        idle[row] = measureIdle(host, t, chat, idleSeconds);
        std::printf("%-8s %14.0f %12.0f %6d %18.0f %18.0f\n", nameOf(t), d.median, d.max, d.lost, idle[row].perHour,
                    idle[row].firstHour);
        std::fflush(stdout);
        ++row;
    }
    // -1 or 0 for polling leaves no base to divide by. With 200 documents against 1400 the line
    // says 14.286 %.
    if (idle[1].firstHour > 0)
        std::printf("\nstream / poll, documents in the first hour: %.3f %%\n", 100.0 * idle[0].firstHour / idle[1].firstHour);
    return 0;
}
