// Memory while scrolling a feed list to its end: posts with one to three
// distinct pictures each, served by a loopback HTTP server, shown in the list
// offscreen. For the Moroccan list and the narrow Algerian list (with course
// promotions, without ads), each in a process of its own, prints the resident
// memory and the live heap (bytes the allocator has handed out and not got
// back, which tells memory still held from memory only kept by the allocator)
// at two readings, each after malloc_trim(0):
//  - the first after a warm-up: the list scrolled down past its head (a tenth
//    of the posts, at least 15 rows), so the decoded-picture cache is full and
//    the viewport shows ordinary rows;
//  - the last after the list was scrolled to its end: scrolled back to a row
//    a whole number of the list's row periods below the first one, so the
//    viewport shows the same kinds of rows with as many pictures (the
//    Algerian list repeats every 45 rows: a promotion each 15, posts with one
//    to three pictures).
// The growth between them is what the list keeps for the posts loaded in
// between (its posts' data, the rows' bookkeeping, anything kept per post);
// it is printed in percent and per post. The decoded-picture cache is bounded
// (full at both readings, see below) and which of the shown pictures it shares
// depends on the order the loads ended, a picture's worth (2 MB) either way:
// it is emptied before each reading, so a reading holds what the shown rows
// and the list keep. Below the table, each reading's rows (name:picture
// widgets, avatars included), the widgets alive and the picture cache before
// it was emptied, so a reader sees the two readings hold the same; a run whose
// readings show other rows fails. Goal: within 10 %.
//
//   feed_scroll_bench [--posts 1000] [--list ma|dz] [--no-pictures] [--memory-cache-mb N]
#include "temp_project.h"

#include "cloud/core/wait.h"
#include "cloud/firestore/firestore.h"
#include "screens/feed/infinite_scroll_list_view.h"
#include "screens/feed/infinite_scroll_list_view_dz.h"
#include "toolkit/image_loader.h"
#include "toolkit/lazy_list_view.h"
#include "toolkit/network_image.h"
#include "utils/session.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Memory {
    double resident = 0;   // MB
    double liveHeap = 0;   // MB handed out by the allocator and not freed
};

Memory memoryNow()
{
    malloc_trim(0);
    Memory m;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            m.resident = fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }
    const struct mallinfo2 info = mallinfo2();   // all arenas
    m.liveHeap = double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    return m;
}

void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
}

bool pumpUntil(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Lets the pictures of the rows that are built finish loading, so that both
// readings see the shown rows with their pictures.
void settlePictures(toolkit::LazyListView* view)
{
    pumpUntil([view] {
        const auto images = view->viewport()->findChildren<toolkit::NetworkImage*>();
        return std::none_of(images.begin(), images.end(), [](const toolkit::NetworkImage* image) {
            return image->state() == toolkit::NetworkImage::State::Loading;
        });
    }, 10000);
    pump(200);
}

// What a reading sees on screen: the built rows, by name with the pictures in
// each, the widgets alive and the decoded-picture cache.
struct Shown {
    QString rows;
    int widgets = 0;
    int cachedPictures = 0;
    double cachedMB = 0;
};

Shown shownNow(const toolkit::LazyListView* view)
{
    Shown shown;
    QStringList rows;
    for (int i : view->builtRows()) {
        const QWidget* row = view->rowWidget(i);
        if (!row)
            continue;
        const qsizetype pictures = row->findChildren<toolkit::NetworkImage*>().size();
        rows << row->objectName() + QLatin1Char(':') + QString::number(pictures);
    }
    shown.rows = rows.join(QLatin1Char(' '));
    shown.widgets = int(QApplication::allWidgets().size());
    shown.cachedPictures = toolkit::ImageLoader::instance().memoryCacheCount();
    shown.cachedMB = double(toolkit::ImageLoader::instance().memoryCacheBytes()) / (1024.0 * 1024.0);
    return shown;
}

QByteArray jpeg(int index)
{
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 160, 200));
    QPainter p(&image);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(index));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Serves a picture for every GET of /<folder>/<n>.jpg on the loopback
// interface; each connection goes away once answered, so the server itself
// keeps nothing.
class PictureServer {
public:
    explicit PictureServer(QList<QByteArray> bodies) : m_bodies(std::move(bodies))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + path;
    }

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_pending[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        m_pending.remove(socket);
        const int n = path.split('/').last().split('.').first().toInt();
        const QByteArray& body = m_bodies[n % m_bodies.size()];
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QByteArray> m_bodies;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

void storePosts(const PictureServer& server, const QString& country, int posts, bool pictures)
{
    int picture = 0;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < posts; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
        cloud::ValueMap post;
        QStringList photos;
        for (int k = 0; pictures && k <= i % 3; ++k)
            photos << server.url(QStringLiteral("/p/%1.jpg").arg(picture++));
        post.insert(QStringLiteral("description"), QStringLiteral("post %1").arg(i));
        post.insert(QStringLiteral("uid"), QStringLiteral("author"));
        post.insert(QStringLiteral("likes"), cloud::ValueList{});
        post.insert(QStringLiteral("save"), cloud::ValueList{});
        post.insert(QStringLiteral("username"), QStringLiteral("author"));
        post.insert(QStringLiteral("postId"), id);
        post.insert(QStringLiteral("datePublished"), cloud::Value::fromDateTime(start.addSecs(-i)));
        post.insert(QStringLiteral("photosUrl"), cloud::Value(photos));
        post.insert(QStringLiteral("country"), country);
        post.insert(QStringLiteral("type"), QStringLiteral("طالب ثانية باك"));
        cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("posts")).doc(id).set(post));
    }
}

// Two promoted courses, one of each plan, with their pictures on the server.
void storeCourses(const PictureServer& server)
{
    for (int i = 0; i < 2; ++i) {
        const QString id = QStringLiteral("course%1").arg(i);
        cloud::ValueMap course;
        course.insert(QStringLiteral("tutorialID"), id);
        course.insert(QStringLiteral("creatorUid"), QStringLiteral("teacher%1").arg(i));
        course.insert(QStringLiteral("teacher"), QStringLiteral("teacher %1").arg(i));
        course.insert(QStringLiteral("description"), QStringLiteral("course %1").arg(i));
        course.insert(QStringLiteral("photoUrls"), cloud::Value(QStringList{server.url(QStringLiteral("/c/%1.jpg").arg(i))}));
        course.insert(QStringLiteral("impressions"), cloud::Value(qint64(0)));
        cloud::blockingWait(cloud::firestore()->collection(QStringLiteral("tutorials")).doc(id).set(course));
        (i == 0 ? session().priorityCoursesToCount() : session().excellenceCoursesToCount())->append(course);
    }
}

// What a list run reports.
struct Run {
    int posts = 0;        // loaded at the end
    int firstPosts = 0;   // loaded at the first reading
    int firstRow = 0;
    int lastRow = 0;
    int pages = 0;
    int builtRows = 0;
    Memory first;
    Memory last;
    Shown firstShown;
    Shown lastShown;
    double postsOwnData = 0;   // MB
};

// The list's handles the scrolling needs.
struct ListUnderTest {
    QWidget* widget = nullptr;
    toolkit::LazyListView* view = nullptr;
    std::function<bool()> ready;        // the first page is shown
    std::function<bool()> loading;
    std::function<bool()> hasCursor;
    std::function<QList<cloud::ValueMap>()> posts;
    std::function<void()> onScroll;
    std::function<void()> refresh;
    int period = 1;   // rows after which the list shows the same kinds of rows again
};

QCoro::Task<cloud::QuerySnapshot> nothingFound(cloud::Query)
{
    co_return cloud::QuerySnapshot{};
}

// Scrolls down a viewport at a time, as a reader would, so every row is built
// once, until the list has no further page.
bool scrollToEnd(const ListUnderTest& list)
{
    toolkit::LazyListView* view = list.view;
    while (list.hasCursor()) {
        view->layoutNow();
        while (view->scrollOffset() < view->maxScrollOffset() - 200) {
            view->setScrollOffset(view->scrollOffset() + view->viewport()->height());
            pump(5);
        }
        view->setScrollOffset(view->maxScrollOffset());
        if (!pumpUntil([&list] { return !list.loading(); }, 20000))
            return false;
        if (!list.hasCursor())
            break;
        if (view->scrollOffset() >= view->maxScrollOffset() && !list.loading())
            list.onScroll();
    }
    return true;
}

// Scrolls down a viewport at a time, loading pages as the list asks for them,
// until the list has `rows` rows; false when it has no further page first.
bool scrollUntilRows(const ListUnderTest& list, int rows)
{
    toolkit::LazyListView* view = list.view;
    while (view->count() < rows) {
        view->layoutNow();
        if (view->scrollOffset() < view->maxScrollOffset() - 200) {
            view->setScrollOffset(view->scrollOffset() + view->viewport()->height());
            pump(5);
            continue;
        }
        view->setScrollOffset(view->maxScrollOffset());
        if (!pumpUntil([&list] { return !list.loading(); }, 20000))
            return false;
        if (view->count() >= rows)
            break;
        if (!list.hasCursor())
            return false;
        list.onScroll();
        if (!pumpUntil([&list] { return !list.loading(); }, 20000))
            return false;
    }
    return true;
}

// Puts row `row`'s top at the viewport's top (heights measured on building
// move it, hence the repeats) and lets its pictures load.
void showRowAtTop(const ListUnderTest& list, int row)
{
    toolkit::LazyListView* view = list.view;
    for (int i = 0; i < 5; ++i) {
        view->layoutNow();
        view->setScrollOffset(view->rowTop(row));
        pump(20);
    }
    pumpUntil([&list] { return !list.loading(); }, 20000);
    view->layoutNow();
    settlePictures(view);
}

int runList(const QString& which, int posts, bool pictures)
{
    QList<QByteArray> bodies;
    for (int i = 0; i < 8; ++i)
        bodies << jpeg(i);
    PictureServer server(bodies);

    testing_support::TempProject project;
    const auto cloudApp = project.makeDefaultApp();
    const bool algerian = which == QLatin1String("dz");
    storePosts(server, algerian ? QStringLiteral("DZ") : QStringLiteral("MA"), posts, pictures);
    if (algerian) {
        storeCourses(server);
        session().setSquareAdAvailable(false);
        session().setVideoAdAvailable(false);
        session().setWebBannerAdAvailable(false);
        session().setSidebarAdAvailable(false);
    }

    QWidget window;
    window.resize(480, 900);   // narrow
    ListUnderTest list;
    int pages = 0;
    if (algerian) {
        auto* dz = new InfiniteScrollListViewDZ(QStringLiteral("DZ"), QStringLiteral("reader"), QStringLiteral("reader"),
                                                QStringLiteral("طالب ثانية باك"), QStringLiteral("رياضيات"), QString(),
                                                &window);
        QObject::connect(dz, &InfiniteScrollListViewDZ::pageFinished, dz, [&pages] { ++pages; });
        list = {dz,
                dz->list(),
                [dz] { return dz->bodyShown() && !dz->posts().isEmpty() && !dz->isLoading(); },
                [dz] { return dz->isLoading(); },
                [dz] { return dz->hasCursor(); },
                [dz] { return dz->posts(); },
                [dz] { dz->onScroll(); },
                [dz] {
                    InfiniteScrollListViewDZ::setPageReader(nothingFound);
                    dz->refresh();
                },
                45};
    } else {
        auto* ma = new InfiniteScrollListViewMA(&window);
        QObject::connect(ma, &InfiniteScrollListView::pageFinished, ma, [&pages] { ++pages; });
        list = {ma,
                ma->list(),
                [ma] { return !ma->posts().isEmpty() && !ma->isLoading(); },
                [ma] { return ma->isLoading(); },
                [ma] { return ma->hasCursor(); },
                [ma] { return ma->posts(); },
                [ma] { ma->onScroll(); },
                [ma] {
                    InfiniteScrollListView::setPageReader(nothingFound);
                    ma->refresh();
                },
                3};
    }
    list.widget->setGeometry(window.rect());
    window.show();
    if (!pumpUntil(list.ready, 20000)) {
        std::fprintf(stderr, "the first page did not load\n");
        return 1;
    }
    // Rows kept clear of the list's end at both readings, so the viewport and
    // the rows built below it are ordinary rows (the Algerian list places no
    // promotion at a position past its post count).
    constexpr int kEndMargin = 20;
    Run run;
    run.firstRow = std::min(std::max(15, posts / 10), std::max(0, posts - kEndMargin));
    if (!scrollUntilRows(list, run.firstRow + kEndMargin)) {
        std::fprintf(stderr, "the warm-up did not load\n");
        return 1;
    }
    showRowAtTop(list, run.firstRow);
    run.firstPosts = int(list.posts().size());
    run.firstShown = shownNow(list.view);
    toolkit::ImageLoader::instance().clearMemoryCache();
    run.first = memoryNow();
    const int firstPages = pages;
    if (!scrollToEnd(list)) {
        std::fprintf(stderr, "a page did not load\n");
        return 1;
    }
    const int rows = std::min(list.view->count(), int(list.posts().size()));
    run.lastRow = run.firstRow + std::max(0, (rows - kEndMargin - run.firstRow) / list.period) * list.period;
    showRowAtTop(list, run.lastRow);
    run.lastShown = shownNow(list.view);
    toolkit::ImageLoader::instance().clearMemoryCache();
    run.last = memoryNow();
    run.posts = int(list.posts().size());
    run.pages = pages - firstPages;
    run.builtRows = int(list.view->builtRows().size());

    // What the loaded posts themselves take: a copy keeps them while the list
    // lets go of them and of its rows (a refresh that finds nothing), then the
    // copy goes too.
    QList<cloud::ValueMap> held = list.posts();
    list.refresh();
    pumpUntil([&list] { return !list.loading(); }, 20000);
    pump(300);
    const Memory withPostsOnly = memoryNow();
    held = {};
    run.postsOwnData = withPostsOnly.liveHeap - memoryNow().liveHeap;
    // Lines for the parent process.
    std::printf("figures %d %d %d %.1f %.1f %.1f %.1f %.2f %d %d %d\n", run.posts, run.pages, run.builtRows,
                run.first.resident, run.last.resident, run.first.liveHeap, run.last.liveHeap, run.postsOwnData,
                run.firstPosts, run.firstRow, run.lastRow);
    for (const auto& [name, shown] : {std::pair{"first", run.firstShown}, std::pair{"last", run.lastShown}})
        std::printf("shown %s %d %d %.1f %s\n", name, shown.widgets, shown.cachedPictures, shown.cachedMB,
                    qPrintable(shown.rows));
    return run.posts == posts ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    int posts = 1000;
    bool pictures = true;
    QString which;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--posts") && i + 1 < args.size())
            posts = args[i + 1].toInt();
        if (args[i] == QLatin1String("--list") && i + 1 < args.size())
            which = args[i + 1];
        if (args[i] == QLatin1String("--memory-cache-mb") && i + 1 < args.size())
            toolkit::ImageLoader::instance().setMemoryCacheBytes(args[i + 1].toLongLong() * 1024 * 1024);
        if (args[i] == QLatin1String("--no-pictures"))
            pictures = false;   // the same run without pictures, to tell their share
    }
    if (!which.isEmpty())
        return runList(which, posts, pictures);

    // Each list in a fresh process, so neither inherits what the other left.
    std::printf("%-10s %-13s %-11s %5s | %-28s | %-28s | %-7s | %s\n", "list", "posts", "row at top", "pages",
                "resident MB first -> last", "live heap MB first -> last", "KB/post", "posts' own data MB");
    QStringList notes;
    bool ok = true;
    for (const QString& list : {QStringLiteral("ma"), QStringLiteral("dz")}) {
        QProcess child;
        QStringList childArgs = args.mid(1);
        childArgs << QStringLiteral("--list") << list;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        child.waitForFinished(-1);
        const QByteArray out = child.readAllStandardOutput();
        QList<QByteArray> f;
        QList<QByteArray> shown;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("figures "))
                f = line.split(' ');
            if (line.startsWith("shown "))
                shown << line;
        }
        const char* name = list == QLatin1String("ma") ? "Moroccan" : "Algerian";
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || f.size() != 12
            || shown.size() != 2) {
            std::printf("%-10s failed (exit %d)\n%s", name, child.exitCode(), out.constData());
            ok = false;
            continue;
        }
        const double first = f[4].toDouble();
        const double last = f[5].toDouble();
        const double heapFirst = f[6].toDouble();
        const double heapLast = f[7].toDouble();
        const int postsFirst = f[9].toInt();
        const int postsLast = f[1].toInt();
        const double perPost = postsLast > postsFirst ? (heapLast - heapFirst) * 1024.0 / (postsLast - postsFirst) : 0;
        std::printf("%-10s %5d -> %-5d %4d -> %-4d %5d | %6.1f -> %6.1f (%+6.1f %%) | "
                    "%6.1f -> %6.1f (%+6.1f %%) | %7.2f | %.2f\n",
                    name, postsFirst, postsLast, f[10].toInt(), f[11].toInt(), f[2].toInt(), first, last,
                    (last - first) * 100.0 / first, heapFirst, heapLast, (heapLast - heapFirst) * 100.0 / heapFirst,
                    perPost, f[8].toDouble());
        // shown <first|last> <widgets> <cached pictures> <cached MB> <rows...>
        QStringList rows;
        for (const QByteArray& line : shown) {
            const QString text = QString::fromUtf8(line);
            const QStringList parts = text.split(QLatin1Char(' '));
            rows << parts.mid(5).join(QLatin1Char(' '));
            notes << QStringLiteral("%1 %2: %3 widgets alive, picture cache %4 pictures %5 MB "
                                    "(emptied for the reading), rows %6")
                         .arg(QLatin1String(name), parts.value(1), parts.value(2), parts.value(3), parts.value(4),
                              rows.last());
        }
        notes << QStringLiteral("%1: %2").arg(QLatin1String(name),
                                             rows[0] == rows[1] ? QStringLiteral("the two readings show the same rows")
                                                                : QStringLiteral("the two readings show other rows"));
        if (rows[0] != rows[1])
            ok = false;   // the growth would tell which rows are shown, not what the list keeps
    }
    for (const QString& note : notes)
        std::printf("%s\n", qPrintable(note));
    return ok ? 0 : 1;
}
