// The registry of the stand-in: a text file in the ".reg" format, read at each
// call so that a change made while the program runs is seen at once:
//
//   [HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize]
//   "AppsUseLightTheme"=dword:00000000
//
// Writing the file also tells every top-level window that the colour scheme
// changed (WM_DWMCOLORIZATIONCOLORCHANGED); new fonts send WM_FONTCHANGE.
#include <windows.h>

#include "state.h"
#include "winapi/bridge.h"
#include "winapi/trace.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QTextStream>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

// Guards g_path and g_path_set; the watcher variables below are used without it.
std::mutex g_mutex;
QString g_path;
bool g_path_set = false;
// The watcher is a child of the application object and dies with it; QPointer then turns null
// instead of dangling.
QPointer<QFileSystemWatcher> g_watcher;
bool g_watching = false;

QString RegistryPath()
{
    // The environment variable is read once, on first use, and not at all if SetRegistryFile has
    // already chosen a path.
    std::lock_guard lock(g_mutex);
    if (!g_path_set) {
        g_path = qEnvironmentVariable("WINAPI_REGISTRY_FILE");
        g_path_set = true;
    }
    return g_path;
}

// The type decides which member counts: dword for REG_DWORD, text for REG_SZ.
struct Value {
    DWORD type = 0;
    DWORD dword = 0;
    QString text;
};

// Scans the file from the top and returns the first entry whose section and name match, both
// compared without regard to case. A matching entry with unreadable data ends the search with no
// value; later duplicates are not tried.
std::optional<Value> Lookup(const QString& key, const QString& name)
{
    QFile file(RegistryPath());
    if (RegistryPath().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        if (section.compare(key, Qt::CaseInsensitive) != 0 || !line.startsWith(QLatin1Char('"')))
            continue;
        // Finds the closing quote together with the equals sign. In
        // "AppsUseLightTheme"=dword:00000000 that is index 18, so the name is the 17 characters
        // from index 1 and the data starts at index 20.
        const qsizetype end = line.indexOf(QLatin1String("\"="), 1);
        if (end < 0 || line.mid(1, end - 1).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString data = line.mid(end + 2).trimmed();
        Value v;
        if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            // The digits are hexadecimal: dword:00000010 yields 16.
            v.dword = DWORD(data.mid(6).toULong(&ok, 16));
            if (!ok)
                return std::nullopt;
            v.type = REG_DWORD;
        } else if (data.size() >= 2 && data.startsWith(QLatin1Char('"')) && data.endsWith(QLatin1Char('"'))) {
            v.type = REG_SZ;
            v.text = data.mid(1, data.size() - 2);
        } else {
            return std::nullopt;
        }
        return v;
    }
    return std::nullopt;
}

void SendColorizationChanged(HWND window)
{
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
}

void SendFontChange(HWND window)
{
    SendMessageW(window, WM_FONTCHANGE, 0, 0);
}

// Watches the folder as well as the file, since a file that does not exist yet cannot be watched.
// The contains checks make repeated calls harmless, and before the watcher exists the call does
// nothing.
void WatchRegistryFile()
{
    const QString path = RegistryPath();
    if (path.isEmpty() || !g_watcher)
        return;
    const QString dir = QFileInfo(path).absolutePath();
    if (!g_watcher->directories().contains(dir))
        g_watcher->addPath(dir);
    if (QFile::exists(path) && !g_watcher->files().contains(path))
        g_watcher->addPath(path);
}

} // namespace

namespace winapi {

void SetRegistryFile(const QString& path)
{
    {
        // This lock must end before WatchRegistryFile runs: that function locks the same
        // non-recursive mutex through RegistryPath and would deadlock.
        std::lock_guard lock(g_mutex);
        g_path = path;
        g_path_set = true;
    }
    WatchRegistryFile();
}

} // namespace winapi

namespace winapi::detail {

void WatchSystemChanges()
{
    // Without an application object there is nothing to connect to; g_watching stays false then,
    // so a later call can still do the setup.
    if (g_watching || !QGuiApplication::instance())
        return;
    g_watching = true;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                     [] { ForEachTopLevel(&SendFontChange); });
    g_watcher = new QFileSystemWatcher(qGuiApp);
    auto changed = [] {
        // Qt drops a file from the watcher once it is removed or replaced, so the path is added
        // again before the windows are told.
        WatchRegistryFile();
        ForEachTopLevel(&SendColorizationChanged);
    };
    QObject::connect(g_watcher, &QFileSystemWatcher::fileChanged, g_watcher, changed);
    QObject::connect(g_watcher, &QFileSystemWatcher::directoryChanged, g_watcher, [](const QString&) {
        // A file replaced by an editor shows only as a change of its folder.
        const QString path = RegistryPath();
        // Acts only when the file exists but is not being watched, that is, when it has just
        // appeared or been replaced. Changes to a watched file arrive through fileChanged, so
        // other activity in the folder sends nothing.
        if (!path.isEmpty() && QFile::exists(path) && !g_watcher->files().contains(path)) {
            WatchRegistryFile();
            ForEachTopLevel(&SendColorizationChanged);
        }
    });
    WatchRegistryFile();
}

} // namespace winapi::detail

// With data null this is a size query. A missing value or a type outside flags leaves the outputs
// untouched, while ERROR_MORE_DATA still sets type and data_size so that the caller can retry with
// a larger buffer.
LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value, DWORD flags, LPDWORD type, PVOID data,
                            LPDWORD data_size)
{
    const QString sub = winapi::ToQString(sub_key);
    const QString name = winapi::ToQString(value);
    LSTATUS result = ERROR_SUCCESS;
    const std::optional<Value> found =
        key == HKEY_CURRENT_USER ? Lookup(QStringLiteral("HKEY_CURRENT_USER\\") + sub, name) : std::nullopt;
    if (!found) {
        result = ERROR_FILE_NOT_FOUND;
    } else if (!((flags & RRF_RT_REG_DWORD) && found->type == REG_DWORD)
               && !((flags & RRF_RT_REG_SZ) && found->type == REG_SZ)) {
        result = ERROR_UNSUPPORTED_TYPE;
    } else {
        if (type)
            *type = found->type;
        const std::wstring wide = winapi::ToWide(found->text) + L'\0';
        // Sizes are in bytes and text includes its terminator: a three-letter string needs 4 times
        // sizeof(wchar_t), or 16 bytes on Linux.
        const DWORD needed = found->type == REG_DWORD ? DWORD(sizeof(DWORD)) : DWORD(wide.size() * sizeof(wchar_t));
        if (data && (!data_size || *data_size < needed)) {
            result = ERROR_MORE_DATA;
        } else if (data) {
            if (found->type == REG_DWORD)
                std::memcpy(data, &found->dword, sizeof(DWORD));
            else
                std::memcpy(data, wide.data(), needed);
        }
        if (data_size)
            *data_size = needed;
    }
    winapi::trace::Record("RegGetValueW", sub.toStdString() + "\\" + name.toStdString() + " "
                                              + std::to_string(result));
    return result;
}
