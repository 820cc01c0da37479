/*
 * Reads the sources under toolkit/, cloud/ and app/ line by line and collects each place where one
 * layer reaches into another that it must not know. forbiddenIncludeEdges drives the scan: an
 * include line goes to brokenRule, any other line to storeCall, and a text that comes back becomes
 * an edge. Both judge by path prefixes alone, so file paths must be relative to the root and use
 * forward slashes. Includes are not resolved to files; the folder is taken from the path as
 * written.
 */
#include "include_edges.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// The folders of app/ as its sources name them (the app's include root is app/).
const QSet<QString> kAppFolders = {QStringLiteral("app"),       QStringLiteral("models"),
                                   QStringLiteral("providers"), QStringLiteral("resources"),
                                   QStringLiteral("responsive"), QStringLiteral("screens"),
                                   QStringLiteral("utils"),     QStringLiteral("widgets")};

// "cloud/http/http.h" gives "cloud"; a name without a slash comes back whole.
QString firstPart(const QString& include)
{
    return include.section(QLatin1Char('/'), 0, 0);
}

// The slash is required so that a bare header name is not taken for a folder.
bool namesAppFolder(const QString& include)
{
    return include.contains(QLatin1Char('/')) && kAppFolders.contains(firstPart(include));
}

// Matches "cloud/local/a.h" and "cloud/x/local/a.h" but not "cloud/localized/a.h", because local
// must be a whole folder name.
bool namesLocalBackEnd(const QString& include)
{
    static const QRegularExpression local(QStringLiteral("^cloud/(.+/)?local/"));
    return local.match(include).hasMatch();
}

// A path under QtWidgets/ counts however it is quoted. A bare name counts only in angle brackets,
// so a project's own "QLabel" in quotes is not mistaken for Qt's.
bool namesWidgets(const QString& include, bool angled, const QSet<QString>& widgetHeaders)
{
    if (firstPart(include) == QLatin1String("QtWidgets"))
        return true;
    return angled && !include.contains(QLatin1Char('/')) && widgetHeaders.contains(include);
}

// Both spellings are listed because sources may name these folders with or without the leading
// app/.
bool namesScreenOrWidget(const QString& include)
{
    for (const char* folder : {"screens/", "widgets/", "app/screens/", "app/widgets/"})
        if (include.startsWith(QLatin1String(folder)))
            return true;
    return false;
}

bool isService(const QString& file)
{
    return file.startsWith(QLatin1String("app/services/")) || file.startsWith(QLatin1String("app/resources/"));
}

// The rule that the edge from file to include breaks, or an empty text.
QString brokenRule(const QString& file, const QString& include, bool angled, const QSet<QString>& widgetHeaders)
{
    // The rules are tried in order and the first broken one is returned, so an include yields one
    // edge at most. Project folders are looked for only in quoted includes; angled ones matter
    // only for Qt Widgets.
    if (file.startsWith(QLatin1String("toolkit/")) && !angled && namesAppFolder(include))
        return QStringLiteral("toolkit -> app");
    if (file.startsWith(QLatin1String("cloud/"))) {
        if (!angled && (firstPart(include) == QLatin1String("toolkit") || namesAppFolder(include)))
            return QStringLiteral("cloud -> toolkit/app");
        if (namesWidgets(include, angled, widgetHeaders))
            return QStringLiteral("cloud -> Qt Widgets");
    }
    if (file.startsWith(QLatin1String("app/utils/")) && !angled
        && (include.startsWith(QLatin1String("screens/")) || include.startsWith(QLatin1String("app/screens/"))))
        return QStringLiteral("app/utils -> app/screens");
    if (file.startsWith(QLatin1String("app/")) && !angled && namesLocalBackEnd(include))
        return QStringLiteral("app -> cloud local back end");
    // Covers app/services/ and app/resources/ alike. A local back end included there has already
    // been reported by the rule above.
    if (isService(file) && (namesWidgets(include, angled, widgetHeaders) || (!angled && namesScreenOrWidget(include))))
        return QStringLiteral("services -> widgets");
    if (file.startsWith(QLatin1String("app/widgets/")) && !angled
        && (include.startsWith(QLatin1String("screens/")) || include.startsWith(QLatin1String("app/screens/"))))
        return QStringLiteral("app/widgets -> app/screens");
    return {};
}

// The call on a code line of file that reaches the store where the layering
// forbids it, or an empty text.
QString storeCall(const QString& file, const QString& line)
{
    // Only a call with empty parentheses matches, spaces allowed: "cloud::storage ( )" does,
    // "cloud::storageUrl()" does not.
    static const QRegularExpression call(QStringLiteral("\\bcloud::(firestore|storage)\\s*\\(\\s*\\)"));
    if (!file.startsWith(QLatin1String("app/screens/")))
        return {};
    // Drops what follows "//", so a call that is only mentioned in a comment is not reported.
    const QString code = line.section(QStringLiteral("//"), 0, 0);
    const QRegularExpressionMatch m = call.match(code);
    return m.hasMatch() ? m.captured(0) : QString();
}

} // namespace

QList<IncludeEdge> forbiddenIncludeEdges(const QString& root, const QSet<QString>& widgetHeaders)
{
    // The first capture is the opening mark, which tells angled from quoted, and the second is the
    // path. Spaces around the # are accepted, while an include behind "//" does not match.
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^\">]+)[\">]"));
    const QDir base(root);
    QList<IncludeEdge> edges;
    for (const char* top : {"toolkit", "cloud", "app"}) {
        QDirIterator it(base.filePath(QString::fromLatin1(top)), {QStringLiteral("*.h"), QStringLiteral("*.hpp"),
                                                                 QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The rules compare prefixes such as "app/utils/", so the root has to be removed
            // first.
            const QString file = base.relativeFilePath(path);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
                edges.append({file, 0, QString(), QStringLiteral("unreadable")});
                continue;
            }
            QTextStream in(&f);
            int number = 0;
            while (!in.atEnd()) {
                const QString line = in.readLine();
                ++number;
                const QRegularExpressionMatch m = includeLine.match(line);
                // Store calls are looked for only on lines that are not includes.
                if (!m.hasMatch()) {
                    const QString call = storeCall(file, line);
                    if (!call.isEmpty())
                        edges.append({file, number, call, QStringLiteral("app/screens -> store")});
                    continue;
                }
                const bool angled = m.captured(1) == QLatin1String("<");
                const QString include = m.captured(2).trimmed();
                const QString rule = brokenRule(file, include, angled, widgetHeaders);
                if (!rule.isEmpty())
                    edges.append({file, number, include, rule});
            }
        }
    }
    return edges;
}

const QList<AllowedEdge>& allowedForNow()
{
    // Static, so the returned reference stays valid after the call.
    static const QList<AllowedEdge> allowed = {
        // Nothing breaks a rule today. A file that must for a while is named
        // here with its rule and the reason, until its code has moved.
    };
    return allowed;
}

// Takes the names from the installed headers, so they follow the Qt in use. If the folder is
// missing the set is empty, and namesWidgets then recognises only paths that start with
// QtWidgets/.
QSet<QString> qtWidgetHeaders()
{
    QSet<QString> names;
    const QDir dir(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    for (const QString& name : dir.entryList(QDir::Files))
        names.insert(name);
    return names;
}
