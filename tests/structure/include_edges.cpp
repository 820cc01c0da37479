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

QString firstPart(const QString& include)
{
    return include.section(QLatin1Char('/'), 0, 0);
}

bool namesAppFolder(const QString& include)
{
    return include.contains(QLatin1Char('/')) && kAppFolders.contains(firstPart(include));
}

bool namesLocalBackEnd(const QString& include)
{
    static const QRegularExpression local(QStringLiteral("^cloud/(.+/)?local/"));
    return local.match(include).hasMatch();
}

bool namesWidgets(const QString& include, bool angled, const QSet<QString>& widgetHeaders)
{
    if (firstPart(include) == QLatin1String("QtWidgets"))
        return true;
    return angled && !include.contains(QLatin1Char('/')) && widgetHeaders.contains(include);
}

// The rule that the edge from file to include breaks, or an empty text.
QString brokenRule(const QString& file, const QString& include, bool angled, const QSet<QString>& widgetHeaders)
{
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
    return {};
}

} // namespace

QList<IncludeEdge> forbiddenIncludeEdges(const QString& root, const QSet<QString>& widgetHeaders)
{
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^\">]+)[\">]"));
    const QDir base(root);
    QList<IncludeEdge> edges;
    for (const char* top : {"toolkit", "cloud", "app"}) {
        QDirIterator it(base.filePath(QString::fromLatin1(top)), {QStringLiteral("*.h"), QStringLiteral("*.hpp"),
                                                                 QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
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
                if (!m.hasMatch())
                    continue;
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

QSet<QString> qtWidgetHeaders()
{
    QSet<QString> names;
    const QDir dir(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    for (const QString& name : dir.entryList(QDir::Files))
        names.insert(name);
    return names;
}
