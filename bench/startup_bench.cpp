// Start-up of the program against a bare Qt Widgets window (bare_window),
// started in turn on the same display, each run a fresh process:
//   - time from starting the process to its first window on the screen (the X
//     server maps it), and the peak resident memory of a run that stays
//     1.5 s after that (the program then shows its login page: nobody is
//     signed in);
//   - the program's time from start to the first frame of the feed page with
//     posts, for a signed-in student on a local project of --posts posts (the
//     feed writes "Feed drawn with N posts" to its log then).
// Prints the medians and the ratios against the goals: first window at most
// 1.3 times the bare window's, peak memory at most 1.5 times, first feed page
// at most 2 times the bare window's first window. Needs an X display (run it
// under xvfb-run); without one it says so and ends with 77 (skipped).
//
//   startup_bench [--runs 7] [--posts 100] [--program bin/velnor] [--bare bin/bare_window]
#include "temp_project.h"

#include "cloud/core/value.h"
#include "cloud/core/wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kSettleMs = 1500;     // a run stays this long after its first window
constexpr int kTimeoutMs = 60000;   // a run that shows nothing by then failed

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Run {
    std::optional<double> firstWindowMs;
    std::optional<double> feedMs;
    double peakMb = 0;
};

// Watches the display for top-level windows being mapped.
class MapWatch {
public:
    MapWatch()
    {
        m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_conn))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn);
        m_ok = true;
    }
    ~MapWatch() { xcb_disconnect(m_conn); }
    bool ok() const { return m_ok; }
    int fd() const { return xcb_get_file_descriptor(m_conn); }

    // Whether a window that is not a pop-up was mapped since the last call.
    bool takeMapped()
    {
        bool mapped = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
            if ((e->response_type & ~0x80) == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                mapped = mapped || !map->override_redirect;
            }
            std::free(e);
        }
        return mapped;
    }

private:
    xcb_connection_t* m_conn = nullptr;
    bool m_ok = false;
};

// Starts `program` with `env` added, its standard output into a pipe.
pid_t start(const QString& program, const QStringList& env, int* out)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> strings;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The child picks its platform from the display, never offscreen.
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            strings.push_back(entry);
    }
    for (const QString& e : env)
        strings.push_back(e.toStdString());
    std::vector<char*> envp;
    for (std::string& s : strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string path = program.toStdString();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    *out = pipeFds[0];
    return pid;
}

// The peak resident memory of a running process in MB (VmHWM: its own, since
// its last exec). ru_maxrss from wait4() is no measure here: posix_spawn starts
// the child in this process's memory, and the kernel carries that peak over
// the exec, so every child would report at least this bench's own size.
double peakResidentMb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// One run: until the first window (and kSettleMs more), or until the line
// `untilLine` when given; then the process is ended and its peak memory read.
Run runOnce(MapWatch& watch, const QString& program, const QStringList& env, const QByteArray& untilLine = {})
{
    Run run;
    watch.takeMapped();
    const double t0 = nowMs();
    int out = -1;
    const pid_t pid = start(program, env, &out);
    if (pid < 0) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return run;
    }
    QByteArray pending;
    std::optional<double> endAt;
    while (true) {
        const double now = nowMs();
        if (endAt && now >= *endAt)
            break;
        if (now - t0 > kTimeoutMs)
            break;
        pollfd fds[2] = {{watch.fd(), POLLIN, 0}, {out, POLLIN, 0}};
        const double until = endAt ? *endAt : t0 + kTimeoutMs;
        poll(fds, out >= 0 ? 2 : 1, std::max(1, int(until - now)));
        const double at = nowMs() - t0;
        if (watch.takeMapped() && !run.firstWindowMs) {
            run.firstWindowMs = at;
            if (untilLine.isEmpty())
                endAt = nowMs() + kSettleMs;
        }
        if (out >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0) {
                close(out);
                out = -1;
            } else {
                pending.append(buffer, n);
                if (!untilLine.isEmpty() && !run.feedMs && pending.contains(untilLine)) {
                    run.feedMs = at;
                    endAt = nowMs();
                }
            }
        }
        if (out < 0 && !endAt)
            break;   // the process ended by itself
    }
    run.peakMb = peakResidentMb(pid);
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    for (int i = 0; i < 300 && wait4(pid, &status, WNOHANG, &usage) == 0; ++i)
        usleep(10000);
    if (wait4(pid, &status, WNOHANG, &usage) == 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    }
    if (out >= 0)
        close(out);
    return run;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QByteArray userDocument(const QString& uid)
{
    return QStringLiteral(R"({"documents": {"users/%1": {
        "credit": 0, "teacher": false, "username": "Amina", "uid": "%1", "email": "amina@example.com",
        "photoUrl": "", "bio": "", "followers": [], "following": [], "type": "طالب بكالوريا",
        "studentspeciality": "", "materialTeacher": "", "country": "DZ", "year": 12, "verified": false,
        "hasAds": false, "subscriptionType": "free", "createdRooms": [], "joinedRooms": [],
        "subscriptionType2": "free", "wilaya": "16- الجزائر", "phone": ""}}})")
        .arg(uid)
        .toUtf8();
}

// A signed-in Algerian student and `posts` text posts.
void fillFeedProject(const testing_support::TempProject& project, int posts)
{
    auto auth = project.openAuth();
    const auto cred = cloud::blockingWait(auth->createUserWithEmailAndPassword("amina@example.com", "secret1"));
    project.load(userDocument(cred.user.uid));
    auto store = project.openStore();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < posts; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
        cloud::ValueMap post;
        post.insert(QStringLiteral("description"), QStringLiteral("منشور رقم %1 للمراجعة").arg(i));
        post.insert(QStringLiteral("uid"), QStringLiteral("author"));
        post.insert(QStringLiteral("likes"), cloud::ValueList{});
        post.insert(QStringLiteral("save"), cloud::ValueList{});
        post.insert(QStringLiteral("username"), QStringLiteral("author"));
        post.insert(QStringLiteral("postId"), id);
        post.insert(QStringLiteral("datePublished"), cloud::Value::fromDateTime(start.addSecs(-i)));
        post.insert(QStringLiteral("photosUrl"), cloud::ValueList{});
        post.insert(QStringLiteral("country"), QStringLiteral("DZ"));
        post.insert(QStringLiteral("type"), QStringLiteral("طالب بكالوريا"));
        cloud::blockingWait(store->collection(QStringLiteral("posts")).doc(id).set(post));
    }
}

QString writeSettings(const QTemporaryDir& dir, const QString& name, const QString& project)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[backend]\nkind=local\n[local]\nproject=%1\n").arg(project).toUtf8());
    return path;
}

// The environment of one run: its own settings file and fresh home folders,
// so no run finds what an earlier one left.
QStringList runEnvironment(const QTemporaryDir& dir, const QString& settings, int index)
{
    const QString home = dir.filePath(QStringLiteral("home%1").arg(index));
    QDir().mkpath(home);
    return {QStringLiteral("VELNOR_SETTINGS=") + settings,
            QStringLiteral("HOME=") + home,
            QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/config"),
            QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/cache"),
            QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/data"),
            QStringLiteral("WINAPI_REGISTRY_FILE=") + home + QStringLiteral("/registry.ini")};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 7;
    int posts = 100;
    const QString bin = QCoreApplication::applicationDirPath();
    QString program = bin + QStringLiteral("/velnor");
    QString bare = bin + QStringLiteral("/bare_window");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--posts"))
            posts = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--program"))
            program = args[i + 1];
        else if (args[i] == QLatin1String("--bare"))
            bare = args[i + 1];
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("startup_bench: no X display (run it under xvfb-run); skipped\n");
        return 77;
    }
    MapWatch watch;
    if (!watch.ok()) {
        std::printf("startup_bench: cannot connect to the display; skipped\n");
        return 77;
    }

    QTemporaryDir scratch;
    testing_support::TempProject loginProject;
    testing_support::TempProject feedProject;
    fillFeedProject(feedProject, posts);
    const QString loginSettings = writeSettings(scratch, QStringLiteral("login.ini"), loginProject.dir());
    const QString feedSettings = writeSettings(scratch, QStringLiteral("feed.ini"), feedProject.dir());

    std::printf("startup_bench: %d alternating runs after one warm-up (bare window, program to its login page,"
                " program to a signed-in feed of %d posts)\n", runs, posts);
    std::fflush(stdout);
    std::vector<double> bareWindow, bareMemory, programWindow, programMemory, feed;
    int failures = 0;
    int home = 0;
    for (int i = -1; i < runs; ++i) {
        const Run b = runOnce(watch, bare, runEnvironment(scratch, loginSettings, home++));
        const Run p = runOnce(watch, program, runEnvironment(scratch, loginSettings, home++));
        const Run f = runOnce(watch, program, runEnvironment(scratch, feedSettings, home++), "Feed drawn with ");
        if (!b.firstWindowMs || !p.firstWindowMs || !f.feedMs) {
            std::printf("run %d: %s%s%s\n", i + 1, b.firstWindowMs ? "" : "the bare window never showed; ",
                        p.firstWindowMs ? "" : "the program's window never showed; ",
                        f.feedMs ? "" : "the feed was never drawn with posts");
            ++failures;
            continue;
        }
        if (i < 0)
            continue;   // the warm-up
        bareWindow.push_back(*b.firstWindowMs);
        bareMemory.push_back(b.peakMb);
        programWindow.push_back(*p.firstWindowMs);
        programMemory.push_back(p.peakMb);
        feed.push_back(*f.feedMs);
    }
    if (bareWindow.empty()) {
        std::printf("no complete run\n");
        return 1;
    }
    const double bw = median(bareWindow), bm = median(bareMemory);
    const double pw = median(programWindow), pm = median(programMemory), fd = median(feed);
    std::printf("%-24s %12s %12s %8s %8s\n", "median", "bare window", "program", "ratio", "goal");
    std::printf("%-24s %10.0f ms %10.0f ms %7.2fx %8s\n", "first visible window", bw, pw, pw / bw, "<= 1.3x");
    std::printf("%-24s %10.1f MB %10.1f MB %7.2fx %8s\n", "peak resident memory", bm, pm, pm / bm, "<= 1.5x");
    std::printf("%-24s %10.0f ms %10.0f ms %7.2fx %8s\n", "first feed page (posts)", bw, fd, fd / bw, "<= 2x");
    return failures ? 1 : 0;
}
