#include "common/log.h"

#include <QStringList>
#include <cstdio>
#include <mutex>

namespace velnor {
namespace {
std::mutex g_mutex;
LogSink g_sink;
} // namespace

void logLine(const QString& line)
{
    LogSink sink;
    {
        std::lock_guard lock(g_mutex);
        sink = g_sink;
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
