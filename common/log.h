#pragma once
// One line of text on standard output per event, as the program has always
// logged: a fixed description, a colon and the failure's own text. Tests can
// divert the lines to a sink to check what was written.
#include <QString>
#include <QStringList>
#include <functional>

namespace velnor {

void logLine(const QString& line);

// Replaces where lines go (nullptr restores standard output). Returns the previous sink.
using LogSink = std::function<void(const QString&)>;
LogSink setLogSink(LogSink sink);

// Collects every line written while it lives (for tests), and still prints them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& text) const;   // some line contains text
    QString joined() const { return m_lines.join(QLatin1Char('\n')); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    LogSink m_previous;
};

} // namespace velnor
