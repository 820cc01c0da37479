#include "common/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <mutex>

namespace velnor {
namespace {
std::mutex g_mutex;
LogSink g_sink;

// The log file; guarded by g_mutex.
struct LogFile {
    QString folder;
    int keep = 5;
    std::unique_ptr<QFile> file;
};
LogFile g_file;

// A file grows to this size before the next one is started.
constexpr qint64 kMaxLogFileBytes = 8 * 1024 * 1024;

QString logFileName(int index)
{
    return index == 0 ? QStringLiteral("velnor.log") : QStringLiteral("velnor.%1.log").arg(index);
}

// Moves velnor.log to velnor.1.log and so on, dropping what falls past `keep`,
// and starts a new velnor.log, readable by its owner only.
bool startLogFileLocked()
{
    g_file.file.reset();
    const QDir dir(g_file.folder);
    QFile::remove(dir.filePath(logFileName(g_file.keep - 1)));
    for (int i = g_file.keep - 2; i >= 0; --i) {
        if (QFile::exists(dir.filePath(logFileName(i))))
            QFile::rename(dir.filePath(logFileName(i)), dir.filePath(logFileName(i + 1)));
    }
    // Made owner-only as it is created, so that no other account can open it
    // before its permissions are set; an older file left in place is narrowed too.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    auto file = std::make_unique<QFile>(dir.filePath(logFileName(0)));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        return false;
    file->setPermissions(ownerOnly);
    g_file.file = std::move(file);
    return true;
}

void writeToFileLocked(const QString& line)
{
    if (!g_file.file)
        return;
    const QByteArray utf8 =
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8();
    if (g_file.file->size() + utf8.size() > kMaxLogFileBytes && g_file.file->size() > 0 && !startLogFileLocked())
        return;
    g_file.file->write(utf8);
    g_file.file->flush();
}
} // namespace

QString redactSecrets(const QString& line)
{
    static const QRegularExpression credential(QStringLiteral(R"(\b(Bearer|Basic)\s+[A-Za-z0-9._~+/-]{16,}=*)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression webToken(QStringLiteral(R"(\beyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"));
    // A secret's name: ...key, ...token, ...secret, password; as a JSON member
    // ("idToken": "...") or an assignment (key=..., as in a query string).
    static const QString name = QStringLiteral(R"(([A-Za-z_-]*(?:key|token|secret)|password|passwd))");
    static const QRegularExpression member(QStringLiteral(R"re("%1"(\s*:\s*)"[^"]*")re").arg(name),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignment(QStringLiteral(R"re(\b%1=[^\s&,;"']+)re").arg(name),
                                               QRegularExpression::CaseInsensitiveOption);
    QString out = line;
    out.replace(credential, QStringLiteral("\\1 <hidden>"));
    out.replace(webToken, QStringLiteral("<hidden>"));
    out.replace(member, QStringLiteral("\"\\1\"\\2\"<hidden>\""));
    out.replace(assignment, QStringLiteral("\\1=<hidden>"));
    return out;
}

bool openLogFile(const QString& folder, int keep)
{
    bool opened = false;
    {
        std::lock_guard lock(g_mutex);
        g_file.folder = folder;
        g_file.keep = qMax(1, keep);
        opened = QDir().mkpath(folder) && startLogFileLocked();
    }
    if (!opened)
        logLine(QStringLiteral("Cannot write the log file in ") + folder);
    return opened;
}

void closeLogFile()
{
    std::lock_guard lock(g_mutex);
    g_file.file.reset();
}

QString logFilePath()
{
    std::lock_guard lock(g_mutex);
    return g_file.file ? g_file.file->fileName() : QString();
}

void logLine(const QString& rawLine)
{
    const QString line = redactSecrets(rawLine);
    LogSink sink;
    {
        std::lock_guard lock(g_mutex);
        sink = g_sink;
        writeToFileLocked(line);
    }
    if (sink) {
        sink(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogSink setLogSink(LogSink sink)
{
    std::lock_guard lock(g_mutex);
    LogSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

LogCapture::LogCapture()
{
    m_previous = setLogSink([this](const QString& line) {
        m_lines.append(line);
        const QByteArray utf8 = line.toUtf8();
        std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
        std::fputc('\n', stdout);
    });
}

LogCapture::~LogCapture()
{
    setLogSink(std::move(m_previous));
}

bool LogCapture::contains(const QString& text) const
{
    for (const QString& l : m_lines)
        if (l.contains(text))
            return true;
    return false;
}

} // namespace velnor
