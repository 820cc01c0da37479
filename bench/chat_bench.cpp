// Benchmark of the room chat: a room of many messages (every tenth with a
// picture) beside a room of 15.
//   - time until the first page is drawn, for both rooms;
//   - resident memory after opening, after "Load More" up to --loaded
//     messages, and after scrolling through them;
//   - time until a message written by another store connection is drawn,
//     with --loaded messages shown, and how many bubbles that made.
//
//   chat_bench [--messages 10000] [--loaded 1000]
#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "cloud/firestore/local/local_firestore.h"
#include "screens/rooms/chat_screen.h"
#include "screens/rooms/message_list_view.h"
#include "models/room_message.h"
#include "toolkit/image_loader.h"
#include "toolkit/navigator.h"
#include "utils/session.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
const QString kMe = QStringLiteral("bench-user");

double sinceMs(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

template <typename Condition>
bool spinUntil(Condition done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void seedRoom(cloud::local::LocalFirestore& store, qint64 roomId, int count, const QString& picture)
{
    const QString room = QStringLiteral("study_rooms/") + QString::number(roomId);
    cloud::ValueMap doc = {{"title", "Bench room"}, {"roomId", roomId}, {"description", "d"}, {"speciality", ""},
                           {"ownerUid", "owner"}, {"memberUids", cloud::ValueList{cloud::Value(kMe)}},
                           {"joinRequests", cloud::ValueList{}}, {"NjoindRequest", 0},
                           {"notifyUids", cloud::ValueList{}}};
    store.commitNow({cloud::Write{cloud::Write::Kind::Set, room, doc, false}});
    const qint64 start = cloud::Timestamp::now().toMicros() - qint64(count) * 1000000;
    QList<cloud::Write> writes;
    for (int i = 0; i < count; ++i) {
        Message m;
        m.content = QStringLiteral("Message %1 about the exercise, see www.example.org/%1").arg(i);
        m.senderUid = i % 3 ? QStringLiteral("other") : kMe;
        m.sendername = QStringLiteral("Amina");
        m.timestamp = cloud::Timestamp::fromMicros(start + qint64(i) * 1000000);
        if (i % 10 == 0)
            m.imageUrl = picture;
        writes.append(cloud::Write{cloud::Write::Kind::Set, room + "/messages/m" + QString::number(i), m.toMap(), false});
        if (writes.size() == 500) {
            store.commitNow(writes);
            writes.clear();
        }
    }
    if (!writes.isEmpty())
        store.commitNow(writes);
}

StudyRoom roomOf(qint64 id)
{
    StudyRoom r;
    r.roomId = id;
    r.title = QStringLiteral("Bench room");
    r.ownerUid = QStringLiteral("owner");
    r.memberUids = {kMe};
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int messages = 10000;
    int loaded = 1000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--messages"))
            messages = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--loaded"))
            loaded = args[i + 1].toInt();
    }

    QTemporaryDir dir;
    cloud::Settings settings;
    settings.projectDir = dir.path();
    cloud::blockingWait(cloud::initializeApp(settings));
    session().setUid(kMe);
    const QString picturePath = dir.filePath(QStringLiteral("pic.jpg"));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(picturePath, "JPG");
    toolkit::ImageLoader::instance().addAllowedRoot(dir.path());
    const QString pictureUrl = QUrl::fromLocalFile(picturePath).toString();

    auto writer = cloud::local::LocalFirestore::open(dir.path()); // another connection
    constexpr qint64 kBig = 1735689600000, kSmall = 1735689600001;
    seedRoom(*writer, kBig, messages, pictureUrl);
    seedRoom(*writer, kSmall, 15, pictureUrl);

    QWidget window;
    auto* nav = new toolkit::Navigator(&window);
    window.resize(1280, 720);
    nav->resize(1280, 720);
    window.show();

    std::printf("%-52s %12s\n", "measure", "value");
    auto openRoom = [&](qint64 id, const char* label) {
        const auto t0 = Clock::now();
        auto* chat = new ChatScreen(roomOf(id), QStringLiteral("DZ"), QStringLiteral("Me"));
        nav->push(chat);
        spinUntil([&] { return chat->messageList()->bubbles().size() == 15; });
        chat->messageList()->viewport()->repaint();
        std::printf("%-52s %10.1f ms\n", label, sinceMs(t0));
        return chat;
    };
    auto close = [&] {
        nav->pop();
        spinUntil([&] { return nav->depth() == 1; }, 1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    openRoom(kSmall, "first page drawn, room of 15 (cold start)");
    close();
    openRoom(kSmall, "first page drawn, room of 15");
    close();
    const QString bigLabel = QStringLiteral("first page drawn, room of %1").arg(messages);
    ChatScreen* chat = openRoom(kBig, qPrintable(bigLabel));
    MessageListView* list = chat->messageList();
    std::printf("%-52s %10ld kB\n", "resident memory after opening", rssKb());

    const auto tLoad = Clock::now();
    while (list->bubbles().size() < loaded && list->bubbles().size() < messages) {
        const qsizetype before = list->bubbles().size();
        list->loadMoreButton()->click();
        spinUntil([&] { return list->bubbles().size() > before; });
    }
    std::printf("%-52s %10.1f ms\n", qPrintable(QStringLiteral("\"Load More\" up to %1 messages").arg(loaded)),
                sinceMs(tLoad));
    std::printf("%-52s %10ld kB\n", "resident memory after Load More", rssKb());
    std::printf("%-52s %12d\n", "bubbles built after Load More", list->builtBubbles());

    QScrollBar* bar = list->verticalScrollBar();
    for (int v = bar->maximum(); v >= 0; v -= list->viewport()->height()) {
        bar->setValue(v);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
    spinUntil([] { return false; }, 300); // let the pictures in view load
    std::printf("%-52s %10ld kB\n", "resident memory after scrolling through them", rssKb());
    std::printf("%-52s %12d\n", "bubbles built after scrolling", list->builtBubbles());

    bar->setValue(bar->maximum() / 2); // reading somewhere in the middle
    QCoreApplication::processEvents();
    const int scrollBefore = bar->value();
    const int made = list->bubblesMade();
    const qsizetype shown = list->bubbles().size();
    Message m;
    m.content = QStringLiteral("a message from another connection");
    m.senderUid = QStringLiteral("other");
    m.sendername = QStringLiteral("Bilal");
    m.timestamp = cloud::Timestamp::now();
    const auto tLive = Clock::now();
    writer->commitNow({cloud::Write{cloud::Write::Kind::Set,
                                    QStringLiteral("study_rooms/%1/messages/live").arg(kBig), m.toMap(), false}});
    spinUntil([&] { return list->bubble(QStringLiteral("live")) != nullptr; });
    list->viewport()->repaint();
    std::printf("%-52s %10.1f ms\n", "another connection's message drawn", sinceMs(tLive));
    std::printf("%-52s %12d\n", "bubbles made for it", list->bubblesMade() - made);
    std::printf("%-52s %12lld\n", "bubbles shown after it", static_cast<long long>(list->bubbles().size()));
    std::printf("%-52s %12d\n", "scroll position moved by (px)", bar->value() - scrollBefore);
    Q_UNUSED(shown);
    return 0;
}
