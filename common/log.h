#pragma once
// One line of text on standard output per event, as the program has always
// logged: a fixed description, a colon and the failure's own text. A program
// without a console loses standard output, so the lines also go to a log file
// once one is opened. Tests can divert the lines to a sink to check what was
// written.
#include <QString>
#include <QStringList>
#include <functional>

namespace velnor {

void logLine(const QString& line);

// Writes every later line also to <folder>/velnor.log (with the time in front),
// after moving the earlier files aside: velnor.log becomes velnor.1.log and so
// on, and only the newest `keep` files stay. Returns false (and logs why) when
// the folder or the file cannot be written; lines then go to standard output only.
bool openLogFile(const QString& folder, int keep = 5);
// Stops writing to the log file (the program's end; tests).
void closeLogFile();
// The log file being written, or empty.
QString logFilePath();

// The line with what looks like a secret replaced by "<hidden>": bearer and
// basic credentials, JSON web tokens, and the values of keys named like a
// token, password, secret or key. Nothing the program logs should hold one;
// this is the last guard before a line reaches a file or the console.
QString redactSecrets(const QString& line);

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
