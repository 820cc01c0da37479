// Memory while scrolling a Moroccan feed to its end: posts with one to three
// distinct pictures each, served by a loopback HTTP server, shown in the
// feed's list offscreen. Prints the resident memory after the first page and
// after the last one (each after malloc_trim(0)); rows far from the viewport
// are released with their pictures, so the two should stay close (goal:
// within 20 %).
//
//   feed_scroll_bench [--posts 1000] [--no-pictures] [--memory-cache-mb N]
#include "temp_project.h"

#include "cloud/core/wait.h"
#include "cloud/firestore/firestore.h"
#include "screens/feed/infinite_scroll_list_view.h"
#include "toolkit/image_loader.h"
#include "toolkit/lazy_list_view.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

double residentMegabytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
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

template <typename Condition>
bool pumpUntil(Condition condition, int ms)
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

// Serves a picture for every GET of /p/<n>.jpg on the loopback interface; each
// connection goes away once answered, so the server itself keeps nothing.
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    int posts = 1000;
    bool pictures = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--posts") && i + 1 < args.size())
            posts = args[i + 1].toInt();
        if (args[i] == QLatin1String("--memory-cache-mb") && i + 1 < args.size())
            toolkit::ImageLoader::instance().setMemoryCacheBytes(args[i + 1].toLongLong() * 1024 * 1024);
        if (args[i] == QLatin1String("--no-pictures"))
            pictures = false;   // the same run without pictures, to tell their share
    }

    // A handful of different picture bodies behind as many addresses as the posts need.
    QList<QByteArray> bodies;
    for (int i = 0; i < 8; ++i)
        bodies << jpeg(i);
    PictureServer server(bodies);

    testing_support::TempProject project;
    const auto cloudApp = project.makeDefaultApp();
    int picture = 0;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < posts; ++i) {
        cloud::ValueMap post;
        QStringList photos;
        for (int k = 0; pictures && k <= i % 3; ++k)
            photos << server.url(QStringLiteral("/p/%1.jpg").arg(picture++));
        post.insert(QStringLiteral("description"), QStringLiteral("post %1").arg(i));
        post.insert(QStringLiteral("uid"), QStringLiteral("author"));
        post.insert(QStringLiteral("likes"), cloud::ValueList{});
        post.insert(QStringLiteral("save"), cloud::ValueList{});
        post.insert(QStringLiteral("username"), QStringLiteral("author"));
        post.insert(QStringLiteral("postId"), QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0')));
        post.insert(QStringLiteral("datePublished"), cloud::Value::fromDateTime(start.addSecs(-i)));
        post.insert(QStringLiteral("photosUrl"), cloud::Value(photos));
        post.insert(QStringLiteral("country"), QStringLiteral("MA"));
        post.insert(QStringLiteral("type"), QStringLiteral("طالب ثانية باك"));
        cloud::blockingWait(cloud::firestore()
                                ->collection(QStringLiteral("posts"))
                                .doc(QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0')))
                                .set(post));
    }

    QWidget window;
    window.resize(480, 900);
    auto* list = new InfiniteScrollListViewMA(&window);
    list->setGeometry(window.rect());
    window.show();
    if (!pumpUntil([list] { return !list->posts().isEmpty() && !list->isLoading(); }, 20000)) {
        std::fprintf(stderr, "the first page did not load\n");
        return 1;
    }
    pump(500);   // its pictures
    const double first = residentMegabytes();

    toolkit::LazyListView* view = list->list();
    int pages = 0;
    QObject::connect(list, &InfiniteScrollListView::pageFinished, list, [&pages] { ++pages; });
    while (list->hasCursor()) {
        view->layoutNow();
        // Scrolled down a viewport at a time, as a reader would, so every row is built once.
        while (view->scrollOffset() < view->maxScrollOffset() - 200) {
            view->setScrollOffset(view->scrollOffset() + view->viewport()->height());
            pump(5);
        }
        view->setScrollOffset(view->maxScrollOffset());
        if (!pumpUntil([list] { return !list->isLoading(); }, 20000)) {
            std::fprintf(stderr, "a page did not load\n");
            return 1;
        }
        if (!list->hasCursor())
            break;
        if (view->scrollOffset() >= view->maxScrollOffset() && !list->isLoading())
            list->onScroll();
    }
    pump(500);
    const double last = residentMegabytes();
    std::printf("posts %d, further pages %d, rows built at the end %lld\n", int(list->posts().size()), pages,
                static_cast<long long>(view->builtRows().size()));
    std::printf("resident memory after the first page: %.1f MB\n", first);
    std::printf("resident memory after the last page:  %.1f MB (%+.1f %%)\n", last, (last - first) * 100.0 / first);
    return list->posts().size() == posts ? 0 : 1;
}
